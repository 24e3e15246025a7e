// The stored forms of the camera operation, environment, portal and physics
// actions: every accepted version with the parts older blocks hold or lack
// (the dropped word, the dropped handle, the references and flags added
// later), rejected versions, and the copy.
#include "engine/material/eEnvironment.h"
#include "engine/render/eCameraEffect.h"
#include "engine/world/ePortal.h"
#include "game/action/gcDoCameraOp.h"
#include "game/action/gcDoEnvironmentOp.h"
#include "game/action/gcDoPhysicsOp.h"
#include "game/action/gcDoPortalActivate.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CameraOpActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// The number is captured by value because the body runs only later, when the record is written.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// The number a holder holds; NaN when it is empty.
float Held(const gcDesiredValue& value)
{
    // An empty operand gives NaN, which equals no number, so a comparison with the expected value
    // fails instead of passing on some default.
    return value.GetValue() ? value.Evaluate() : std::nanf("");
}
// The lambda keeps its own copy of the reference, since a caller may pass a temporary that is gone
// by the time the body writes, as the dropped handle of the environment test does.
ActionWriter::Body Handle(const RefWriter::Explicit& object)
{
    return [object](W& w) { RefWriter::Handle(w, object); };
}
// A camera reference of the kind (its entity reference with primary 2).
ActionWriter::Body Camera(int32_t kind)
{
    // Primary 2 is what the camera test looks for inside the camera; it differs from the 4 written
    // for the message entity, so the two references cannot be mistaken for each other.
    return [kind](W& w) {
        RefWriter::Entity e;
        e.primary = 2;
        RefWriter::CameraBlock(w, kind, e);
    };
}
} // namespace

// The two builders fill every field whatever the version, so a test can change the version alone
// and see which fields arrive and which keep their defaults.
class CameraOpActionReadTest : public ActionReadFixture
{
protected:
    // The values differ from those of a new action wherever a test compares the two: operation 14,
    // override on, a mask of 0x0000FF00 instead of all bits. A field that was never read therefore
    // shows up.
    ActionWriter::CameraOp FullCameraOp(uint32_t version, const RefWriter::Explicit& effect)
    {
        ActionWriter::CameraOp a;
        // Versions outside 1 to 4 are allowed here too; the rejection test passes 0 and 5.
        a.version = version;
        a.camera = Camera(3);
        a.op = 14;
        a.overrideMatch = 1;
        a.value = Number(2.5f);
        a.time = Number(0.75f);
        a.mask = 0x0000FF00;
        // This filler stands before the effect in versions 1 to 3. A reader that failed to pass
        // over it would take it for the start of the handle and miss the effect.
        a.droppedWord = 0xDEADBEEF;
        a.effect = Handle(effect);
        // Primary 4 tells a message entity that was read from the default, which is 1.
        a.messageEntity = [](W& w) {
            RefWriter::Entity e;
            e.primary = 4;
            RefWriter::EntityBlock(w, e);
        };
        // Source 2 and an offset of 1.0 both differ from the default entry, which has source 0 and
        // no offset.
        a.rendererVariable = [](W& w) {
            RefWriter::Entry e;
            e.source = 2;
            e.offset = Number(1.0f);
            RefWriter::EntryBlock(w, e);
        };
        return a;
    }
    // The environment and the object are separate parameters so that a test can name two different
    // objects and notice if the handles were swapped.
    ActionWriter::EnvironmentOp FullEnvironmentOp(uint32_t version, const RefWriter::Explicit& environment,
                                                  const RefWriter::Explicit& object)
    {
        ActionWriter::EnvironmentOp a;
        a.version = version;
        a.camera = Camera(5);
        a.op = 11;
        // The byte is 2 rather than 1, to show that the flag is read as non-zero and not compared
        // with 1.
        a.overrideMatch = 2;
        a.value = Number(40.0f);
        a.fadeTime = Number(1.5f);
        a.color = 0x80FF0000;
        a.environment = Handle(environment);
        a.object = Handle(object);
        a.invalidate = 1;
        // By default the passed-over handle names an object that exists; the check that it stays
        // unresolved puts an unknown one in its place.
        a.dropped = Handle(environment);
        return a;
    }
};

