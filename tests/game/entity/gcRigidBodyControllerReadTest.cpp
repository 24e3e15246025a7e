// The rigid-body controller's stored forms (template and controller), an
// entity template that holds it, and the fuzz seeds of its readers.
#include "core/cEndian.h"
#include "core/cOutStream.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace
{
using namespace EntityFiles;

// Checks the rigid-body controller's readers by writing blocks into memory, reading them back and
// comparing the object and the reader's position afterwards. The tests share the fixture's pool
// and an enumeration of two values, so a controller id that was read can be told from one that was
// there before. Good blocks, a copy and an entity template come first, then damaged blocks that
// must leave the object alone, then seed files compared with or written to the corpus. The seed
// records are built value by value, so the order of the writes is the format under test.
class RigidBodyControllerReadTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the enumeration is made with the fixture's own
        // helper.
        EntityFixture::SetUp();
        kinds = MakeEnumeration("Kinds", 2);
    }
    cEnumeration* kinds = nullptr;
};

// Each block is followed by a marker word. Finding it after the read shows that the reader
// consumed the block exactly, neither stopping early nor running into what follows.
TEST_F(RigidBodyControllerReadTest, TheBlocksOfVersionOneReadAndTheTemplateMakesTheController)
{
    auto* t = New<gcRigidBodyControllerTemplate>();
    RigidBodyControllerTemplate stored;
    stored.base.controllerId = ValueOf(kinds->Get(1));
    uint32_t marker = 0;
    EXPECT_TRUE(ReadInto(t, [&](ObjectFileWriter& w) { RigidBodyControllerTemplateBlock(w, stored); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_TRUE(t->GetControllerId() == kinds->Get(1));
    EXPECT_EQ(t->GetInstanceType(), gcRigidBodyController::Type());
    delete t;

    auto* c = New<gcRigidBodyController>();
    ControllerInstance instance;
    instance.name = "Crate";
    EXPECT_TRUE(ReadInto(c, [&](ObjectFileWriter& w) { ControllerInstanceBlock(w, instance); }, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_STREQ(c->GetName(), "Crate");
    // The copy is a separate object with its own name to compare, so both are deleted. It must
    // also report no installed physics.
    auto* copy = static_cast<gcRigidBodyController*>(c->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Crate");
    EXPECT_FALSE(copy->HasInstalledPhysics());
    delete copy;
    delete c;

    // The list has one element, and the int handed to the lambda is ignored. The element is
    // written in the object form rather than as the bare block used above, and the IsA check shows
    // that the list reader makes the right type from it.
    Template entityTemplate;
    entityTemplate.controllerTemplates = ElementsOf(std::vector<int>{0}, [&](ObjectFileWriter& w, int) {
        RigidBodyControllerTemplateObject(w, stored);
    });
    gcEntityTemplate* read = Make<gcEntityTemplate>("Crates");
    ASSERT_TRUE(ReadTemplate(read, entityTemplate));
    // The size is asserted, not just expected, because the next line indexes element 0.
    ASSERT_EQ(read->GetControllerTemplates().GetSize(), 1);
    EXPECT_TRUE(read->GetControllerTemplates()[0]->IsA(gcRigidBodyControllerTemplate::Type()));
}

// Damaged or foreign blocks: false, the object unchanged, and the reader
// stands after the block when its framing holds.
TEST_F(RigidBodyControllerReadTest, CorruptBlocksChangeNothing)
{
    // One row is one kind of damage. For a template, innerVersion goes into the base block's
    // version; for a controller it goes into controllerVersion. So "named block version 2" keeps
    // the outer version at 1 and changes only the inner one. An empty nameCount gives no count of
    // its own, while 4000 claims far more characters than the five of "Other".
    const struct
    {
        const char* name;
        bool isTemplate;
        uint32_t version, innerVersion;
        std::optional<int32_t> nameCount;
        size_t cut;
    } cases[] = {
        {"template version 0", true, 0, 7, {}, 0},
        {"template version 2", true, 2, 7, {}, 0},
        {"template base version 5", true, 1, 5, {}, 0},
        {"template cut", true, 1, 7, {}, 10},
        {"controller version 2", false, 2, 1, {}, 0},
        {"named block version 2", false, 1, 2, {}, 0},
        {"name past its block", false, 1, 1, 4000, 0},
        {"controller cut", false, 1, 1, {}, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        if (c.isTemplate)
        {
            RigidBodyControllerTemplate stored;
            stored.version = c.version;
            stored.base.version = c.innerVersion;
            stored.base.controllerId = ValueOf(kinds->Get(1));
            RigidBodyControllerTemplateBlock(w, stored);
        }
        else
        {
            ControllerInstance stored;
            stored.version = c.version;
            stored.controllerVersion = c.innerVersion;
            stored.name = "Other";
            stored.nameCount = c.nameCount;
            ControllerInstanceBlock(w, stored);
        }
        w.U32(kMarker);
        std::vector<uint8_t> bytes = w.Finish();
        // The cut is made after Finish, so the framing is already written when the bytes it covers
        // run out. A cut of 0 leaves the file whole.
        bytes.resize(bytes.size() - c.cut);
        auto file = Open(bytes);
        ASSERT_TRUE(file);
        if (c.isTemplate)
        {
            auto* t = New<gcRigidBodyControllerTemplate>();
            // The object starts with value 0 while the block holds value 1, so a reader that
            // stored the id before failing would be caught. The controller branch does the same
            // with "Kept" against "Other".
            t->SetControllerId(kinds->Get(0));
            EXPECT_FALSE(t->Read(*file, Pool()));
            EXPECT_TRUE(t->GetControllerId() == kinds->Get(0));
            delete t;
        }
        else
        {
            auto* r = New<gcRigidBodyController>();
            r->SetName("Kept");
            EXPECT_FALSE(r->Read(*file, Pool()));
            EXPECT_STREQ(r->GetName(), "Kept");
            delete r;
        }
        // The marker is the last thing written, so a cut file has lost it. In the uncut rows the
        // reader must still reach it, even when the name count points beyond the block.
        if (c.cut == 0)
        {
            EXPECT_EQ(ReadMarker(*file), kMarker);
        }
    }
}

// The seeds of fuzz_controllers (selector 4 the template followed by its
// controller's block, 5 the controller) and of fuzz_entity_records (kind 2:
// the group and the movement records as each visitor of the target reads
// them). Run with GAME_UPDATE_CORPUS=1 to (re)write them.
TEST_F(RigidBodyControllerReadTest, TheFuzzSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    RigidBodyControllerTemplate t;
    // The id is spelled out in fixed numbers instead of being taken from kinds, which keeps the
    // seed's bytes independent of the fixture's enumeration.
    t.base.controllerId = EnumValue{Ref{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)}, 0x10001};
    ControllerInstance instance;
    instance.name = "Crate";
    CheckOrWriteSeed(corpus / "fuzz_controllers" / "rigid_body_template", SelectorSeed(4, [&](ObjectFileWriter& w) {
                         RigidBodyControllerTemplateBlock(w, t);
                         ControllerInstanceBlock(w, instance);
                     }));
    CheckOrWriteSeed(corpus / "fuzz_controllers" / "rigid_body_controller",
                     SelectorSeed(5, [&](ObjectFileWriter& w) { ControllerInstanceBlock(w, instance); }));

    // Records as a controller's writers make them, field by field.
    struct Seed
    {
        const char* name;
        uint8_t visitorKind;
        std::vector<uint8_t> stream;
    };
    std::vector<Seed> seeds;
    // Runs a writer on a 512-byte buffer and trims it to the bytes written, so no unused tail gets
    // into the seed. A new record has to fit in that size.
    auto record = [](const std::function<void(cOutStream&)>& write) {
        std::vector<uint8_t> bytes(512);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        write(out);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    // Writes three values in x, y, z order with the same i and f. The records below depend on both
    // numbers as well as on the order.
    auto fixed = [](cOutStream& out, float x, float y, float z, int i, int f) {
        out.Write(x, i, f, false);
        out.Write(y, i, f, false);
        out.Write(z, i, f, false);
    };
    seeds.push_back({"rigid_net_awake", 0, record([&](cOutStream& out) {
                         out.Write(true);
                         out.Write(1, 4, true);
                         fixed(out, 3.25f, -2.5f, 1.0f, 14, 11);
                         fixed(out, 30.0f, 0.0f, 0.0f, 9, 2);
                         out.Write(false);
                         fixed(out, 1.5f, 0.0f, -2.0f, 12, 10);
                         fixed(out, 0.0f, 0.0f, 0.5f, 12, 10);
                     })});
    // Here the flag after the second triple is true and the record ends. In the record above it is
    // false and two more triples follow.
    seeds.push_back({"rigid_net_asleep_full", 1, record([&](cOutStream& out) {
                         out.Write(true);
                         out.Write(0, 4, true);
                         fixed(out, 12.0f, 0.5f, 3.0f, 14, 11);
                         fixed(out, 45.0f, 10.0f, 0.0f, 9, 2);
                         out.Write(true);
                     })});
    // A leading false leaves out both the 4-wide number and the later flag, so only two triples
    // remain.
    seeds.push_back({"rigid_net_inactive", 0, record([&](cOutStream& out) {
                         out.Write(false);
                         fixed(out, 7.0f, 8.0f, 9.0f, 14, 11);
                         fixed(out, 90.0f, 0.0f, 0.0f, 9, 2);
                     })});
    // Raw bytes go out as they stand, so the floats are stored big-endian first. The frame takes
    // 12 x 4 = 48 bytes.
    seeds.push_back({"rigid_save_two_bodies", 2, record([&](cOutStream& out) {
                         const float frame[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
                         uint8_t raw[72];
                         for (int i = 0; i < 12; ++i)
                             cStoreBEFloat(raw + 4 * i, frame[i]);
                         out.WriteRaw(48, raw);
                         out.Write(1, 4, true);
                         // This 2 matches the two passes of the loop below, one presence flag
                         // each. Change them together.
                         out.Write(2u, 6, true);
                         out.Write(true);
                         out.Write(false);
                         for (bool present : {true, false})
                         {
                             out.Write(present);
                             if (!present)
                                 continue;
                             // Refills all 18 floats, 18 x 4 = 72 bytes: the frame's twelve, then
                             // six of 0.25. The absent entry adds its flag and nothing else.
                             for (int i = 0; i < 18; ++i)
                                 cStoreBEFloat(raw + 4 * i, i < 12 ? frame[i] : 0.25f);
                             out.WriteRaw(72, raw);
                         }
                     })});
    seeds.push_back({"rigid_group_save", 2, record([&](cOutStream& out) {
                         // The visitor's own framing comes from a write through
                         // a visitor of the same kind.
                         gcReplicationGroup group;
                         gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
                         // The fields go to the stream that BeginWrite returns, not straight to
                         // out, and EndWrite is called only when there was one.
                         if (cOutStream* fields = visitor.BeginWrite(&group, 1))
                         {
                             // A true flag is followed by its 32-wide value; the last flag is
                             // false and has none.
                             fields->Write(true);
                             fields->Write(0x1234u, 32, true);
                             fields->Write(true);
                             fields->Write(0x80u, 32, true);
                             fields->Write(false);
                             visitor.EndWrite();
                         }
                     })});
    for (const Seed& seed : seeds)
    {
        // The visitor kind goes in front of the stream, so a 5-byte record becomes 6 bytes with
        // the record starting at index 1.
        std::vector<uint8_t> bytes(1 + seed.stream.size());
        bytes[0] = seed.visitorKind;
        std::copy(seed.stream.begin(), seed.stream.end(), bytes.begin() + 1);
        CheckOrWriteSeed(corpus / "fuzz_entity_records" / seed.name, SelectorSeed(2, bytes));
    }
}
} // namespace
