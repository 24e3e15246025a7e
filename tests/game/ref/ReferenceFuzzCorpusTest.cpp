// Builds the seed inputs of the reference fuzz target (object files of one
// reference each, of every stored form) and checks that the committed
// corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredPortal.h"
#include "game/ref/gcDesiredSoundGroup.h"
#include "game/ref/gcDesiredTimer.h"
#include "game/ref/gcDesiredUITemplateInstance.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ui/gcUIPropertyObjectRelationship.h"
#include "game/ui/gcUITemplateInstanceRelationship.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/UIFiles.h"

#include <functional>
#include <vector>

namespace ReferenceFuzzCorpusTestNs
{
namespace
{

using namespace RefWriter;

// Ties one stored form to the type that must read it. Both tests below run the same block on a
// fresh ObjectFileWriter, so the bytes proved readable are the bytes compared with the corpus.
struct Seed
{
    // Doubles as the file name under fuzz_references and as the trace label. It has to be unique,
    // or two seeds would claim one file, and renaming it makes the test look for a different file.
    const char* name;
    const cType* reader; // the kind whose stored form it is
    // Runs after Seeds() has returned and once per test, so it must capture by value and write the
    // same bytes each time.
    std::function<void(ObjectFileWriter&)> block;
};

// Builds the list afresh on each call. The locals are templates that the lambdas copy, so changing
// one here changes each seed that captures it.
std::vector<Seed> Seeds()
{
    Entry named;
    named.source = 1;
    named.position = 2;
    named.enumeration = cGUID(0xE, 1);
    named.sub = 0x10001;
    named.offset = [](ObjectFileWriter& w) { Constant(w, -1.5f); };
    // Copied after named is filled in, so both share source, position, enumeration and sub. Just
    // the version and the offset writer differ.
    Entry old = named;
    old.version = 3;
    old.offset = [](ObjectFileWriter& w) { ScriptWriter::Counting(w, 3); };
    // Starts from named, not old: the outer entry keeps its default version and only the nested
    // version drops to 1.
    Entry nestedOld = named;
    nestedOld.nestedVersion = 1;
    // Shared by the timer and the related entity, so both carry the same relationship with source
    // 7 and the named entry.
    const Body relationship = [named](ObjectFileWriter& w) { Relationship(w, 7, named); };

    Common timer;
    timer.version = 2;
    timer.primary = 6;
    timer.relationship = relationship;
    Common sound;
    sound.object = {0xA41FB74F, cGUID(0x50, 1)};
    Entity hops;
    hops.primary = 13;
    hops.hop1 = 1;
    hops.hop2 = 2;
    // Puts the version 3 entry inside an entity block, so the old entry form is also read as a
    // nested part and not just alone in entry_v3.
    hops.name = old;
    Entity related;
    related.primary = 9;
    related.entity = {0x8C, cGUID(0xE7, 1)};
    related.relationship = relationship;
    EntityTemplate fromEntity;
    fromEntity.entity = [hops](ObjectFileWriter& w) {
        // The entity nested in a template reference is stored as a typed object, so its type id
        // goes ahead of its block. The entity seeds below write the bare block, because there the
        // test picks the reader itself.
        w.TypeId(0x12D);
        EntityBlock(w, hops);
    };
    return {
        {"portal_v1", gcDesiredPortal::Type(), [](ObjectFileWriter& w) { CommonBlock(w, Common{}); }},
        {"timer_v2_relationship", gcDesiredTimer::Type(), [timer](ObjectFileWriter& w) { CommonBlock(w, timer); }},
        {"sound_group_v1_explicit", gcDesiredSoundGroup::Type(), [sound](ObjectFileWriter& w) { CommonBlock(w, sound); }},
        {"entity_hops_entry", gcDesiredEntity::Type(), [hops](ObjectFileWriter& w) { EntityBlock(w, hops); }},
        {"entity_relationship", gcDesiredEntity::Type(), [related](ObjectFileWriter& w) { EntityBlock(w, related); }},
        {"template_from_entity", gcDesiredEntityTemplate::Type(),
         [fromEntity](ObjectFileWriter& w) { EntityTemplateBlock(w, fromEntity); }},
        {"camera_of_entity", gcDesiredCamera::Type(), [related](ObjectFileWriter& w) { CameraBlock(w, 0, related); }},
        {"entry_v5_nested_v1", gcDesiredEnumerationEntry::Type(),
         [nestedOld](ObjectFileWriter& w) { EntryBlock(w, nestedOld); }},
        {"entry_v3", gcDesiredEnumerationEntry::Type(), [old](ObjectFileWriter& w) { EntryBlock(w, old); }},
        {"ui_instance_old_selector", gcDesiredUITemplateInstance::Type(),
         [named](ObjectFileWriter& w) {
             // The outer block holds the base part, a version 3 selector block and then the entry.
             // Each BeginBlock needs its own EndBlock in reverse order, so the entry has to come
             // after the selector is closed.
             w.BeginBlock(1);
             Base(w);
             w.BeginBlock(3).U32(0x107);
             Handle(w, {0x7ABC85D2, cGUID(0x51, 1)});
             w.EndBlock();
             EntryBlock(w, named);
             w.EndBlock();
         }},
        {"ui_widget_v2", gcDesiredUIWidget::Type(),
         [](ObjectFileWriter& w) {
             // Version 2 of the widget form has two inner blocks after the base part: one of
             // version 2 with two bytes, a handle and a 32-bit value, then one of version 4 with
             // two bytes and a handle.
             w.BeginBlock(2);
             Base(w);
             w.BeginBlock(2).U8(7).U8(0);
             Handle(w, {0xB48D79DF, cGUID(0x52, 1)});
             w.U32(0x7FFFFFFF).EndBlock();
             w.BeginBlock(4).U8(1).U8(1);
             // The empty handle is still written, because the fields have no tags and are told
             // apart by their order alone.
             Handle(w, {});
             w.EndBlock();
             w.EndBlock();
         }},
        {"ui_instance_relationship", gcUITemplateInstanceRelationship::Type(),
         [named](ObjectFileWriter& w) {
             UIFiles::InstanceRelationship r;
             r.entry = [named](ObjectFileWriter& o) { EntryBlock(o, named); };
             r.source = 7;
             r.instance = {UIFiles::kTemplateInstanceTypeId, cGUID(0x51, 1)};
             UIFiles::InstanceRelationshipBlock(w, r);
         }},
        {"ui_instance_relationship_old_selector", gcUITemplateInstanceRelationship::Type(),
         [old](ObjectFileWriter& w) {
             UIFiles::InstanceRelationship r;
             r.entry = [old](ObjectFileWriter& o) { EntryBlock(o, old); };
             // Lowers the selector's version separately from the entry's, which old already sets
             // to 3. The instance handle is left at the struct's default.
             r.selectorVersion = 3;
             r.source = 0x102;
             UIFiles::InstanceRelationshipBlock(w, r);
         }},
        {"ui_property_relationship", gcUIPropertyObjectRelationship::Type(),
         [named](ObjectFileWriter& w) {
             UIFiles::PropertyRelationship r;
             // This entry is all defaults while the name entry further down is filled in, so the
             // two entries of this block differ in content.
             r.entry = [](ObjectFileWriter& o) { EntryBlock(o, Entry{}); };
             r.widget = [](ObjectFileWriter& o) {
                 UIWidget u;
                 u.source = 7;
                 u.widgetTemplate = {0xB48D79DF, cGUID(0x52, 1)};
                 u.widget = 0x10001;
                 u.instanceSource = 7;
                 u.instance = {0x7ABC85D2, cGUID(0x51, 1)};
                 UIWidgetBlock(o, u);
             };
             r.name = [named](ObjectFileWriter& o) { EntryBlock(o, named); };
             UIFiles::PropertyRelationshipBlock(w, r);
         }},
        {"ui_widget_v1_old_selector", gcDesiredUIWidget::Type(),
         [](ObjectFileWriter& w) {
             // Version 1 has a single inner block of a 32-bit value, a handle and another 32-bit
             // value. The second inner block of ui_widget_v2 has no counterpart here.
             w.BeginBlock(1);
             Base(w);
             w.BeginBlock(1).U32(0x206);
             Handle(w, {});
             w.U32(0x10001).EndBlock();
             w.EndBlock();
         }},
    };
}

// Every seed reads whole with the kind whose stored form it is.
using ReferenceFuzzSeeds = ReferenceFixture;
// Creates the reader named by each seed, lets it read the seed's own bytes and checks where it
// stopped. A stored form changed on one side only, writer or reader, shows up here.
TEST_F(ReferenceFuzzSeeds, SeedsReadWhole)
{
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        ObjectFileWriter w;
        seed.block(w);
        auto file = Open(w);
        cBase* reference = seed.reader->New(Pool(), nullptr);
        // A failed ASSERT leaves the whole test, so the remaining seeds go unchecked. The EXPECT
        // lines below let the loop go on to the next seed.
        ASSERT_NE(reference, nullptr);
        EXPECT_TRUE(reference->Read(*file, Pool()));
        // The last 4 bytes are the trailer, so a 100-byte file must leave the position at 96. This
        // catches a reader that returns true but stops early or runs too far.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize()) << "read to the file's trailer";
        delete reference;
    }
}

// Needs no fixture, since it only produces bytes and never creates a reference.
TEST(ReferenceFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without a source directory there is nothing to compare with, so the test is skipped instead
    // of failing.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
    {
        ObjectFileWriter w;
        seed.block(w);
        // Finish yields the complete file image. Any change to a seed or to a shared writer alters
        // these bytes, and the corpus then has to be rewritten.
        CheckOrWriteSeed(corpus / "fuzz_references" / seed.name, w.Finish());
    }
}

} // namespace

} // namespace ReferenceFuzzCorpusTestNs
