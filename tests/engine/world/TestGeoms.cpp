/*
 * Registers the two test types under their ids, each with its New function.
 */
#include "tests/engine/world/TestGeoms.h"

C_REFLECTED_TYPE(TestRoomGeom, "Test Room Geom", kTestRoomGeomId, &TestRoomGeom::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestGeomTemplate, "Test Geom Template", kTestGeomTemplateId, &TestGeomTemplate::New, nullptr, nullptr, 0)
