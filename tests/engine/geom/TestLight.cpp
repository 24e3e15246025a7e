/*
 * Registers the four test light types for reflection and reads a TestLight from a version 1 block
 * wrapped around eLight's own data.
 */
#include "tests/engine/geom/TestLight.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(TestLight, "Test Light", 0x7E1A0001, &TestLight::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestLightKind, "Test Light Kind", 0x7E1A0002, &TestLightKind::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestSunLight, "Test Sun Light", 0x7E1A0003, &TestSunLight::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestSunLightKind, "Test Sun Light Kind", 0x7E1A0004, &TestSunLightKind::New, nullptr, nullptr, 0)

bool TestLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The version is tested first, so eLight::Read never runs on a block of another version.
    if (block.GetVersion() != 1 || !eLight::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}