TEST_F(CameraOpActionReadTest, CameraOpBlocksOfEveryVersionReadWhatTheyHold)
{
    // One effect serves all four versions, so each pass must find this same object through its
    // stored handle.
    eCameraEffect* effect = Make<eCameraEffect>("flash");
    for (uint32_t version = 1; version <= 4; ++version)
    {
        SCOPED_TRACE(version);
        // The action stays with the holder that the fixture keeps until TearDown, so it is not
        // deleted here.
        auto* action =
            Read<gcDoCameraOp>([&](W& w) { ActionWriter::CameraOpNode(w, FullCameraOp(version, Stored(effect))); });
        // A fatal check, because the lines after it use the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetCamera().GetKind(), 3);
        EXPECT_EQ(action->GetCamera().GetEntity().GetHelper().m_primary, 2);
        EXPECT_EQ(action->GetOp(), 14);
        EXPECT_TRUE(action->GetOverrideMatch());
        EXPECT_EQ(Held(action->GetValue()), 2.5f);
        EXPECT_EQ(Held(action->GetTime()), 0.75f);
        EXPECT_EQ(action->GetMask(), 0x0000FF00u);
        EXPECT_EQ(action->GetCameraEffect().Get(), effect) << "versions 1 to 3 drop a word before it";
        // The message entity from version 2, the renderer variable from 3;
        // before, each keeps its default.
        EXPECT_EQ(action->GetMessageEntity().GetHelper().m_primary, version >= 2 ? 4 : 1);
        const gcDesiredEnumerationEntry& variable = action->GetRendererVariable();
        EXPECT_EQ(variable.GetSelector().m_source, version >= 3 ? 2 : 0);
        EXPECT_EQ(variable.GetOffset().GetValue() != nullptr, version >= 3);
        // Before version 3 the offset is empty and Held would return NaN, so the number is
        // compared only where one was stored.
        if (version >= 3)
        {
            EXPECT_EQ(Held(variable.GetOffset()), 1.0f);
        }
    }
    // A stored null effect leaves the handle empty.
    ActionWriter::CameraOp none = FullCameraOp(4, {});
    // This empty body replaces the handle writer that FullCameraOp put there.
    none.effect = nullptr;
    auto* action = Read<gcDoCameraOp>([&](W& w) { ActionWriter::CameraOpNode(w, none); });
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->GetCameraEffect().IsEmpty());

    // A new action: field of view, every mask bit, no override.
    gcDoCameraOp fresh;
    EXPECT_EQ(fresh.GetOp(), gcDoCameraOp::kFieldOfView);
    EXPECT_FALSE(fresh.GetOverrideMatch());
    EXPECT_EQ(fresh.GetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetCamera().GetKind(), 0);
    EXPECT_EQ(fresh.GetMessageEntity().GetHelper().m_primary, 1) << "the running event's own object";
    EXPECT_EQ(fresh.GetRendererVariable().GetSelector().m_source, 0);
}

