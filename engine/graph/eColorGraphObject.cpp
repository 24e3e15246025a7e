#include "engine/graph/eColorGraphObject.h"

C_REFLECTED_TYPE(eColorGraphObject, "Color Graph Object", 0x00000015, &eColorGraphObject::New, "ColorGraphs", "cgr", 5)

eColorGraphObject::~eColorGraphObject() = default;
