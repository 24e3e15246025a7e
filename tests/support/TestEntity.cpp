/*
 * Registers the entity test doubles with the type system and reads the templates that name a
 * controller. Both Read overrides pass their own enumeration member to one helper, which changes
 * that member only when the version matches and the value was read.
 */
#include "tests/support/TestEntity.h"

#include "core/cReadBlock.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eParticleSystem.h"

C_REFLECTED_TYPE(TestEntityController, "Test Entity Controller", kTestControllerId, &TestEntityController::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestEntityControllerTemplate, "Test Entity Controller Template", kTestControllerTemplateId,
                 &TestEntityControllerTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestPartialController, "Test Partial Controller", kTestPartialId, &TestPartialController::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestOtherPartialController, "Test Other Partial Controller", kTestOtherPartialId,
                 &TestOtherPartialController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestPartialTemplate, "Test Partial Template", kTestPartialTemplateId, &TestPartialTemplate::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestOtherPartialTemplate, "Test Other Partial Template", kTestOtherPartialTemplateId,
                 &TestOtherPartialTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestSubGeomController, "Test Sub Geom Controller", kTestSubGeomControllerId,
                 &TestSubGeomController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestControlledGeomConfig, "Test Controlled Geom Config", kTestControlledGeomConfigId,
                 &TestControlledGeomConfig::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestEntityModel, "Test Entity Model", kTestEntityModelId, &TestEntityModel::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestEntityModelTemplate, "Test Entity Model Template", kTestEntityModelTemplateId,
                 &TestEntityModelTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(TestParticleTemplate, "Test Particle Template", kTestParticleTemplateId, &TestParticleTemplate::New,
                 nullptr, nullptr, 0)

C_REFLECTED_TYPE(TestTrailTemplate, "Test Trail Template", kTestTrailTemplateId, &TestTrailTemplate::New, nullptr,
                 nullptr, 0)

const cType* TestParticleTemplate::GetInstanceType() const { return eParticleSystem::Type(); }
// Defined out of line because it needs the trail class, whose header TestEntity.h does not include
// directly.
const cType* TestTrailTemplate::GetInstanceType() const { return eGeomTrail::Type(); }

// One log serves all controllers of this kind and nothing here empties it, so a test has to clear
// it or allow for earlier entries. The pointers are not owned and may outlive their controllers:
// compare them, but do not follow them.
std::vector<std::pair<const TestEntityController*, char>> TestEntityController::s_hooks;

namespace
{
// Reads one enumeration value from a version 1 block. False means that the version was different
// or the value could not be read, and out is then unchanged.
bool ReadValue(cFile& file, cMemPool* pool, cEnumerationValue& out)
{
    cReadBlock block(file, 1, true);
    cEnumerationValue value;
    // The version is tested first, so a version 2 block, for example, fails without its value
    // being read.
    if (block.GetVersion() != 1 || !value.Read(block, pool))
    {
        block.Skip();
        return false;
    }
    // The rule is applied to the local value before the copy, so the caller's member does not
    // receive the value as it stood before the rule.
    cEnumeration::ApplyStoredValueRule(value);
    out = value;
    return true;
}
} // namespace

bool TestEntityControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadValue(file, pool, m_controllerId);
}

// The other partial template inherits this, so the two kinds differ in type id and instance type
// but not in stored form.
bool TestPartialTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadValue(file, pool, m_name);
}