TEST_F(CameraOpActionReadTest, EnvironmentOpBlocksOfEveryVersionReadWhatTheyHold)
{
    eEnvironment* environment = Make<eEnvironment>("dusk");
    // A second object of the same type, so that only the right handle order satisfies both the
    // environment and the object check.
    eEnvironment* object = Make<eEnvironment>("sky");
    for (uint32_t version = 1; version <= 5; ++version)
    {
        SCOPED_TRACE(version);
        auto* action = Read<gcDoEnvironmentOp>([&](W& w) {
            ActionWriter::EnvironmentOpNode(w, FullEnvironmentOp(version, Stored(environment), Stored(object)));
        });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetCamera().GetKind(), 5);
        EXPECT_EQ(action->GetOp(), 11);
        EXPECT_TRUE(action->GetOverrideMatch()) << "any non-zero byte";
        EXPECT_EQ(Held(action->GetValue()), 40.0f);
        EXPECT_EQ(Held(action->GetFadeTime()), 1.5f);
        // The color is packed as ARGB: 0x80FF0000 is alpha 128, red 255, green 0 and blue 0.
        EXPECT_EQ(action->GetColor().GetARGB(), 0x80FF0000u);
        EXPECT_EQ(action->GetEnvironment().Get(), environment);
        // The object from version 2, the invalidate flag from 3; version 4
        // ends with a handle that is passed over.
        EXPECT_EQ(action->GetObject().Get(), version >= 2 ? object : nullptr);
        // The flag is stored as 1, so false before version 3 is the default, and version 5 must
        // still deliver it.
        EXPECT_EQ(action->GetInvalidateEnvironmentMaps(), version >= 3);
    }
    // Version 4's last handle is passed over unresolved: an object it names
    // is neither found nor made.
    ActionWriter::EnvironmentOp old = FullEnvironmentOp(4, {}, {});
    old.dropped = Handle({kTestOtherThingId, cGUID(0x5EED, 0x999)});
    // The count is taken just before the read, so a rise can come only from the read itself.
    const int creates = factory.creates;
    ASSERT_NE(Read<gcDoEnvironmentOp>([&](W& w) { ActionWriter::EnvironmentOpNode(w, old); }), nullptr);
    EXPECT_EQ(factory.creates, creates);

    gcDoEnvironmentOp fresh;
    EXPECT_EQ(fresh.GetOp(), gcDoEnvironmentOp::kEnvironment);
    // Opaque mid grey: alpha 255 and 128 in each of red, green and blue.
    EXPECT_EQ(fresh.GetColor().GetARGB(), 0xFF808080u);
    EXPECT_FALSE(fresh.GetOverrideMatch());
    EXPECT_FALSE(fresh.GetInvalidateEnvironmentMaps());
}

TEST_F(CameraOpActionReadTest, PortalAndPhysicsBlocksRead)
{
    ePortal* portal = Make<ePortal>("door");
    // The value 0x40 has its lowest bit clear, so a reader that tested only that bit would report
    // false where the test expects true.
    for (uint8_t byte : {uint8_t{0}, uint8_t{1}, uint8_t{0x40}})
    {
        auto* action = Read<gcDoPortalActivate>([&](W& w) {
            ActionWriter::PortalActivateNode(w, byte, [&](W& o) {
                RefWriter::Common c;
                c.object = Stored(portal);
                RefWriter::CommonBlock(o, c);
            });
        });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetActivate(), byte != 0);
        EXPECT_EQ(action->GetPortal().Get(true), portal);
    }
    gcDoPortalActivate fresh;
    EXPECT_EQ(fresh.GetPortal().GetHelper().m_primary, 7) << "an explicit portal";

    // No version is given, so the writer's default is used; versions 0 and 2 are tried in the
    // rejection test.
    auto* physics = Read<gcDoPhysicsOp>([](W& w) { ActionWriter::PhysicsOpNode(w, 3, Number(-9.8f)); });
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetOp(), 3);
    EXPECT_EQ(Held(physics->GetValue()), -9.8f);
}

