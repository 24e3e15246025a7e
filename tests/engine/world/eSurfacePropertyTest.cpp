// Surface-property tables built in memory and read from files: references
// to entries, the pair lookup of contacts, the fix-up after entries were
// emptied, the program's pair table, surface velocities, sets, visits and
// copies.
#include "engine/world/eSurfacePropertyTable.h"

#include "core/cEnumeration.h"
#include "core/cFile.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mBasis.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/WorldFiles.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using tSub = eSurfacePropertyTable::tSubHandle;
using tEnumSub = cEnumeration::tSubHandle;
// Follows each block written by OpenBlock, so a test can tell that a read ended exactly at the
// block's end.
constexpr uint32_t kSurfaceMarker = 0x600DF00D;

class SurfaceProperties : public ObjectFileFixture
{
protected:
    // The instance is static and outlives a test. Tests count on their first table becoming it, so
    // one left over from an earlier test would answer their lookups instead.
    void SetUp() override { ASSERT_EQ(eSurfacePropertyTable::s_pInstance, nullptr); }

    // A registered table of `entries` properties, each with an id, and
    // property i reporting values[i] when given.
    eSurfacePropertyTable* MakeTable(const cGUID& guid, int entries, const std::vector<cEnumerationValue>& values = {})
    {
        auto* table = static_cast<eSurfacePropertyTable*>(
            game->CreateObject(eSurfacePropertyTable::Type(), guid, false, 0, false));
        table->m_entries.SetSize(entries);
        for (int i = 0; i < entries; ++i)
        {
            auto* p = static_cast<eSurfaceProperty*>(eSurfaceProperty::New(&game.pool, table));
            // The list may be shorter than the table; the remaining properties keep an empty
            // value.
            if (i < static_cast<int>(values.size()))
                p->m_enumeration = values[i];
            table->m_entries.Set(i, p);
        }
        // Entries get their ids here, built from slot and serial. References made by Get carry
        // those ids, so this has to run before a test asks for any.
        table->OnEntrySet();
        return table;
    }

    // Only makes the pair. The caller puts it in m_pairs or sets it as the default pair. Left out,
    // a and b give a pair that names no values of its own.
    eSurfacePropertyPair* NewPair(eSurfacePropertyTable* table, int first, int second,
                                  const cEnumerationValue& a = {}, const cEnumerationValue& b = {})
    {
        auto* pair = static_cast<eSurfacePropertyPair*>(eSurfacePropertyPair::New(&game.pool, table));
        pair->m_firstIndex = first;
        pair->m_secondIndex = second;
        pair->m_firstValue = a;
        pair->m_secondValue = b;
        return pair;
    }

    // Appends pairs in the order given (callers keep them sorted).
    void AddPairs(eSurfacePropertyTable* table, const std::vector<std::pair<int, int>>& pairs)
    {
        // Inserting at the current size appends. FindPair depends on the order by first index and
        // then second, with the smaller index of each pair first.
        for (const auto& [first, second] : pairs)
            ASSERT_TRUE(table->m_pairs.InsertAt(table->m_pairs.GetSize(), NewPair(table, first, second)));
    }

    // A registered enumeration of n entries and their values.
    std::vector<cEnumerationValue> MakeEnumeration(const cGUID& guid, int n, uint8_t flags = 0)
    {
        auto* e = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), guid, false, 0, false));
        // Set before any entry is created, so that the flags are already in force when the entries
        // are made.
        e->SetEnumerationFlags(flags);
        // Sized up front, so the address handed to each CreateSubObject call stays valid while the
        // entries are added.
        std::vector<cEnumerationValue> values(n);
        for (int i = 0; i < n; ++i)
            e->CreateSubObject(cEnumerationEntry::Type(), &values[i]);
        return values;
    }

    // Gives the index pairs in list order, so a comparison checks order as well as content. It
    // reads through each slot, so the list must hold no empty ones; OnEntrySet removes them.
    std::vector<std::pair<int, int>> PairIndices(const eSurfacePropertyTable* table)
    {
        std::vector<std::pair<int, int>> out;
        for (int k = 0; k < table->m_pairs.GetSize(); ++k)
            out.emplace_back(table->m_pairs[k]->m_firstIndex, table->m_pairs[k]->m_secondIndex);
        return out;
    }

    // A file holding one block written by body, then the marker.
    template <class Body>
    std::unique_ptr<cFile> OpenBlock(Body body)
    {
        // The body writes the block and the marker goes in after it, so callers can check the file
        // position even when the read fails.
        ObjectFileWriter w;
        body(w);
        w.U32(kSurfaceMarker);
        return Open(w);
    }

    PooledFactory<cTestGame> game{"game"};
};

