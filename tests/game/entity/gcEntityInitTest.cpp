// The entity unit's start-up: every type of the unit is found by id with its
// exact record (looked up by id only, so what the start-up registered is
// what is tested), and the unit's statics are ready before main.
#include "core/cType.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityInit.h"
#include "game/entity/gcPlayer.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
// Checks what the entity unit sets up on its own before any test runs. The first test compares a
// table of expected records with the registered types, then repeats the registration pass to show
// that it changes nothing. The second reads the unit's static message streams and player slots
// without preparing them. Both look at state shared by the whole process, so they rely on no
// earlier code in the same program having altered it.
TEST(EntityInit, EveryTypeOfTheUnitIsRegisteredAtStartUp)
{
    // Each row gives the type's own id first and its parent's id fourth, so a line of descent can
    // be followed through the table: 0xBB (gcBipedController) names 0xB9, which names 0x99, which
    // names 2. The small parent ids 1 to 4 have no rows here. Only gcEntity, gcEntityAttack and
    // gcEntityTemplate carry a directory and a file extension; the other rows hold null for both.
    // A type added to the unit needs its own row to be covered.
    const ExpectedType expected[] = {
        {0x2FF, "gcAnimationEventFunction", "Function", 0x2FA, nullptr, nullptr, 0, true},
        {0x303, "gcAnimationEventSound", "Sound", 0x2FA, nullptr, nullptr, 0, true},
        {0x9A, "gcEntityControllerTemplate", "Entity Controller Template", 1, nullptr, nullptr, 0, false},
        {0xB8, "gcCreatureControllerTemplate", "Creature Controller Template", 0x9A, nullptr, nullptr, 0, false},
        {0xBA, "gcBipedControllerTemplate", "Biped Controller Template", 0xB8, nullptr, nullptr, 0, true},
        {0x99, "gcEntityController", "Entity Controller", 2, nullptr, nullptr, 0, false},
        {0xB9, "gcCreatureController", "Creature Controller", 0x99, nullptr, nullptr, 0, false},
        {0xBB, "gcBipedController", "Biped Controller", 0xB9, nullptr, nullptr, 0, true},
        {0xA0, "gcEntityGeomConfig", "Generic SubGeom", 1, nullptr, nullptr, 0, true},
        {0xE1, "gcDynamicModelConfig", "Model", 0xA0, nullptr, nullptr, 0, true},
        {0x1D5, "gcSubGeomController", "Sub Geom Controller", 1, nullptr, nullptr, 0, false},
        {0xE2, "gcDynamicModelController", "DynamicModel Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x8C, "gcEntity", "Entity", 3, "Entities", "ent", 4, true},
        {0x8D, "gcEntityGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x145, "gcEntityAttackHelper", "Entity Attack Helper", 1, nullptr, nullptr, 0, true},
        {0x1CD, "gcEntityAttack", "Entity Attack", 3, "EntityAttack", "eat", 5, true},
        {0x1CE, "gcEntityAttackGroup", nullptr, 4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x131, "gcObjectRelationship", "Object Relationship", 1, nullptr, nullptr, 0, false},
        {0x132, "gcEntityRelationship", "Entity Relationship", 0x131, nullptr, nullptr, 0, true},
        {0xA2, "gcEntityRumbleConfig", "Entity Rumble Config", 1, nullptr, nullptr, 0, true},
        {0xA1, "gcEntitySoundConfig", "Entity Sound Config", 1, nullptr, nullptr, 0, true},
        {0x8E, "gcEntityTemplate", "Entity Template", 3, "EntityTemplates", "et", 5, true},
        {0x8F, "gcEntityTemplateGroup", nullptr, 4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x206, "gcEntityTemplateRelationship", "Entity Template Relationship", 0x131, nullptr, nullptr, 0, true},
        {0x1D6, "gcGeomCurveConfig", "Geom Curve", 0xA0, nullptr, nullptr, 0, true},
        {0x1D7, "gcGeomCurveController", "Geom Curve Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x255, "gcGeomTrailConfig", "GeomTrail", 0xA0, nullptr, nullptr, 0, true},
        {0x254, "gcGeomTrailController", "GeomTrail Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x104, "gcPartialEntityControllerTemplate", "Partial Entity Controller Template", 1, nullptr, nullptr, 0,
         false},
        {0x48F2775F, "gcIkControllerTemplate", "Inverse Kinematic Controller Template", 0x104, nullptr, nullptr, 0,
         true},
        {0x105, "gcPartialEntityController", "Partial Entity Controller", 1, nullptr, nullptr, 0, true},
        {0xB85311E8, "gcIkController", "Inverse Kinematic Controller", 0x105, nullptr, nullptr, 0, true},
        {0x29E, "gcLightConfig", "Light", 0xA0, nullptr, nullptr, 0, true},
        {0x29F, "gcLightController", "Light Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x10D, "gcLookAtControllerTemplate", "LookAt Controller Template", 0x104, nullptr, nullptr, 0, true},
        {0x10E, "gcLookAtController", "Look At Controller", 0x105, nullptr, nullptr, 0, true},
        {0x106, "gcPartialBodyControllerTemplate", "Partial Body Controller Template", 0x104, nullptr, nullptr, 0,
         true},
        {0x107, "gcPartialBodyController", "Partial Body Controller", 0x105, nullptr, nullptr, 0, true},
        {0x1F9, "gcParticleSystemConfig", "Particle System", 0xA0, nullptr, nullptr, 0, true},
        {0x1F8, "gcParticleSystemController", "Particle System Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0xBE, "gcPlayer", "Player", 1, nullptr, nullptr, 0, true},
        {0xF1, "gcProjectileControllerTemplate", "Projectile Controller Template", 0x9A, nullptr, nullptr, 0, true},
        {0xF2, "gcProjectileController", "Projectile Controller", 0x99, nullptr, nullptr, 0, true},
        {0x142, "gcRigidBodyControllerTemplate", "Rigid Body Controller Template", 0x9A, nullptr, nullptr, 0, true},
        {0x143, "gcRigidBodyController", "Rigid Body Controller", 0x99, nullptr, nullptr, 0, true},
        {0xF3, "gcSimpleControllerTemplate", "Simple Controller Template", 0x9A, nullptr, nullptr, 0, true},
        {0xF4, "gcSimpleController", "Simple Controller Template", 0x99, nullptr, nullptr, 0, true},
        {0x23B, "gcVehicleControllerTemplate", "Vehicle Controller Template", 0xB8, nullptr, nullptr, 0, false},
        {0x23C, "gcVehicleController", "Vehicle Controller", 0xB9, nullptr, nullptr, 0, false},
        {0x1442CF4A, "gcAirVehicleControllerTemplate", "Air Vehicle Controller Template", 0x23B, nullptr, nullptr, 0,
         true},
        {0x9525D5DE, "gcAirVehicleController", "Air Vehicle Controller", 0x23C, nullptr, nullptr, 0, true},
        {0x6B8ED3D5, "gcGroundVehicleControllerTemplate", "Ground Vehicle Controller Template", 0x23B, nullptr,
         nullptr, 0, true},
        {0x29DB11F8, "gcGroundVehicleController", "Ground Vehicle Controller", 0x23C, nullptr, nullptr, 0, true},
    };
    // This runs before the explicit call to Run below. In the other order, that call could
    // register the types itself and hide a start-up that had not done so.
    ExpectTypesRegistered(expected);

    // The pass has run already: running it again registers nothing and
    // answers the same. Its time is reported, not judged.
    const int count = cType::GetTypeCount();
    // The steady clock never goes backwards, so the difference taken after the call cannot be
    // negative, even if the system time is changed meanwhile.
    const auto start = std::chrono::steady_clock::now();
    // A repeated pass must still answer true: having nothing left to register counts as success,
    // not as failure.
    EXPECT_TRUE(gcEntityInit::Run());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The count was taken just before the call, so a type registered a second time as a new entry
    // would make it larger.
    EXPECT_EQ(cType::GetTypeCount(), count);
    // The figure goes into the test report as text, in nanoseconds. No limit is set on it, so a
    // slow or busy machine cannot fail the test.
    RecordProperty("startup_pass_ns", std::to_string(std::chrono::nanoseconds(elapsed).count()));
}

// Test bodies run from main, so the values read here must already have been put in place by static
// initialization. Nothing in this test constructs or resets them.
TEST(EntityInit, StaticsAreReadyBeforeMain)
{
    // The message queues: the lower half first, raw floats, no check bytes,
    // not overflowed.
    const cOutStream* streams[] = {&gcEntity::s_msgQueueStream1, &gcEntity::s_msgQueueStream2};
    for (int i = 0; i < 2; ++i)
    {
        // Adds the stream's index to any failure message, since both streams pass through the same
        // checks.
        SCOPED_TRACE(i);
        // The streams share one buffer: stream 0 starts at its beginning and stream 1
        // kMsgQueueBytes further on. Changing that constant moves the second stream, so it has to
        // stay in step with the capacity checked next.
        EXPECT_EQ(streams[i]->data, gcEntity::s_msgQueueBuffer + i * gcEntity::kMsgQueueBytes);
        EXPECT_EQ(streams[i]->capacity, 8192);
        EXPECT_TRUE(streams[i]->fullFloats);
        EXPECT_FALSE(streams[i]->checkBytes);
        // A stream that had already overflowed at start-up would show that something wrote to it
        // too early or that it was set up with the wrong size.
        EXPECT_FALSE(streams[i]->HasBufferOverflowed());
    }
    // Two capacities of 8192 add up to 16384, so the streams fill the buffer with no space left
    // over. The sizeof works because the buffer is a real array; on a pointer it would give the
    // pointer's size.
    EXPECT_EQ(sizeof(gcEntity::s_msgQueueBuffer), 16384u);

    // The player slots exist, named by their slot numbers, with no map.
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
    {
        // The buffer starts as an empty string, so it can be compared even if GetName writes
        // nothing; the check then fails cleanly instead of reading uninitialized characters.
        char name[64] = "";
        gcPlayer::s_players[i].GetName(name, sizeof(name));
        // The expected names run from "Player0" to "Player7", counted from zero like the array
        // index. Wrapping the buffer in std::string compares the characters rather than the
        // pointers.
        EXPECT_EQ(std::string(name), "Player" + std::to_string(i));
        // The slot number is checked apart from the name, so a slot holding the wrong number is
        // caught even if its name looks right.
        EXPECT_EQ(gcPlayer::s_players[i].GetSlot(), i);
    }
    // The loop takes its bound from the same constant and would pass with any number of slots, so
    // the count itself is pinned here.
    EXPECT_EQ(gcPlayer::kNumPlayers, 8);
}
} // namespace