TEST_F(CameraOpActionReadTest, OtherVersionsAreSkippedWhole)
{
    // The portal entries below capture this body by reference, so they must run while this test is
    // still on the stack, as the loop does.
    const auto portal = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
    // Each kind is tried just below and just above what it accepts: the camera operation takes 1
    // to 4, so 0 and 5; the environment operation takes 1 to 5, so 0 and 6.
    struct Case
    {
        const char* name;
        ActionWriter::Body entry;
    } cases[] = {
        {"camera op 0", [&](W& w) { ActionWriter::CameraOpNode(w, FullCameraOp(0, {})); }},
        {"camera op 5", [&](W& w) { ActionWriter::CameraOpNode(w, FullCameraOp(5, {})); }},
        {"environment op 0", [&](W& w) { ActionWriter::EnvironmentOpNode(w, FullEnvironmentOp(0, {}, {})); }},
        {"environment op 6", [&](W& w) { ActionWriter::EnvironmentOpNode(w, FullEnvironmentOp(6, {}, {})); }},
        {"portal 0", [&](W& w) { ActionWriter::PortalActivateNode(w, 1, portal, 0); }},
        {"portal 2", [&](W& w) { ActionWriter::PortalActivateNode(w, 1, portal, 2); }},
        {"physics 0", [](W& w) { ActionWriter::PhysicsOpNode(w, 0, Number(1.0f), 0); }},
        {"physics 2", [](W& w) { ActionWriter::PhysicsOpNode(w, 0, Number(1.0f), 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading as the base type lets one loop serve all four kinds, since an accepted block of
        // any of them would come back non-null. Read also checks the marker, so a skipped block
        // must leave the file exactly at its end.
        EXPECT_EQ(Read<gcAction>(c.entry), nullptr);
    }
}

TEST_F(CameraOpActionReadTest, CopiesHoldEveryFieldAndTheirOwnOperands)
{
    eCameraEffect* effect = Make<eCameraEffect>("flash");
    eEnvironment* environment = Make<eEnvironment>("dusk");
    auto* cameraOp = Read<gcDoCameraOp>([&](W& w) { ActionWriter::CameraOpNode(w, FullCameraOp(4, Stored(effect))); });
    ASSERT_NE(cameraOp, nullptr);
    // Copy returns a more general pointer, hence the cast. The copy has no holder, so the test
    // deletes it itself.
    auto* cameraCopy = static_cast<gcDoCameraOp*>(cameraOp->Copy(Pool(), nullptr));
    ASSERT_NE(cameraCopy, nullptr);
    EXPECT_EQ(cameraCopy->GetCamera().GetKind(), 3);
    EXPECT_EQ(cameraCopy->GetOp(), 14);
    EXPECT_TRUE(cameraCopy->GetOverrideMatch());
    EXPECT_EQ(cameraCopy->GetMask(), 0x0000FF00u);
    EXPECT_EQ(cameraCopy->GetCameraEffect().Get(), effect);
    EXPECT_EQ(cameraCopy->GetMessageEntity().GetHelper().m_primary, 4);
    EXPECT_EQ(cameraCopy->GetRendererVariable().GetSelector().m_source, 2);
    // Each pair puts an operand of the original beside the same operand of the copy, so one body
    // checks value, time and the renderer variable's offset.
    for (auto [ours, theirs] : {std::pair{&cameraOp->GetValue(), &cameraCopy->GetValue()},
                                std::pair{&cameraOp->GetTime(), &cameraCopy->GetTime()},
                                std::pair{&cameraOp->GetRendererVariable().GetOffset(),
                                          &cameraCopy->GetRendererVariable().GetOffset()}})
    {
        // Needed before the inequality below: a null operand would also differ from the original's
        // node and pass.
        ASSERT_NE(theirs->GetValue(), nullptr);
        EXPECT_NE(theirs->GetValue(), ours->GetValue()) << "a copy of its own";
        EXPECT_EQ(theirs->Evaluate(), ours->Evaluate());
    }
    // The original stays with its holder and lives on after this, which is why the operands must
    // not be shared.
    delete cameraCopy;

    auto* envOp = Read<gcDoEnvironmentOp>([&](W& w) {
        // One object serves both handles here; the version test already tells them apart with two.
        ActionWriter::EnvironmentOpNode(w, FullEnvironmentOp(5, Stored(environment), Stored(environment)));
    });
    ASSERT_NE(envOp, nullptr);
    auto* envCopy = static_cast<gcDoEnvironmentOp*>(envOp->Copy(Pool(), nullptr));
    ASSERT_NE(envCopy, nullptr);
    EXPECT_EQ(envCopy->GetOp(), 11);
    EXPECT_EQ(envCopy->GetColor().GetARGB(), 0x80FF0000u);
    EXPECT_EQ(envCopy->GetEnvironment().Get(), environment);
    EXPECT_EQ(envCopy->GetObject().Get(), environment);
    EXPECT_TRUE(envCopy->GetInvalidateEnvironmentMaps());
    // The nodes must differ while the numbers agree. If the copy's fade time were empty, this line
    // would pass, but the next would fail on NaN.
    EXPECT_NE(envCopy->GetFadeTime().GetValue(), envOp->GetFadeTime().GetValue());
    EXPECT_EQ(Held(envCopy->GetFadeTime()), 1.5f);
    delete envCopy;
}

} // namespace CameraOpActionReadTestNs