TEST_F(SurfaceProperties, ReferencesResolveOnlyThroughTheNamedSlotsOwnId)
{
    eSurfacePropertyTable* table = MakeTable(cGUID(1, 1), 4);
    // Emptied after the ids were given and without a new fix-up, so the lookups meet a real hole
    // in the table.
    table->m_entries.Set(2, nullptr);
    const uint32_t id0 = table->m_entries[0]->m_id;
    const uint32_t id1 = table->m_entries[1]->m_id;
    struct Case
    {
        uint32_t sub;
        int offset;
        int expected; // entry index, -1 for none
    };
    // The handle must first match the id of the slot it names, and only then is the offset added.
    // So id0 with offset 3 gives entry 3, whose own serial is not asked for. A handle of 0 points
    // at slot 0 but lacks its serial and finds nothing. Flipping 0x20000 in id1 keeps index 1 but
    // changes the serial, and setting the top bit spoils the match in the same way.
    const Case cases[] = {
        {id0, 0, 0},
        {id0, 1, 1},
        {id0, 2, -1}, // an empty slot
        {id0, 3, 3},
        {id0, 4, -1}, // past the entries
        {id0, -1, -1},
        {0, 0, -1},
        {id1 ^ 0x20000u, 0, -1},       // another serial
        {(id0 & 0xFFFF0000u) | 9, 0, -1}, // an index past the entries
        {id1 | 0x80000000u, 0, -1},
    };
    // Taken before the lookups and compared after them against a reference built by hand from id0.
    const eSurfacePropertyRef ref0 = table->Get(0);
    for (const Case& c : cases)
    {
        eSurfaceProperty* expected = c.expected < 0 ? nullptr : table->m_entries[c.expected];
        EXPECT_EQ(table->GetSubObject(tSub(c.sub), c.offset), expected) << std::hex << c.sub << " " << c.offset;
        EXPECT_EQ(eSurfacePropertyRef(table, tSub(c.sub)).GetSubObject(c.offset), expected) << std::hex << c.sub;
        // A failed lookup still answers a reference that names the table, with a handle of 0, not
        // an empty reference.
        EXPECT_EQ(table->GetSubObjectHandle(tSub(c.sub), c.offset),
                  eSurfacePropertyRef(table, tSub(expected ? expected->m_id : 0)));
    }
    EXPECT_EQ(ref0, eSurfacePropertyRef(table, tSub(id0)));
    // Below the range, the emptied slot, and one past the end all give the same table reference
    // with handle 0.
    for (int i : {-1, 2, 4})
        EXPECT_EQ(table->Get(i), eSurfacePropertyRef(table, tSub(0))) << i;
}

