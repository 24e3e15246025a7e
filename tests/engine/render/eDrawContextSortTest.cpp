// The order in which one bin's records are drawn: each criterion of the
// comparison in turn, a long list of mixed keys sorted in place as a stable
// sort with the same comparison orders it, and lists full of ties ordered
// as the list merge orders them.
#include "core/cSinglyLinkListSort.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eDrawContextInfoSort.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace eDrawContextSortTestNs
{
using Info = eDrawContext::eInfo;
using Sort = eDrawContextInfoSort;
using ListSort = cSinglyLinkListSort<Info, eDrawContextInfoCompare>;

// Value initialisation leaves each pointer, depth and tie-break zero, so two such records with the
// same key tie on everything until a test changes a field.
Info Record(uint32_t key)
{
    Info info{};
    info.m_nSortKey = key;
    info.m_nScissorIndex = 255;
    for (int16_t& s : info.m_nSubCulls)
        s = -1;
    return info;
}

// The two records linked in the given order and sorted: the head.
const Info* FirstOf(Info& a, Info& b)
{
    // Both links are written afresh on each call, so the same pair can be sorted again in the
    // opposite order.
    a.m_pNext = &b;
    b.m_pNext = nullptr;
    Info* head = &a;
    Sort::Sort(head);
    EXPECT_EQ(head->m_pNext->m_pNext, nullptr);
    return head;
}

TEST(DrawContextSort, EachCriterionDecidesInTurn)
{
    // Addresses in a known order for the pointer criteria.
    alignas(8) static char objects[4][8];
    // The storage holds no objects, so the comparison may use these pointers only as addresses.
    // They lie in one array, which makes a lower index a lower address.
    auto* lowTemplate = reinterpret_cast<const eMaterialTemplate*>(objects[0]);
    auto* highTemplate = reinterpret_cast<const eMaterialTemplate*>(objects[1]);
    auto* lowMaterial = reinterpret_cast<const eMaterial*>(objects[2]);
    auto* highMaterial = reinterpret_cast<const eMaterial*>(objects[3]);
    TestGeom geoms[2];
    eGeomTemplate* geomTemplates[2] = {reinterpret_cast<eGeomTemplate*>(objects[0]),
                                       reinterpret_cast<eGeomTemplate*>(objects[1])};
    TestGeom sameTemplate[2];
    for (int i = 0; i < 2; ++i)
    {
        // geoms[0] gets the second template and geoms[1] the first. A comparison of geom addresses
        // alone would put geoms[0] in front, while the row below expects geoms[1].
        geoms[i].SetTemplatePointer(geomTemplates[1 - i]); // the lower geom has the higher template
        sameTemplate[i].SetTemplatePointer(geomTemplates[0]);
    }
    // These two geoms share one template, so that criterion ties and only their own addresses are
    // left to decide.
    TestGeom* lowGeom = &sameTemplate[0] < &sameTemplate[1] ? &sameTemplate[0] : &sameTemplate[1];
    TestGeom* highGeom = lowGeom == &sameTemplate[0] ? &sameTemplate[1] : &sameTemplate[0];

    struct Row
    {
        const char* name;
        std::function<void(Info&)> first, second;
        // 0x7C lacks the depth bit 0x1000, so depth plays no part unless a row asks for 0x107C.
        uint32_t key = 0x7C;
    };
    // In each row the first function prepares the record that must be drawn first. The row on
    // depth without its bit gives the later record the greater depth, which would win if depth
    // were read. The last row's 0x80000000 would be negative, and so come first, if tie-breaks
    // were compared as signed.
    const Row rows[] = {
        {"key without its low bits", [](Info& i) { i.m_nSortKey = 0x7C; }, [](Info& i) { i.m_nSortKey = 0x87C; }},
        {"depth-sorted keys: farther first", [](Info& i) { i.m_fDepth = 10; }, [](Info& i) { i.m_fDepth = 5; },
         0x107C},
        {"the key's low bits", [](Info& i) { i.m_nSortKey = 0x7C; }, [](Info& i) { i.m_nSortKey = 0x7D; }},
        {"depth is not consulted without the depth bit", [](Info& i) { i.m_nSortKey = 0x7C; },
         [](Info& i) { i.m_nSortKey = 0x7D, i.m_fDepth = 10; }},
        {"equal depths go on", [](Info& i) { i.m_nVertexFormat = 1; }, [](Info& i) { i.m_nVertexFormat = 2; },
         0x107C},
        {"template", [&](Info& i) { i.m_pTemplate = lowTemplate; }, [&](Info& i) { i.m_pTemplate = highTemplate; }},
        {"material", [&](Info& i) { i.m_pMaterial = lowMaterial; }, [&](Info& i) { i.m_pMaterial = highMaterial; }},
        {"the geom's template before the geom", [&](Info& i) { i.m_pGeom = &geoms[1]; },
         [&](Info& i) { i.m_pGeom = &geoms[0]; }},
        {"geom", [&](Info& i) { i.m_pGeom = lowGeom; }, [&](Info& i) { i.m_pGeom = highGeom; }},
        {"tie-break", [](Info& i) { i.m_nTieBreak = 1; }, [](Info& i) { i.m_nTieBreak = 2; }},
        {"tie-break as unsigned", [](Info& i) { i.m_nTieBreak = 1; }, [](Info& i) { i.m_nTieBreak = 0x80000000u; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Info a = Record(row.key), b = Record(row.key);
        row.first(a);
        row.second(b);
        EXPECT_EQ(FirstOf(a, b), &a);
        // The reversed input needs a real swap, while the call before it must leave the order
        // alone. Passing both rules out a sort that merely keeps or merely reverses its input.
        EXPECT_EQ(FirstOf(b, a), &a);
    }
}

TEST(DrawContextSort, FiveThousandMixedKeysComeOutInTheComparisonsOrder)
{
    std::mt19937 rng(5000);
    std::vector<Info> records;
    // The index sits above bit 12 and the random part fills only bits 0 to 12, so keys can't
    // collide: index 3 gives 0x6000 plus at most 0x1FFF.
    for (uint32_t i = 0; i < 5000; ++i)
    {
        // Unique keys over every class, with depths for the depth-sorted.
        Info info = Record((i << 13) | ((rng() & 1) ? 0x1000 : 0) | (rng() & 0xFFF));
        info.m_fDepth = static_cast<float>(rng() % 100);
        info.m_nTieBreak = rng();
        records.push_back(info);
    }
    std::shuffle(records.begin(), records.end(), rng);
    // The copy is taken after the shuffle, so both sorts start from the same arrangement, and
    // before linking, since the list sort rewrites the links of the records.
    std::vector<Info> expected = records;
    std::stable_sort(expected.begin(), expected.end(), eDrawContextInfoCompare());

    // Links point into the vector, so they are made only once it has stopped growing; a later
    // reallocation would leave them dangling.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].m_pNext = i + 1 < records.size() ? &records[i + 1] : nullptr;
    Info* head = &records[0];
    Sort::Sort(head);
    size_t n = 0;
    for (const Info* r = head; r; r = r->m_pNext, ++n)
    {
        // This bound stops the walk before it reads past expected, which also ends it if the
        // sorted list runs in a circle.
        ASSERT_LT(n, expected.size());
        // Keys are unique here, so an equal key means the same record.
        ASSERT_EQ(r->m_nSortKey, expected[n].m_nSortKey) << n;
    }
    EXPECT_EQ(n, expected.size());
}

// The records linked in vector order: the head.
Info* LinkAll(std::vector<Info>& records)
{
    // Each link is overwritten, so calling this again after a sort restores the original input
    // order. The vector must not grow while the list is in use.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].m_pNext = i + 1 < records.size() ? &records[i + 1] : nullptr;
    return records.empty() ? nullptr : &records[0];
}

// Collects at most one record more than the limit. A circular list of 3 walked with a limit of 3
// therefore returns 4 entries instead of looping forever, and the size check reports it.
std::vector<const Info*> Walk(const Info* head, size_t most)
{
    std::vector<const Info*> order;
    for (const Info* r = head; r && order.size() <= most; r = r->m_pNext)
        order.push_back(r);
    return order;
}

// Records that tie on every criterion but one, and records that tie on all
// of them, over every key class. With distinct tie-breaks the comparison is
// an order and the records come out as std::stable_sort puts them; with
// repeated ones (whole ties), NaN depths or keys wider than AddInfo makes
// them, they come out as the list merge leaves them.
TEST(DrawContextSort, ListsFullOfTiesComeOutAsTheListMergeOrdersThem)
{
    alignas(8) static char objects[2][2][8];
    TestGeom geoms[4];
    eGeomTemplate* geomTemplates[2] = {reinterpret_cast<eGeomTemplate*>(objects[0][0]),
                                       reinterpret_cast<eGeomTemplate*>(objects[0][1])};
    // Geoms 0 and 1 share the first template, 2 and 3 the second, so lists contain different geoms
    // whose templates tie.
    for (int i = 0; i < 4; ++i)
        geoms[i].SetTemplatePointer(geomTemplates[i / 2]);
    // 0.0f and -0.0f differ in their bits but compare equal, and 1e-40f is a subnormal that must
    // still count as greater than zero.
    const float depths[] = {1.0f, 0.0f, -0.0f, 2.5f, -3.0f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e-40f};
    const uint32_t classes[] = {0, eDrawContext::kSortTranslucent, eDrawContext::kSortBlended,
                                eDrawContext::kSortByDepth, eDrawContext::kSortByDepth | eDrawContext::kSortBlended};
    struct Kind
    {
        const char* what;
        bool distinctTieBreaks;
        bool nanDepths;
        bool wideKeys;
    };
    const Kind kinds[] = {{"ties up to the tie-break", true, false, false},
                          {"whole ties", false, false, false},
                          {"NaN depths", false, true, false},
                          {"keys of more than 16 bits", false, false, true}};
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (size_t n : {63u, 64u, 65u, 1000u, 4999u, 5000u})
        lengths.push_back(n);
    // One generator serves all kinds and lengths, so adding a kind or a length changes the data of
    // the lists after it.
    std::mt19937 rng(227);
    for (const Kind& kind : kinds)
        for (size_t length : lengths)
        {
            SCOPED_TRACE(testing::Message() << kind.what << ", " << length << " records");
            std::vector<Info> records;
            for (size_t i = 0; i < length; ++i)
            {
                // The empty check comes before the draw because the copy below takes a remainder
                // by the number of records, which must not be zero.
                if (!kind.distinctTieBreaks && !records.empty() && rng() % 2)
                {
                    records.push_back(records[rng() % records.size()]); // a whole tie with an earlier record
                    continue;
                }
                Info info = Record(classes[rng() % 5] | ((rng() % 3) << eDrawContext::kSortLayerShift) | (rng() % 2));
                // Sets one bit between 16 and 31 in about one record in eight.
                if (kind.wideKeys && rng() % 8 == 0)
                    info.m_nSortKey |= 0x10000u << (rng() % 16);
                info.m_fDepth = depths[rng() % 8];
                // A NaN is neither less than nor greater than any depth, so the comparison is no
                // longer a strict weak order, which std::stable_sort requires.
                if (kind.nanDepths && rng() % 8 == 0)
                    info.m_fDepth = std::nanf("");
                info.m_nVertexFormat = static_cast<uint8_t>(rng() % 2);
                info.m_pTemplate = rng() % 4 ? nullptr : reinterpret_cast<const eMaterialTemplate*>(objects[1][rng() % 2]);
                info.m_pMaterial = rng() % 4 ? nullptr : reinterpret_cast<const eMaterial*>(objects[1][rng() % 2]);
                info.m_pGeom = rng() % 3 ? nullptr : &geoms[rng() % 4];
                // The multiplier is odd, so products modulo 2^32 stay distinct while their order
                // is scrambled: 0, 2654435761, 1013904226 for the first three.
                info.m_nTieBreak = kind.distinctTieBreaks ? static_cast<uint32_t>(i) * 2654435761u : rng() % 2;
                records.push_back(info);
            }

            // The expected order is kept as addresses, so two records with equal fields that
            // changed places are still noticed.
            std::vector<const Info*> want;
            if (kind.distinctTieBreaks)
            {
                std::vector<const Info*> byStableSort;
                for (const Info& r : records)
                    byStableSort.push_back(&r);
                // Sorting pointers leaves the records where they are, so LinkAll can still build
                // the unsorted input from the vector.
                std::stable_sort(byStableSort.begin(), byStableSort.end(),
                                 [](const Info* a, const Info* b) { return eDrawContextInfoCompare()(*a, *b); });
                want = byStableSort;
                Info* head = LinkAll(records);
                ListSort::Sort(head);
                ASSERT_EQ(Walk(head, length), want) << "the list merge itself";
            }
            else
            {
                Info* head = LinkAll(records);
                ListSort::Sort(head);
                want = Walk(head, length);
            }

            // The reference sort has changed the links, so the list is rebuilt; where records tie,
            // the result depends on starting from the same input order.
            Info* head = LinkAll(records);
            Sort::Sort(head);
            const std::vector<const Info*> got = Walk(head, length);
            ASSERT_EQ(got.size(), length) << "every record once, and the list ends";
            EXPECT_TRUE(got == want);
        }
}
} // namespace eDrawContextSortTestNs
