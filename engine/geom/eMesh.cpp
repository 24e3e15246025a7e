#include "engine/geom/eMesh.h"

C_REFLECTED_TYPE(eMesh, "Mesh", 0x0E, nullptr, "Meshes", "msh", 1)
