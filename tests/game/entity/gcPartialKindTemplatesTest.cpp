// The stored forms of the IK, look-at and partial body controller templates
// and of their instances: the versions each reader takes, and blocks that
// fail (another version, a failing nested block, data cut short, an old
// array whose count the block cannot hold) passed over whole with the
// template as it was.
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "tests/game/entity/PartialKindsFixture.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <functional>
#include <string>

namespace
{
using namespace PartialKindsTesting;
using namespace EntityFiles;

// Written directly behind a block. Reading it back proves that the reader left the file exactly at
// the block's end, whether it accepted the block or not.
constexpr uint32_t kMarker = 0x600DF00D;

// Each base field has two known values: arm and machine are what the blocks store, leg and other
// are what the template holds beforehand. After a read, the pair found tells whether the stored
// fields were applied or the old ones kept.
class PartialKindTemplatesTest : public PartialKindsFixture
{
protected:
    void SetUp() override
    {
        PartialKindsFixture::SetUp();
        auto* kinds = static_cast<cEnumeration*>(
            game->CreateObject(cEnumeration::Type(), cGUID(0x5B, 40), false, 0, false));
        kinds->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        kinds->CreateSubObject(cEnumerationEntry::Type(), &arm);
        kinds->CreateSubObject(cEnumerationEntry::Type(), &leg);
        other = NewMachine("Other");
        // The stored form of a name is the enumeration's type id and GUID, followed by the entry's
        // sub-handle.
        base.name = {{kinds->GetType()->GetTypeId(), kinds->GetGUID()}, static_cast<uint32_t>(arm.GetSubHandle())};
        base.stateMachine = {machine->GetType()->GetTypeId(), machine->GetGUID()};
    }

    // Reads the block body writes into t, whose fields were set to leg and
    // the other machine; whether it read, and whether the marker after the
    // block came next.
    bool Read(gcPartialEntityControllerTemplate& t, const std::function<void(ObjectFileWriter&)>& body,
              bool* markerFollows)
    {
        // Set anew before each read, so that a field left untouched can be told from a field that
        // was read.
        t.SetControllerName(leg);
        t.SetStateMachine(cHandleT<gcStateMachine>(other));
        ObjectFileWriter w;
        body(w);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = t.Read(*file, &game.pool);
        *markerFollows = ReadMarker(*file) == kMarker;
        return ok;
    }
    // Whether the base fields are the stored ones (read) or the ones set
    // before (kept).
    void ExpectBase(const gcPartialEntityControllerTemplate& t, bool read)
    {
        // Both fields are checked against the same flag. A reader that applied the name and then
        // failed on the machine would not pass.
        EXPECT_TRUE(t.GetControllerName() == (read ? arm : leg));
        EXPECT_EQ(t.GetStateMachine().Get(), read ? machine : other);
    }