TEST_F(SurfaceProperties, PairLookupFollowsThePairThenTheDefaultThenTheProperties)
{
    const std::vector<cEnumerationValue> v = MakeEnumeration(cGUID(9, 1), 6);
    const cEnumerationValue stale(v[0].Get(), tEnumSub(0x00020001)); // an even serial names no entry
    // Property i reports v[i]. v[5] belongs to no property, so seeing it in a result proves that
    // it came from pair (1, 3).
    eSurfacePropertyTable* table = MakeTable(cGUID(1, 1), 5, {v[0], v[1], v[2], v[3], v[4]});
    // Made second, so the first table stays the instance. Its entry 1 is used below to show that
    // the lookup goes by index, whichever table the reference names.
    eSurfacePropertyTable* other = MakeTable(cGUID(1, 2), 2);
    ASSERT_EQ(eSurfacePropertyTable::s_pInstance, table);

    // One value is stale and the other empty. Neither resolves, so this pair governs but the
    // outputs come from the properties.
    eSurfacePropertyPair* p04 = NewPair(table, 0, 4, stale, {});
    eSurfacePropertyPair* p13 = NewPair(table, 1, 3, v[5], v[4]);
    eSurfacePropertyPair* p22 = NewPair(table, 2, 2, {}, v[3]);
    for (eSurfacePropertyPair* p : {p04, p13, p22})
        table->m_pairs.InsertAt(table->m_pairs.GetSize(), p);
    // Both values are v[2], which neither property 0 nor property 1 reports, so the result shows
    // whether the default pair supplied it.
    eSurfacePropertyPair* fallback = NewPair(table, 0, 0, v[2], v[2]);
    table->m_defaultPair.Set(fallback);

    auto R = [&](int i) { return table->Get(i); };
    // Keeps index 1 but has another serial. If the serial were ignored, this with R(3) would
    // wrongly find pair (1, 3).
    const eSurfacePropertyRef staleRef(table, tSub(R(1).GetSubHandle() ^ 0x20000u));
    // The loop retires and then removes the default pair and never puts it back, so the cases must
    // be listed in the order of these states.
    enum Fallback
    {
        kSupplying, // the default pair reports its own values
        kRetired,   // it governs, the properties report theirs (from here on)
        kNone,      // from here on
    };
    struct Case
    {
        const char* what;
        eSurfacePropertyRef a, b;
        Fallback fallback;
        const eSurfacePropertyPair* pair;
        cEnumerationValue outA, outB;
    };
    const cEnumerationValue none;
    // Values from a pair come out in the pair's order: (3, 1) gives v[5], v[4] just as (1, 3)
    // does. Values from the properties follow the arguments: (4, 0) gives v[4], v[0]. One
    // resolving value is enough for the pair to supply both, so the self pair (2, 2) reports an
    // empty first value and not property 2's v[2]. With no default pair, a stale reference leaves
    // only its own side empty.
    const Case cases[] = {
        {"pair (1, 3)", R(1), R(3), kSupplying, p13, v[5], v[4]},
        {"pair (3, 1) in the pair's order", R(3), R(1), kSupplying, p13, v[5], v[4]},
        {"self pair, one value resolves", R(2), R(2), kSupplying, p22, none, v[3]},
        {"pair without values", R(0), R(4), kSupplying, p04, v[0], v[4]},
        {"pair without values, swapped", R(4), R(0), kSupplying, p04, v[4], v[0]},
        {"index from another table", other->Get(1), R(3), kSupplying, p13, v[5], v[4]},
        {"no pair: default", R(0), R(1), kSupplying, fallback, v[2], v[2]},
        {"stale reference: default", staleRef, R(3), kSupplying, fallback, v[2], v[2]},
        {"retired default", R(1), R(0), kRetired, fallback, v[1], v[0]},
        {"no default", R(0), R(1), kNone, nullptr, v[0], v[1]},
        {"no default, stale reference", staleRef, R(3), kNone, nullptr, none, v[3]},
    };
    for (const Case& c : cases)
    {
        if (c.fallback == kNone)
            table->m_defaultPair.Set(nullptr);
        // A retired default is still returned as the governing pair; only its values are no longer
        // used.
        if (c.fallback == kRetired)
            fallback->Retire();
        // The outputs start with a value that no case expects, so a case that should report an
        // empty value proves the output was really overwritten.
        cEnumerationValue outA(v[0].Get(), tEnumSub(0x1234)), outB = outA;
        EXPECT_EQ(eSurfacePropertyTable::GetPairProperties(c.a, c.b, &outA, &outB), c.pair) << c.what;
        EXPECT_EQ(outA, c.outA) << c.what;
        EXPECT_EQ(outB, c.outB) << c.what;
        // Without outputs only the pair is answered.
        EXPECT_EQ(eSurfacePropertyTable::GetPairProperties(c.a, c.b, nullptr, nullptr), c.pair) << c.what;
    }
}

TEST_F(SurfaceProperties, FixUpGivesIdsAndRemovesThePairsOfEmptiedEntries)
{
    eSurfacePropertyTable* table = MakeTable(cGUID(1, 1), 6);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 6; ++i)
    {
        // The slot index is in the low 16 bits and the serial starts at bit 16. An odd serial sets
        // that bit, so entry 2 has an id whose low 17 bits are 0x10002.
        const uint32_t id = table->m_entries[i]->m_id;
        EXPECT_EQ(id & 0xFFFFu, static_cast<uint32_t>(i));
        EXPECT_EQ(id & 0x10000u, 0x10000u) << "odd serial";
        EXPECT_EQ(id & 0x80000000u, 0u);
        ids.push_back(id);
    }
    AddPairs(table, {{1, 2}, {1, 3}, {2, 5}});
    // The list is now (1, 2), empty, (1, 3), (2, 5). The fix-up must close the gap and leave the
    // other three in order.
    table->m_pairs.InsertAt(1, nullptr); // an empty pair slot goes too
    table->OnEntrySet();
    EXPECT_EQ(PairIndices(table), (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 5}}));

    // Slot 2 is the second index of (1, 2) and the first of (2, 5), so both sides of a pair are
    // checked. Only (1, 3) remains, and it moves up to position 0.
    table->m_entries.Set(2, nullptr);
    table->OnEntrySet();
    EXPECT_EQ(PairIndices(table), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(table->FindPair(3, 1), 0);
    EXPECT_EQ(table->FindPair(1, 2), -1);

    // Nothing left to mend: a second run changes nothing.
    table->OnEntrySet();
    EXPECT_EQ(PairIndices(table), (std::vector<std::pair<int, int>>{{1, 3}}));
    // Ids must survive the fix-up, since references held elsewhere carry them. Slot 2 is left out
    // because it is empty now.
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_EQ(table->m_entries[i]->m_id, ids[i]) << i;
}

