#include "engine/graph/eDataGraphObject.h"

C_REFLECTED_TYPE(eDataGraphObject, "Data Graph Object", 0x0000000D, &eDataGraphObject::New, "DataGraphs", "dgr", 5)

eDataGraphObject::~eDataGraphObject() = default;
