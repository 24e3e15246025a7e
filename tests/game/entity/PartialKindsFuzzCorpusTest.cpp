// Seeds of the partial controller kinds for fuzz_entity_objects (selectors
// 0xE0 to 0xE2: the IK, look-at and partial body templates, and an entity
// template holding one of each, selector 0) and fuzz_entity_streams
// (selectors 0xE0 to 0xE2: each kind's groups as a save writes them, then as
// a network update writes them). Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
#include "engine/world/ePoint.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "tests/game/entity/PartialKindsFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/EntityFiles.h"

#include <filesystem>

namespace
{
using namespace PartialKindsTesting;
using namespace EntityFiles;

// Makes the seeds of the partial controller kinds in two ways. Template seeds are composed from
// plain values by the block writers, while stream seeds come from live controllers that are
// brought into a state and then replicated. SaveThenUpdate turns such a controller into bytes by
// running its Replicate twice over one stream. The controllers all sit on the fixture's self
// entity and may aim at other, so the order of calls in the group test decides what each seed
// contains.
class PartialKindsFuzzCorpusTest : public PartialKindsFixture
{
protected:
    // The groups as a save writes them, then as a network update writes
    // them, in one stream.
    static std::vector<uint8_t> SaveThenUpdate(gcPartialEntityController& c)
    {
        // Starts larger than needed and is cut to the written length at the end. A controller
        // whose groups outgrow 1024 bytes fails the overflow check, and the size here must then be
        // raised.
        std::vector<uint8_t> bytes(1024);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor save(gcReplicationVisitor::kMemCardWrite, &out);
        c.Replicate(&save);
        // Shares the stream with the save pass, so its groups begin where the save's ended. A
        // reader has to make its passes in the same order.
        gcReplicationVisitor update(gcReplicationVisitor::kUpdateWrite, &out);
        update.SetNetConnection(0);
        // Asks for a partial update instead of the full state.
        update.SetFullReplication(false);
        c.Replicate(&update);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
};

TEST_F(PartialKindsFuzzCorpusTest, TemplateSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    PartialControllerBase base;
    IndexedPartialTemplate indexed{1, base, 0};
    CheckOrWriteSeed(dir / "ik_template_v1",
                     SelectorSeed(0xE0, [&](ObjectFileWriter& w) {
                         IkControllerTemplateBlock(w, indexed);
                         // A second block follows the template's own: an outer one that holds
                         // nothing but an empty inner one.
                         w.BeginBlock(1).BeginBlock(1).EndBlock().EndBlock();
                     }));
    CheckOrWriteSeed(dir / "look_at_template_v1",
                     SelectorSeed(0xE1, [&](ObjectFileWriter& w) { LookAtControllerTemplateBlock(w, indexed); }));
    // A list of one small object, a type id and a block with a single zero. The version 3 seed
    // uses it for both of its lists, while the version 4 seed leaves both empty.
    Elements old;
    old.written = 1;
    old.elements = [](ObjectFileWriter& w) { w.TypeId(0x106).BeginBlock(1).U32(0).EndBlock(); };
    CheckOrWriteSeed(dir / "body_template_v3", SelectorSeed(0xE2, [&](ObjectFileWriter& w) {
                         PartialBodyControllerTemplateBlock(w, {3, base, false, 1, old, old});
                     }));
    CheckOrWriteSeed(dir / "body_template_v4", SelectorSeed(0xE2, [&](ObjectFileWriter& w) {
                         PartialBodyControllerTemplateBlock(w, {4, base, true, 2, {}, {}});
                     }));
    Template t;
    t.partialControllerTemplates.written = 3;
    // Capturing by reference works here because t is written before this test ends, while indexed
    // and base are still alive. The three calls must match the count above.
    t.partialControllerTemplates.elements = [&](ObjectFileWriter& w) {
        IkControllerTemplateObject(w, indexed);
        LookAtControllerTemplateObject(w, indexed);
        PartialBodyControllerTemplateObject(w, {4, base, true, 0, {}, {}});
    };
    CheckOrWriteSeed(dir / "template_partial_kinds",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { TemplateBlock(w, t); }));
}

TEST_F(PartialKindsFuzzCorpusTest, GroupSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_streams";

    auto* ikTemplate = NewTemplate<gcIkControllerTemplate>();
    ikTemplate->SetIkIndex(0);
    gcIkController* ik = ControllerOf<gcIkController>(ikTemplate, self);
    ik->Activate(true, 60);
    mOCS frame;
    frame.basis.SetHPR(30.0f, 10.0f, -5.0f);
    frame.position = mVec3(1.0f, 2.0f, 3.0f);
    ik->TargetOCS(frame, gcIkTarget::kModePositionOrientation);
    // Steps the controller by 20, less than the 60 given to Activate, and does so between the two
    // targets. The seed is therefore taken from a controller that has already run towards the
    // first one.
    ik->Update(20);
    // The other entity stands at (10, 20, 0) and its head rests two units above the root, so the
    // target lies at (10, 20, 2).
    ik->TargetEntityNode(other, cName("Head"), gcIkTarget::kModePosition);
    CheckOrWriteSeed(dir / "ik_groups", SelectorSeed(0xE0, SaveThenUpdate(*ik)));

    auto* lookAtTemplate = NewTemplate<gcLookAtControllerTemplate>();
    // The fixture's model template configures only look-at 0; entry 1 is left unset.
    lookAtTemplate->SetLookAtIndex(0);
    gcLookAtController* lookAt = ControllerOf<gcLookAtController>(lookAtTemplate, self);
    lookAt->Activate(true, 0);
    lookAt->SetHeading(30.0f, true);
    lookAt->SetPitch(-10.0f, true);
    // Has to be written before the LookAt call below, since the same controller goes on to make
    // the seed with a target.
    CheckOrWriteSeed(dir / "look_at_groups", SelectorSeed(0xE1, SaveThenUpdate(*lookAt)));
    lookAt->LookAt(cHandleT<gcEntity>(other), cName("Hand"));
    CheckOrWriteSeed(dir / "look_at_target_groups", SelectorSeed(0xE1, SaveThenUpdate(*lookAt)));

    auto* bodyTemplate = NewTemplate<gcPartialBodyControllerTemplate>();
    // Set on the template before the controller is made from it.
    bodyTemplate->SetAttacks(true);
    gcPartialBodyController* body = ControllerOf<gcPartialBodyController>(bodyTemplate, self);
    body->Activate(true, 0);
    CheckOrWriteSeed(dir / "body_groups", SelectorSeed(0xE2, SaveThenUpdate(*body)));
    // Clears the states of the IK control that ik was using, while the controllers still exist.
    // TearDown destroys them first and the entities afterwards.
    self->GetModel()->GetIkControllers()[0].RemoveAllStates();
}
} // namespace