TEST_F(SurfaceProperties, FindPairSearchesTheSortedList)
{
    // The table has no entries at all: the search compares indices only and does not ask whether
    // they name a property.
    eSurfacePropertyTable* table = MakeTable(cGUID(1, 1), 0);
    AddPairs(table, {{-3, 7}, {0, 0}, {0, 9}, {2, 2}, {2, 5}, {4, 6}, {9, 9}});
    const struct
    {
        int a, b, expected;
    } cases[] = {{-3, 7, 0}, {7, -3, 0}, {0, 0, 1}, {9, 0, 2}, {2, 2, 3}, {5, 2, 4}, {6, 4, 5},
                 {9, 9, 6},  {1, 1, -1}, {2, 4, -1}, {10, 10, -1}, {-4, -4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(table->FindPair(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST_F(SurfaceProperties, TheFirstTableStaysTheInstanceUntilItGoes)
{
    eSurfacePropertyTable* first = MakeTable(cGUID(1, 1), 1);
    EXPECT_EQ(eSurfacePropertyTable::s_pInstance, first);
    eSurfacePropertyTable* second = MakeTable(cGUID(1, 2), 1);
    EXPECT_EQ(eSurfacePropertyTable::s_pInstance, first);
    // Deleting a table that is not the instance must not clear the pointer, or the first table
    // would stop answering lookups while still alive.
    delete second;
    EXPECT_EQ(eSurfacePropertyTable::s_pInstance, first);
    delete first;
    EXPECT_EQ(eSurfacePropertyTable::s_pInstance, nullptr);
    // Without a pair table the lookup answers null and leaves the outputs.
    cEnumerationValue a, b;
    const std::vector<cEnumerationValue> v = MakeEnumeration(cGUID(9, 1), 1);
    // Both outputs hold a real value beforehand, so even clearing them would show. This differs
    // from a lookup with a table but no pair, which does write the outputs.
    a = b = v[0];
    EXPECT_EQ(eSurfacePropertyTable::GetPairProperties({}, {}, &a, &b), nullptr);
    EXPECT_EQ(a, v[0]);
    EXPECT_EQ(b, v[0]);
}

TEST_F(SurfaceProperties, SurfaceVelocity)
{
    // Rows: heading 90 (right +Y, forward -X), and a frame whose up row is -Y.
    const mBasis turned(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1));
    const mBasis tipped(mVec3(1, 0, 0), mVec3(0, 0, 1), mVec3(0, -1, 0));
    // Three different coordinates, so a swapped axis or a wrong sign in the rotating cases changes
    // the result.
    const mVec3 point(1, 2, 3);
    struct Case
    {
        const char* what;
        uint32_t flags;
        float speed, heading, pitch;
        mBasis frame;
        mVec3 expected;
    };
    // Heading 0 slides along +Y and 90 along -X; pitch plays no part in sliding, as the case with
    // pitch 45 shows. When rotating, heading and pitch give the axis and the velocity is speed
    // times axis cross point: +Z with (1, 2, 3) gives (-2, 1, 0), and +Y at speed 2 gives (6, 0,
    // -2). The frame counts only with kFlagLocalFrame: the up row of tipped is -Y, and crossed
    // with the point it gives (-3, 0, 1).
    const Case cases[] = {
        {"still", eSurfaceProperty::kFlagRotating, 0, 90, 90, turned, {0, 0, 0}},
        {"sliding, heading 90", 0, 2, 90, 0, turned, {-2, 0, 0}},
        {"sliding, heading 0", 0, 3, 0, 45, turned, {0, 3, 0}},
        {"sliding in the frame", eSurfaceProperty::kFlagLocalFrame, 1, 0, 0, turned, {-1, 0, 0}},
        {"rotating about +Z", eSurfaceProperty::kFlagRotating, 1, 30, 90, turned, {-2, 1, 0}},
        {"rotating about +Y", eSurfaceProperty::kFlagRotating, 2, 0, 0, turned, {6, 0, -2}},
        {"rotating about the frame's up", eSurfaceProperty::kFlagRotating | eSurfaceProperty::kFlagLocalFrame, 1, 0,
         90, tipped, {-3, 0, 1}},
    };
    for (const Case& c : cases)
    {
        eSurfaceProperty p;
        p.m_flags = c.flags;
        p.m_speed = c.speed;
        p.m_heading = c.heading;
        p.m_pitch = c.pitch;
        // Starts away from zero, so the still case passes only if a zero velocity is actually
        // written.
        mVec3 out(9, 9, 9);
        p.GetSurfaceVelocity(point, c.frame, &out);
        EXPECT_TRUE(out.ApproxEqual(c.expected, 1e-5f))
            << c.what << ": " << out.x << ", " << out.y << ", " << out.z;
    }
    eSurfaceProperty soft;
    soft.m_flags = eSurfaceProperty::kFlagSoft | eSurfaceProperty::kFlagRotating;
    // GetSurfaceFlag takes a number and not one of the kFlag masks. With soft and rotating set,
    // numbers 1 and 6 answer true and 2 answers false.
    EXPECT_TRUE(soft.GetSurfaceFlag(1));
    EXPECT_TRUE(soft.GetSurfaceFlag(6));
    EXPECT_FALSE(soft.GetSurfaceFlag(2));
}

TEST_F(SurfaceProperties, PropertiesAndPairsReadEveryVersion)
{
    // Must exist with its flag before the blocks are read, because the form in which a stored
    // value is read depends on the enumeration it names.
    MakeEnumeration(cGUID(9, 1), 3, cEnumeration::kFlagSequentialIds);
    const cEnumeration* sequential = static_cast<cEnumeration*>(game->FindObject(cEnumeration::Type(), cGUID(9, 1), false));
    WorldFiles::Property stored;
    stored.name = "ice";
    stored.id = 0x00230004;
    stored.spare = 7;
    stored.flags = 5;
    // Only the low 16 bits of this handle survive the read: 0x7AB50002 becomes 0x10002, entry 2
    // with serial 1.
    stored.enumeration = {cGUID(9, 1), 0x7AB50002};
    stored.speed = 1.5f;
    stored.heading = 30.0f;
    stored.pitch = -10.0f;
    // Each version adds fields to the one before: 2 brings spare and flags, 3 the enumeration
    // value, 4 speed, heading and pitch. A field that the version lacks keeps its default, which
    // is -1 for spare and zero or empty for the others.
    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        stored.version = version;
        auto file = OpenBlock([&](ObjectFileWriter& w) { WorldFiles::PropertyBlock(w, stored); });
        auto* p = static_cast<eSurfaceProperty*>(eSurfaceProperty::New(&game.pool, nullptr));
        ASSERT_TRUE(p->Read(*file, &game.pool)) << version;
        EXPECT_EQ(ReadMarker(*file), kSurfaceMarker);
        EXPECT_STREQ(p->GetName(), "ice");
        EXPECT_EQ(p->m_id, 0x00230004u);
        EXPECT_EQ(p->m_spare, version >= 2 ? 7 : -1);
        EXPECT_EQ(p->m_flags, version >= 2 ? 5u : 0u);
        // Values of an enumeration with sequential ids are read in that form.
        EXPECT_EQ(p->m_enumeration,
                  version >= 3 ? cEnumerationValue(sequential, tEnumSub(0x10002)) : cEnumerationValue());
        EXPECT_EQ(p->m_speed, version >= 4 ? 1.5f : 0.0f);
        EXPECT_EQ(p->m_heading, version >= 4 ? 30.0f : 0.0f);
        EXPECT_EQ(p->m_pitch, version >= 4 ? -10.0f : 0.0f);
        delete p;
    }

    WorldFiles::Pair pair;
    // Already in the sequential form, so it reads back unchanged. The second value is left unset
    // and must come back empty.
    pair.first = {cGUID(9, 1), 0x00010001};
    pair.firstIndex = 2;
    pair.secondIndex = 6;
    pair.bounce = 0.25f;
    pair.friction = 0.75f;
    pair.rollingFriction = 0.125f;
    pair.frictionFloor = 0.5f;
    pair.spare = {1, 2, 3, 4};
    for (uint32_t version : {1u, 2u})
    {
        pair.version = version;
        auto file = OpenBlock([&](ObjectFileWriter& w) { WorldFiles::PairBlock(w, pair); });
        auto* p = static_cast<eSurfacePropertyPair*>(eSurfacePropertyPair::New(&game.pool, nullptr));
        ASSERT_TRUE(p->Read(*file, &game.pool)) << version;
        EXPECT_EQ(ReadMarker(*file), kSurfaceMarker);
        EXPECT_EQ(p->m_firstValue, cEnumerationValue(sequential, tEnumSub(0x10001)));
        EXPECT_EQ(p->m_secondValue, cEnumerationValue());
        EXPECT_EQ(p->m_firstIndex, 2);
        EXPECT_EQ(p->m_secondIndex, 6);
        EXPECT_EQ(p->m_bounce, 0.25f);
        EXPECT_EQ(p->m_friction, 0.75f);
        EXPECT_EQ(p->m_rollingFriction, 0.125f);
        EXPECT_EQ(p->m_frictionFloor, 0.5f);
        // Version 1 has no spare bytes, so the pair keeps the four it was constructed with.
        const uint8_t spare[4] = {1, 2, 3, 4}, defaults[4] = {255, 128, 128, 128};
        EXPECT_EQ(std::memcmp(p->m_spare, version >= 2 ? spare : defaults, 4), 0);
        delete p;
    }
}

TEST_F(SurfaceProperties, RejectedBlocksAreSkipped)
{
    // Each version set here is one that the reader does not know; for properties and pairs it is
    // the one just above the newest accepted.
    WorldFiles::Property property;
    property.version = 5;
    WorldFiles::Pair pair;
    pair.version = 3;
    WorldFiles::Table table;
    table.version = 2;
    // Holding the object as cBase lets one loop drive four types. Each writer is a callable
    // because OpenBlock has to run it inside a new file.
    struct Case
    {
        const char* what;
        cBase* object;
        std::function<void(ObjectFileWriter&)> write;
    };
    auto* t = static_cast<eSurfacePropertyTable*>(
        game->CreateObject(eSurfacePropertyTable::Type(), cGUID(1, 1), false, 0, false));
    auto* s = static_cast<eSurfacePropertySet*>(
        game->CreateObject(eSurfacePropertySet::Type(), cGUID(2, 1), false, 0, false));
    eSurfaceProperty p;
    eSurfacePropertyPair q;
    const Case cases[] = {
        {"property version 5", &p, [&](ObjectFileWriter& w) { WorldFiles::PropertyBlock(w, property); }},
        {"pair version 3", &q, [&](ObjectFileWriter& w) { WorldFiles::PairBlock(w, pair); }},
        {"table version 2", t, [&](ObjectFileWriter& w) { WorldFiles::TableBlock(w, table); }},
        {"set version 2", s, [&](ObjectFileWriter& w) { WorldFiles::SetBlock(w, {}, 2); }},
        {"table cut off", t,
         [&](ObjectFileWriter& w) {
             // The block closes right after the type id, so the table runs out of data partway
             // through. The read must fail and still end at the marker, without taking it for
             // table data.
             w.BeginBlock(3);
             StoredWriter::ObjectPart(w, "");
             w.U32(3).TypeId(0x2B7);
             w.EndBlock();
         }},
    };
    for (const Case& c : cases)
    {
        auto file = OpenBlock(c.write);
        EXPECT_FALSE(c.object->Read(*file, &game.pool)) << c.what;
        EXPECT_EQ(ReadMarker(*file), kSurfaceMarker) << c.what;
    }
    // The refused blocks must leave the property and the pair with the values they were
    // constructed with.
    EXPECT_EQ(p.m_spare, -1);
    EXPECT_EQ(q.m_bounce, 0.3f);
}

TEST_F(SurfaceProperties, StoredTablesAreFixedUpAndSetsKeepTheirReferences)
{
    WorldFiles::Table stored;
    WorldFiles::Property ice;
    ice.name = "ice";
    // Index 0 with serial 3. It is valid for its slot, so the fix-up must keep it.
    ice.id = 0x00030000;
    WorldFiles::Property mud = ice;
    mud.name = "mud";
    mud.id = 0; // gets an id
    stored.entries = {ice, std::nullopt, mud};
    WorldFiles::Pair a, b;
    // Both pairs are stored, but the fix-up that runs as part of Read drops this one because slot
    // 1 is empty.
    a.firstIndex = 0;
    a.secondIndex = 1; // names the empty slot
    b.firstIndex = 0;
    b.secondIndex = 2;
    b.friction = 0.9f;
    stored.pairs = {a, b};
    stored.defaultPair = WorldFiles::Pair{};
    auto file = OpenBlock([&](ObjectFileWriter& w) { WorldFiles::TableBlock(w, stored, "Surfaces"); });
    auto* table = static_cast<eSurfacePropertyTable*>(
        game->CreateObject(eSurfacePropertyTable::Type(), cGUID(1, 1), false, 0, false));
    ASSERT_TRUE(table->Read(*file, &game.pool));
    EXPECT_EQ(ReadMarker(*file), kSurfaceMarker);
    EXPECT_STREQ(table->GetName(), "Surfaces");
    ASSERT_EQ(table->m_entries.GetSize(), 3);
    EXPECT_EQ(table->m_entries[0]->GetOwner(), table);
    EXPECT_EQ(table->m_entries[0]->m_id, 0x00030000u);
    EXPECT_EQ(table->m_entries[1], nullptr);
    // The mask covers the index and the lowest serial bit: slot 2 with an odd serial. The rest of
    // the serial is left open because the table chose it.
    EXPECT_EQ(table->m_entries[2]->m_id & 0x1FFFFu, 0x10002u);
    ASSERT_NE(table->m_defaultPair.Get(), nullptr);
    // This default pair comes out of the read retired: it still governs pairs that are not listed,
    // but the values then come from the properties.
    EXPECT_TRUE(table->m_defaultPair->IsRetired());
    EXPECT_EQ(PairIndices(table), (std::vector<std::pair<int, int>>{{0, 2}}));
    // Asked with the indices swapped, as (2, 0), to show that the search also works on a list that
    // came from a file.
    EXPECT_EQ(eSurfacePropertyTable::GetPairProperties(table->Get(2), table->Get(0), nullptr, nullptr)->m_friction,
              0.9f);

    // A set keeps its references as stored; slots outside it name nothing.
    const uint32_t mudId = table->m_entries[2]->m_id;
    auto setFile = OpenBlock([&](ObjectFileWriter& w) {
        // Two good references, an empty one, and one with the top bit set, which matches no entry.
        WorldFiles::SetBlock(w, {{cGUID(1, 1), 0x00030000}, {cGUID(1, 1), mudId}, {cGUID(), 0}, {cGUID(1, 1), 0x80030000}});
    });
    auto* set = static_cast<eSurfacePropertySet*>(
        game->CreateObject(eSurfacePropertySet::Type(), cGUID(2, 1), false, 0, false));
    ASSERT_TRUE(set->Read(*setFile, &game.pool));
    EXPECT_EQ(ReadMarker(*setFile), kSurfaceMarker);
    ASSERT_EQ(set->GetSize(), 4);
    EXPECT_EQ(set->Get(0).GetSubObject(0), table->m_entries[0]);
    EXPECT_EQ(set->Get(1).GetSubObject(0), table->m_entries[2]);
    EXPECT_EQ(set->Get(2).GetSubObject(0), nullptr);
    // The set does not clean up a reference that fails to resolve: the handle is kept bit for bit,
    // although looking it up gives null.
    EXPECT_EQ(set->Get(3), eSurfacePropertyRef(table, tSub(0x80030000)));
    EXPECT_EQ(set->Get(3).GetSubObject(0), nullptr);
    // One below and one past the four slots; both answer an empty reference that names no table.
    for (int slot : {-1, 4})
        EXPECT_EQ(set->Get(slot), eSurfacePropertyRef()) << slot;
}

TEST_F(SurfaceProperties, VisitsReachEntriesPairsAndReferencedObjects)
{
    const std::vector<cEnumerationValue> v = MakeEnumeration(cGUID(9, 1), 2);
    const std::vector<cEnumerationValue> w = MakeEnumeration(cGUID(9, 2), 1);
    eSurfacePropertyTable* table = MakeTable(cGUID(1, 1), 2, {v[0]});
    // v[1] is from the same enumeration as the first property's v[0], so the visit meets that
    // enumeration twice, while w[0] brings in a second one.
    table->m_pairs.InsertAt(0, NewPair(table, 0, 1, w[0], v[1]));
    table->m_defaultPair.Set(NewPair(table, 0, 0));
    auto* set = static_cast<eSurfacePropertySet*>(
        game->CreateObject(eSurfacePropertySet::Type(), cGUID(2, 1), false, 0, false));
    set->m_properties.SetSize(2);
    // Both slots lead to the same table, which sets up the repeated visit at the end of the
    // expected list.
    set->m_properties[0] = table->Get(0);
    set->m_properties[1] = table->Get(1);

    // What the visit reports, without the enumerations' own entries.
    std::vector<std::pair<cBase*, cBase*>> reports;
    // Captures nothing; the list to fill arrives through the user pointer, which is the address of
    // reports passed to VisitReferences.
    const cVisitCallback record = [](cBase* from, cBase* to, void* user) {
        if (!to->IsA(cEnumerationEntry::Type()))
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
    };
    const unsigned mark = 0x40000;
    set->VisitReferences(mark, nullptr, record, &reports, 0);
    cEnumeration* enumV = v[0].Get();
    cEnumeration* enumW = w[0].Get();
    cBase* entry0 = table->m_entries[0];
    cBase* pair = table->m_pairs[0];
    // The order is depth first: the table's entries by slot, each followed by what it refers to,
    // then its pairs, then the default pair. An object already marked is reported again for each
    // new reference but not entered again, which is why nothing follows the last line.
    const std::vector<std::pair<cBase*, cBase*>> expected = {
        {nullptr, set},
        {set, table},
        {table, entry0},
        {entry0, enumV},
        {table, table->m_entries[1]},
        {table, pair},
        {pair, enumW},
        {pair, enumV}, // already marked: only reported
        {table, table->m_defaultPair.Get()},
        {set, table}, // the second reference: only reported
    };
    EXPECT_EQ(reports, expected);
    // The list type is spelled out because the pointers are of different classes and would not
    // deduce to one.
    for (const cObject* o : std::initializer_list<const cObject*>{set, table, enumV, enumW})
        EXPECT_TRUE(o->WasReferenceVisited(mark));
}

TEST_F(SurfaceProperties, CopiesOwnTheirEntriesAndPairs)
{
    const std::vector<cEnumerationValue> v = MakeEnumeration(cGUID(9, 1), 1);
    eSurfacePropertyTable* source = MakeTable(cGUID(1, 1), 3, {v[0]});
    source->SetName("Surfaces");
    source->m_entries[1]->SetName("mud");
    source->m_entries[1]->m_speed = 4.0f;
    // Leaves a hole, so the copy has to reproduce an empty slot and not just the filled ones.
    source->m_entries.Set(2, nullptr);
    AddPairs(source, {{0, 1}});
    source->m_defaultPair.Set(NewPair(source, 0, 0, v[0]));
    // Starts without entries and under its own guid, so the copy has to take its size from the
    // source.
    eSurfacePropertyTable* copy = MakeTable(cGUID(1, 2), 0);
    copy->AssignCopy(source);

    EXPECT_STREQ(copy->GetName(), "Surfaces");
    ASSERT_EQ(copy->m_entries.GetSize(), 3);
    for (int i : {0, 1})
    {
        const eSurfaceProperty* a = source->m_entries[i];
        const eSurfaceProperty* b = copy->m_entries[i];
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(b->GetOwner(), copy);
        EXPECT_STREQ(b->GetName(), a->GetName());
        // The ids are carried over, so a handle that names a slot in the source names the same
        // slot in the copy.
        EXPECT_EQ(b->m_id, a->m_id);
        EXPECT_EQ(b->m_speed, a->m_speed);
        EXPECT_EQ(b->m_enumeration, a->m_enumeration);
    }
    EXPECT_EQ(copy->m_entries[2], nullptr);
    ASSERT_NE(copy->m_defaultPair.Get(), nullptr);
    EXPECT_NE(copy->m_defaultPair.Get(), source->m_defaultPair.Get());
    EXPECT_EQ(copy->m_defaultPair->GetOwner(), copy);
    EXPECT_EQ(copy->m_defaultPair->m_firstValue, v[0]);
    EXPECT_EQ(PairIndices(copy), PairIndices(source));
    // The indices match but the pair object is a new one, so changing a pair in one table does not
    // touch the other.
    EXPECT_NE(copy->m_pairs[0], source->m_pairs[0]);
}
} // namespace