    cEnumerationValue arm;
    cEnumerationValue leg;
    gcStateMachine* other = nullptr;
    // The test rows copy this and change the version in their copy.
    PartialControllerBase base;
};

TEST_F(PartialKindTemplatesTest, IndexedTemplates)
{
    struct Case
    {
        const char* name;
        // version belongs to the kind's own block and baseVersion to the block nested in it. cut
        // leaves out the index behind an intact base block.
        uint32_t version;
        uint32_t baseVersion;
        bool cut;
        bool ok;
    };
    // Only outer version 1 with base version 2 is accepted. For "base 3" the read fails, the index
    // stays 5, and the name and machine stay leg and other.
    const Case cases[] = {
        {"version 1", 1, 2, false, true}, {"version 2", 2, 2, false, false}, {"version 0", 0, 2, false, false},
        {"base 1", 1, 1, false, false},   {"base 3", 1, 3, false, false},    {"cut", 1, 2, true, false},
    };
    for (bool ik : {true, false})
        for (const Case& row : cases)
        {
            SCOPED_TRACE(std::string(ik ? "IK " : "look-at ") + row.name);
            // The stored index is negative, so a reader that treated it as unsigned or clamped it
            // at 0 would be noticed.
            IndexedPartialTemplate stored{row.version, base, -3};
            stored.base.version = row.baseVersion;
            const auto body = [&](ObjectFileWriter& w) {
                if (!row.cut)
                {
                    (ik ? IkControllerTemplateBlock : LookAtControllerTemplateBlock)(w, stored);
                    return;
                }
                // The block is closed properly but too early. A reader that ignored the block's
                // end would take the marker behind it for the index.
                w.BeginBlock(row.version);
                PartialControllerBaseBlock(w, stored.base);
                w.EndBlock();
            };
            bool markerFollows = false;
            if (ik)
            {
                gcIkControllerTemplate t;
                t.SetIkIndex(5);
                EXPECT_EQ(Read(t, body, &markerFollows), row.ok);
                EXPECT_EQ(t.GetIkIndex(), row.ok ? -3 : 5);
                ExpectBase(t, row.ok);
                EXPECT_EQ(t.GetInstanceType(), gcIkController::Type());
            }
            else
            {
                gcLookAtControllerTemplate t;
                t.SetLookAtIndex(5);
                EXPECT_EQ(Read(t, body, &markerFollows), row.ok);
                EXPECT_EQ(t.GetLookAtIndex(), row.ok ? -3 : 5);
                ExpectBase(t, row.ok);
                EXPECT_EQ(t.GetInstanceType(), gcLookAtController::Type());
            }
            EXPECT_TRUE(markerFollows) << "the block is passed over whole";
        }
}

TEST_F(PartialKindTemplatesTest, PartialBodyTemplate)
{
    // An old array of one element (a stored object of some type with a
    // block of its own).
    Elements oneElement;
    // The old form stores a count followed by that many elements. This element is a type id with a
    // block behind it, which the reader has to pass over without knowing the type.
    oneElement.written = 1;
    oneElement.elements = [](ObjectFileWriter& w) {
        w.TypeId(0x7E720003);
        w.BeginBlock(1).U32(0x1234).EndBlock();
    };
    Elements tooMany;
    // A count of 1000 with no elements behind it. The reader has to notice that the block cannot
    // hold them instead of running on past its end.
    tooMany.written = 1000;
    struct Case
    {
        const char* name;
        PartialBodyControllerTemplate stored;
        bool cutAfterBase;
        bool ok;
        // The value expected from HasAttacks after a successful read. After a failure it is not
        // used, because the preset true must then remain.
        bool attacks;
    };
    // The version 3 rows that succeed are given true for attacks and still expect false: the old
    // form leaves the template without attacks. Its arrays are read past in both places, since
    // each one has a row with a count that is too large.
    const Case cases[] = {
        {"version 4", {4, base, true, 2, {}, {}}, false, true, true},
        {"version 4 without attacks", {4, base, false, -1, {}, {}}, false, true, false},
        {"version 3", {3, base, true, 2, oneElement, oneElement}, false, true, false},
        {"version 3, empty arrays", {3, base, true, 2, {}, {}}, false, true, false},
        {"version 5", {5, base, true, 2, {}, {}}, false, false, false},
        {"version 2", {2, base, true, 2, {}, {}}, false, false, false},
        {"old count past the block", {3, base, false, 2, tooMany, {}}, false, false, false},
        {"second old count past the block", {3, base, false, 2, {}, tooMany}, false, false, false},
        {"cut after the base fields", {4, base, true, 2, {}, {}}, true, false, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        gcPartialBodyControllerTemplate t;
        // No row stores layer 9, and attacks start as true. The row "version 4 without attacks"
        // thus shows that a stored false really replaces the old value.
        t.SetLayer(9);
        t.SetAttacks(true);
        bool markerFollows = false;
        const bool ok = Read(
            t,
            [&](ObjectFileWriter& w) {
                if (!row.cutAfterBase)
                {
                    PartialBodyControllerTemplateBlock(w, row.stored);
                    return;
                }
                // The base fields here are complete and valid, yet ExpectBase below wants the old
                // ones. They may be applied only once everything behind them has been read as
                // well.
                w.BeginBlock(row.stored.version);
                PartialControllerBaseBlock(w, row.stored.base);
                w.EndBlock();
            },
            &markerFollows);
        EXPECT_EQ(ok, row.ok);
        EXPECT_TRUE(markerFollows);
        ExpectBase(t, row.ok);
        EXPECT_EQ(t.GetLayer(), row.ok ? row.stored.layer : 9);
        EXPECT_EQ(t.HasAttacks(), row.ok ? row.attacks : true);
        EXPECT_EQ(t.GetInstanceType(), gcPartialBodyController::Type());
    }
}

// The instances' own block (version 1) holds the base's block (version 1);
// neither carries fields.
TEST_F(PartialKindTemplatesTest, InstanceBlocks)
{
    gcIkController ik;
    gcLookAtController lookAt;
    gcPartialBodyController body;
    gcPartialEntityController* controllers[] = {&ik, &lookAt, &body};
    // The pairs are outer and inner version. Only 1/1 is accepted, and the marker must follow for
    // all four.
    const std::pair<uint32_t, uint32_t> versions[] = {{1, 1}, {2, 1}, {1, 2}, {0, 1}};
    for (gcPartialEntityController* c : controllers)
        for (const auto& [outer, inner] : versions)
        {
            SCOPED_TRACE(std::string(c->GetType()->GetClassName()) + " " + std::to_string(outer) + "/" +
                         std::to_string(inner));
            ObjectFileWriter w;
            w.BeginBlock(outer);
            // Both blocks carry a stray word, 0xAB inside and 0xCD outside, so an accepted block
            // also has unread data that must be passed over.
            w.BeginBlock(inner).U32(0xAB).EndBlock();
            w.U32(0xCD);
            w.EndBlock();
            w.U32(kMarker);
            auto file = Open(w);
            EXPECT_EQ(c->Read(*file, &game.pool), outer == 1 && inner == 1);
            EXPECT_EQ(ReadMarker(*file), kMarker);
        }
}

TEST_F(PartialKindTemplatesTest, CopiesTakeTheKindsFields)
{
    gcIkControllerTemplate ik;
    ik.SetIkIndex(3);
    ik.SetStateMachine(cHandleT<gcStateMachine>(machine));
    gcIkControllerTemplate ikCopy;
    ikCopy.AssignCopy(&ik);
    EXPECT_EQ(ikCopy.GetIkIndex(), 3);
    EXPECT_EQ(ikCopy.GetStateMachine().Get(), machine);
    gcLookAtControllerTemplate lookAt;
    lookAt.SetLookAtIndex(4);
    gcLookAtControllerTemplate lookAtCopy;
    lookAtCopy.AssignCopy(&lookAt);
    EXPECT_EQ(lookAtCopy.GetLookAtIndex(), 4);
    gcPartialBodyControllerTemplate body;
    body.SetLayer(2);
    body.SetAttacks(true);
    gcPartialBodyControllerTemplate bodyCopy;
    bodyCopy.AssignCopy(&body);
    EXPECT_EQ(bodyCopy.GetLayer(), 2);
    EXPECT_TRUE(bodyCopy.HasAttacks());
    // The source is an IK template. The layer stays 2 because the source has none to give, while
    // the machine must come from it, as body never had one set.
    bodyCopy.AssignCopy(&ik);
    EXPECT_EQ(bodyCopy.GetLayer(), 2) << "another kind gives only the base fields";
    EXPECT_EQ(bodyCopy.GetStateMachine().Get(), machine);
}
} // namespace
