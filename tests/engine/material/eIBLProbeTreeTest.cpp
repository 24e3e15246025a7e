/*
 * Checks how an eIBLProbeTree finds the probes nearest a point and how it reads its stored block.
 * The search tests fill m_nodes and m_probes, by Build or by hand, and pass in samples whose
 * present distances limit what the search may replace. Full searches are compared with a plain
 * scan over the probes, while single-leaf searches are checked against a tree of two leaves. The
 * reading tests write a source tree with WriteBlock, read it into another tree and look for a
 * marker behind the block, so that a refused tree still leaves the file at the right place. The
 * last tests cover the object a tree may own: who deletes it, who visits it and which types are
 * passed over.
 */
#include "engine/material/eIBLProbeTree.h"

#include "core/cMemPool.h"
#include "engine/material/eInternalTexture.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/material/ProbeTreeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace eIBLProbeTreeTest
{
using namespace probe_tree_files;

// The colour repeats the position, so the two can be told by the same numbers. The two uv pairs
// average to (0.5, 0.75), which is what a sample taken from such a probe carries.
eIBLProbe ProbeAt(float x, float y, float z)
{
    eIBLProbe p{};
    p.m_position.Set(x, y, z);
    p.m_colour.Set(x, y, z);
    p.m_uvA.Set(0.25f, 0.5f);
    p.m_uvB.Set(0.75f, 1.0f);
    return p;
}

// Root splits x at 1: the low leaf holds a probe at the origin, the high
// leaf one at x = 5.
void TwoLeaves(eIBLProbeTree& tree)
{
    // Node 0 is the root, nodes 1 and 2 are its children. The leaves leave m_nAxis at its initial
    // value; setting an axis is what makes the root an inner node.
    tree.m_nodes.SetSize(3);
    tree.m_nodes[0].m_fSplit = 1.0f;
    tree.m_nodes[0].m_nAxis = 0;
    tree.m_nodes[0].m_nLow = 1;
    tree.m_nodes[0].m_nHigh = 2;
    // In a leaf m_nLow is the number of probes and m_nHigh the index of the first one. Node 1 thus
    // covers probe 0, and node 2 covers probe 1.
    tree.m_nodes[1].m_nLow = 1;
    tree.m_nodes[1].m_nHigh = 0;
    tree.m_nodes[2].m_nLow = 1;
    tree.m_nodes[2].m_nHigh = 1;
    tree.m_probes.SetSize(2);
    tree.m_probes[0] = ProbeAt(0, 0, 0);
    tree.m_probes[1] = ProbeAt(5, 0, 0);
}

// The probes within the squared radius, nearest first.
std::vector<std::pair<float, int>> BruteForce(const eIBLProbeTree& tree, const mVec3& at, float radius)
{
    std::vector<std::pair<float, int>> found;
    for (int i = 0; i < tree.m_probes.GetSize(); ++i)
    {
        const float d2 = tree.m_probes[i].m_position.DistanceSquared(at);
        // Despite its name, radius is compared with a squared distance. The comparison is strict,
        // so a probe exactly at the limit is left out.
        if (d2 < radius)
            found.emplace_back(d2, i);
    }
    // Pairs sort by distance and then by probe index, which gives equal distances a fixed order.
    std::sort(found.begin(), found.end());
    return found;
}

// Gathers the filled samples as (squared distance, probe) pairs. It stops at the first empty
// sample, so it relies on the search filling the array from the front. Sorting frees the
// comparison from the order in which the search placed them.
std::vector<std::pair<float, int>> Held(const eIBLProbeSample* samples)
{
    std::vector<std::pair<float, int>> held;
    for (int i = 0; i < eIBLProbeSample::kMaxSamples && !samples[i].IsEmpty(); ++i)
        held.emplace_back(samples[i].m_fDistance, samples[i].m_nProbe);
    std::sort(held.begin(), held.end());
    return held;
}

TEST(IBLProbeTree, SevenNearestEqualBruteForce)
{
    eIBLProbeTree tree;
    Build(tree, RandomProbes(10000, 100.0f, 7), 4.0f);
    // A fixed seed repeats the same 300 query points on every run with the same library.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coord(-10.0f, 110.0f);
    for (int q = 0; q < 300; ++q)
    {
        const mVec3 at(coord(random), coord(random), coord(random));
        // The scale multiplies the squared reach, so a factor of 4 doubles the distance searched.
        // Every third query uses it.
        const float scale = q % 3 == 0 ? 4.0f : 1.0f;
        // The reach is twice the spacing: spacing 4 gives 8, squared 64. With scale 4 the limit is
        // 256, which is a distance of 16.
        std::vector<std::pair<float, int>> expected = BruteForce(tree, at, 64.0f * scale);
        // The minimum keeps a short list short; resizing straight to kMaxSamples would pad it with
        // zero pairs that no search returns.
        expected.resize(std::min<size_t>(expected.size(), eIBLProbeSample::kMaxSamples));

        eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
        tree.GetClosestIBLProbes(at, 2, samples, scale);
        // Distances are compared exactly, so the tree has to compute the squared distance just as
        // BruteForce does. The assertion also makes the indexing below valid, since it proves that
        // the first expected.size() samples hold probes.
        ASSERT_EQ(Held(samples), expected) << "query " << q;
        for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        {
            const eIBLProbe& p = tree.m_probes[samples[i].m_nProbe];
            EXPECT_EQ(samples[i].m_nSource, 2);
            EXPECT_EQ(samples[i].m_colour.x, p.m_colour.x);
            // A sample carries one uv, the mean of the probe's two.
            EXPECT_EQ(samples[i].m_uv.y, (p.m_uvA.y + p.m_uvB.y) / 2);
        }
        // The second half needs expected[2] as its limit and two nearer probes to find.
        if (expected.size() < 3)
            continue;
        // Samples held from another tree: only probes nearer than the nearest
        // of them are taken, into the empty samples.
        eIBLProbeSample held[eIBLProbeSample::kMaxSamples];
        // The third-nearest distance becomes the limit. The two nearer probes pass, while the
        // third itself is not below its own distance and stays out.
        held[0].m_fDistance = expected[2].first;
        held[0].m_nSource = 0;
        tree.GetClosestIBLProbes(at, 1, held, scale);
        EXPECT_EQ(held[0].m_nSource, 0);
        // The two new samples may come in either order, so both sides are put in ascending order
        // first.
        EXPECT_EQ(std::minmax(held[1].m_nProbe, held[2].m_nProbe),
                  std::minmax(expected[0].second, expected[1].second));
        EXPECT_TRUE(held[3].IsEmpty());
    }
}

TEST(IBLProbeTree, LeafSearchDescendsHighOnTheSplitAndSearchesOneLeaf)
{
    eIBLProbeTree tree;
    TwoLeaves(tree);
    // At x = 1.5 the probe at the origin is nearer, 2.25 against 12.25 squared, yet probe 1 is
    // expected because the search never leaves the high leaf. A point exactly on the split, 1.0,
    // goes high as well, and 0.999 goes low.
    const struct
    {
        float x;
        int probe;
    } cases[] = {{0.999f, 0}, {1.0f, 1}, {1.5f, 1}, {-3.0f, 0}};
    for (const auto& c : cases)
    {
        eIBLProbeSample sample;
        tree.GetClosestIBLProbe(mVec3(c.x, 0, 0), 1, &sample);
        EXPECT_EQ(sample.m_nProbe, c.probe) << c.x;
        EXPECT_EQ(sample.m_nSource, 1);
        EXPECT_FLOAT_EQ(sample.m_uv.x, 0.5f);
        EXPECT_FLOAT_EQ(sample.m_uv.y, 0.75f);
    }
    // A sample already nearer than the leaf's probe is kept.
    eIBLProbeSample nearer;
    // From x = 1 the high leaf's probe is 16 away when squared, which does not beat 0.5. The probe
    // index therefore keeps its initial -1.
    nearer.m_fDistance = 0.5f;
    tree.GetClosestIBLProbe(mVec3(1.0f, 0, 0), 0, &nearer);
    EXPECT_EQ(nearer.m_nProbe, -1);
}

TEST(IBLProbeTree, TreeWithoutNodesLeavesSamplesUnchanged)
{
    eIBLProbeTree tree;
    tree.m_probes.SetSize(1);
    tree.m_probes[0] = ProbeAt(0, 0, 0);
    eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
    // One sample holds a distance beforehand, to show that neither search resets samples when
    // there is nothing to walk. The probe lies right at the query point, so scanning m_probes
    // without nodes would be noticed.
    samples[3].m_fDistance = 9.0f;
    tree.GetClosestIBLProbes(mVec3(0, 0, 0), 0, samples, 4.0f);
    tree.GetClosestIBLProbe(mVec3(0, 0, 0), 0, samples);
    for (int i = 0; i < eIBLProbeSample::kMaxSamples; ++i)
    {
        EXPECT_EQ(samples[i].m_nProbe, -1);
        EXPECT_EQ(samples[i].m_fDistance, i == 3 ? 9.0f : FLT_MAX);
    }
}

TEST(IBLProbeTree, DeepTreeSkipsWhatTheSearchStackCannotHold)
{
    // A chain of 600 inner nodes whose far sides are all within reach: the
    // stack fills, the rest is passed over and the walk still ends.
    eIBLProbeTree tree;
    const int depth = 600;
    // The 600 inner nodes take indices 0 to 599 and the 601 leaves 600 to 1200.
    tree.m_nodes.SetSize(2 * depth + 1);
    for (int i = 0; i < depth; ++i)
    {
        eIBLProbeKDNode& n = tree.m_nodes[i];
        n.m_nAxis = 0;
        // The query at x = 0.5 lies 0.25 squared from this plane at every level, so no far side
        // can be ruled out by distance and each descent leaves one more leaf waiting.
        n.m_fSplit = 0.0f;
        // Node 0 gets leaf 601 and node 599 gets leaf 1200. The high child continues the chain,
        // and for node 599 it is leaf 600, where the chain ends.
        n.m_nLow = static_cast<int16_t>(depth + 1 + i); // a leaf
        n.m_nHigh = i + 1;
    }
    for (int i = depth; i <= 2 * depth; ++i)
    {
        // All leaves name the same probe, which is why one probe can fill several samples: the
        // search does not look for duplicates.
        tree.m_nodes[i].m_nLow = 1;
        tree.m_nodes[i].m_nHigh = 0;
    }
    tree.m_probes.SetSize(1);
    tree.m_probes[0] = ProbeAt(0.5f, 0, 0);
    eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
    tree.GetClosestIBLProbes(mVec3(0.5f, 0, 0), 0, samples, 1.0f);
    EXPECT_EQ(samples[0].m_nProbe, 0);
    EXPECT_EQ(samples[1].m_nProbe, 0) << "the shared probe is met again through another leaf";
}

class IBLProbeTreeRead : public ObjectFileFixture
{
protected:
    // The tree's block followed by a marker word.
    bool Read(eIBLProbeTree& into, const ObjectFileWriter& w)
    {
        // The marker goes onto a copy, so the caller's writer stays as it was.
        ObjectFileWriter withMarker = w;
        withMarker.U32(0xC0FFEE00);
        auto file = Open(withMarker);
        const bool ok = into.Read(*file, &m_pool);
        // This holds for refused blocks too: the reader must end behind the block whatever it
        // thinks of the contents.
        EXPECT_EQ(ReadMarker(*file), 0xC0FFEE00u) << "the reader stops at the block's end";
        return ok;
    }

    // As a member of the fixture the pool outlives the trees that a test body makes.
    cDynamicMemPool m_pool{"probe trees", 1024 * 1024, 0};
};

TEST_F(IBLProbeTreeRead, VersionsThreeToFiveRead)
{
    eIBLProbeTree source;
    Build(source, RandomProbes(60, 10.0f, 3), 1.5f, 4);
    for (uint32_t version : {3u, 4u, 5u})
    {
        ObjectFileWriter w;
        WriteBlock(w, source, version);
        eIBLProbeTree tree;
        ASSERT_TRUE(Read(tree, w)) << version;
        ASSERT_EQ(tree.m_nodes.GetSize(), source.m_nodes.GetSize());
        ASSERT_EQ(tree.m_probes.GetSize(), 60);
        EXPECT_EQ(tree.m_fSpacing, 1.5f);
        // The greatest search distance follows from the spacing, 2 * 1.5, and is not compared with
        // a stored number.
        EXPECT_EQ(tree.GetMaxDistance(), 3.0f);
        for (int i = 0; i < tree.m_nodes.GetSize(); ++i)
        {
            EXPECT_EQ(tree.m_nodes[i].m_nAxis, source.m_nodes[i].m_nAxis);
            EXPECT_EQ(tree.m_nodes[i].m_nLow, source.m_nodes[i].m_nLow);
            EXPECT_EQ(tree.m_nodes[i].m_nHigh, source.m_nodes[i].m_nHigh);
            EXPECT_EQ(tree.m_nodes[i].m_fSplit, source.m_nodes[i].m_fSplit);
        }
        for (int i = 0; i < 60; ++i)
        {
            const eIBLProbe& p = tree.m_probes[i];
            EXPECT_EQ(p.m_position.z, source.m_probes[i].m_position.z);
            EXPECT_EQ(p.m_uvB.x, source.m_probes[i].m_uvB.x);
            // Colours are taken from version 5 blocks; from the two older versions each probe gets
            // 1.0 instead.
            EXPECT_EQ(p.m_colour.y, version == 5 ? source.m_probes[i].m_colour.y : 1.0f) << version;
        }
    }
}

TEST_F(IBLProbeTreeRead, VersionThreeHighChildIsSignExtended)
{
    // Root's high child is node 0x8000 of 0x8002: a 32-bit child in version
    // 4, but -32768 in version 3's 16 bits, which the reader refuses.
    eIBLProbeTree source;
    // With 0x8002 nodes the index 0x8000 is in range, so the two versions differ in nothing but
    // the width of the stored child.
    source.m_nodes.SetSize(0x8002);
    source.m_nodes[0].m_nAxis = 1;
    source.m_nodes[0].m_nLow = 1;
    source.m_nodes[0].m_nHigh = 0x8000;
    for (uint32_t version : {4u, 3u})
    {
        ObjectFileWriter w;
        WriteBlock(w, source, version);
        eIBLProbeTree tree;
        EXPECT_EQ(Read(tree, w), version == 4) << version;
    }
}

TEST_F(IBLProbeTreeRead, BadTreesAreRefusedAndLeftEmpty)
{
    struct Case
    {
        const char* what;
        void (*spoil)(eIBLProbeTree&);
    };
    // Each entry breaks one field of the valid two-leaf tree, so a refusal has one cause. The tree
    // has nodes 0 to 2 and probes 0 and 1: child 3 is one past the end, and node 2 with two probes
    // from index 1 would need a probe 2.
    const Case cases[] = {
        {"child past the node count", [](eIBLProbeTree& t) { t.m_nodes[0].m_nHigh = 3; }},
        {"negative child", [](eIBLProbeTree& t) { t.m_nodes[0].m_nLow = -1; }},
        {"child back to the root", [](eIBLProbeTree& t) { t.m_nodes[0].m_nHigh = 0; }},
        {"both children one node", [](eIBLProbeTree& t) { t.m_nodes[0].m_nHigh = 1; }},
        {"axis past z", [](eIBLProbeTree& t) { t.m_nodes[0].m_nAxis = 4; }},
        {"leaf past the probes", [](eIBLProbeTree& t) { t.m_nodes[2].m_nLow = 2; }},
        {"negative first probe", [](eIBLProbeTree& t) { t.m_nodes[1].m_nHigh = -1; }},
        {"negative probe count", [](eIBLProbeTree& t) { t.m_nodes[1].m_nLow = -1; }},
    };
    for (const Case& c : cases)
    {
        eIBLProbeTree source;
        TwoLeaves(source);
        c.spoil(source);
        ObjectFileWriter w;
        WriteBlock(w, source, 5);
        eIBLProbeTree tree;
        // The target starts out filled, so the size checks below prove that a refused read empties
        // it rather than leaving the earlier tree.
        TwoLeaves(tree);
        EXPECT_FALSE(Read(tree, w)) << c.what;
        EXPECT_EQ(tree.m_nodes.GetSize(), 0) << c.what;
        EXPECT_EQ(tree.m_probes.GetSize(), 0) << c.what;
    }

    // Counts larger than the block holds, and versions outside 3 to 5.
    for (int field : {0, 1})
    {
        // With field 0 the huge count is the first word of the block; with field 1 it comes after
        // a first count of zero. Only 16 bytes follow, so the reader must hold a count against the
        // rest of the block.
        ObjectFileWriter w;
        w.BeginBlock(5);
        if (field == 1)
            w.S32(0);
        w.S32(0x10000000).Zeros(16).EndBlock();
        eIBLProbeTree tree;
        EXPECT_FALSE(Read(tree, w)) << field;
    }
    eIBLProbeTree good;
    TwoLeaves(good);
    // These are the neighbours of the accepted range, tried with a valid tree so that the version
    // alone can cause the refusal.
    for (uint32_t version : {2u, 6u})
    {
        ObjectFileWriter w;
        WriteBlock(w, good, version);
        eIBLProbeTree tree;
        EXPECT_FALSE(Read(tree, w)) << version;
    }
}

TEST_F(IBLProbeTreeRead, SubObjectIsOwnedVisitedAndNotCopied)
{
    eIBLProbeTree source;
    TwoLeaves(source);
    source.m_fSpacing = 3.0f;
    ObjectFileWriter w;
    WriteBlock(w, source, 4, [](ObjectFileWriter& o) {
        // The owned object is stored as its type id followed by a block of its own, here with four
        // values and an empty inner block.
        o.TypeId(eInternalTexture::Type()->GetTypeId());
        o.BeginBlock(2).U32(7).U32(8).U32(9).U32(10).BeginBlock(1).EndBlock().EndBlock();
    });
    auto* tree = new (&m_pool) eIBLProbeTree(nullptr);
    ASSERT_TRUE(Read(*tree, w));
    ASSERT_NE(tree->m_pSubObject, nullptr);
    ASSERT_TRUE(tree->m_pSubObject->IsA(eInternalTexture::Type()));
    EXPECT_EQ(static_cast<eInternalTexture*>(tree->m_pSubObject)->m_nValues[3], 10u);

    std::vector<std::pair<cBase*, cBase*>> visited;
    // The callback has no captures, so the list travels through the user pointer. The tree reports
    // itself first and then the link from itself to its sub-object.
    tree->VisitReferences(
        0, nullptr,
        [](cBase* from, cBase* to, void* user) {
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
        },
        &visited, 0);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].second, tree);
    EXPECT_EQ(visited[1].first, tree);
    EXPECT_EQ(visited[1].second, tree->m_pSubObject);

    eIBLProbeTree copy;
    copy.AssignCopy(tree);
    EXPECT_EQ(copy.m_nodes.GetSize(), 3);
    EXPECT_EQ(copy.m_probes[1].m_position.x, 5.0f);
    EXPECT_EQ(copy.m_fSpacing, 3.0f);
    EXPECT_EQ(copy.m_pSubObject, nullptr) << "each tree deletes the sub-object it holds";
    // The copy is still alive here and is destroyed at the end of the test. Had it taken the
    // pointer over, the sub-object would be deleted twice.
    delete tree; // deletes the sub-object (the sanitizer checks)
}
// The sub-object owned by a tree is never a stored object: neither an
// engine object stored in its own file (a texture map) nor the game, a
// factory that gives the pool it is made in its own video and audio pools.
// The tree passes over either and reads on. A texture map read next in the
// same pool keeps its image in that pool's video pool.
TEST_F(IBLProbeTreeRead, AStoredObjectNamedAsTheSubObjectIsNotMade)
{
    constexpr uint32_t kGameType = 0x64;
    // The type must be known, or the tree could pass over the object just because no such type
    // exists.
    ASSERT_NE(cType::GetTypeFromId(kGameType), nullptr);
    cDynamicMemPool video{"probe tree video", 64 * 1024, 0};
    // The companion pool is set before anything is read, so that a game made in m_pool would
    // replace it and the checks at the end of the loop would notice.
    m_pool.SetValue(eVideo::GetVideoPoolId(), &video);
    eIBLProbeTree source;
    TwoLeaves(source);
    for (const uint32_t type : {eTextureMap::Type()->GetTypeId(), kGameType})
    {
        ObjectFileWriter w;
        WriteBlock(w, source, 5, [type](ObjectFileWriter& o) {
            o.TypeId(type);
            // The contents do not matter, as no object is to be made from them. The block's extent
            // is what lets the reader go on behind it.
            o.BeginBlock(46).U32(1).U32(2).U32(3).EndBlock();
        });
        auto* tree = new (&m_pool) eIBLProbeTree(nullptr);
        EXPECT_TRUE(Read(*tree, w)) << type;
        EXPECT_EQ(tree->m_pSubObject, nullptr) << type;
        EXPECT_EQ(tree->m_nodes.GetSize(), 3) << type;
        delete tree;

        ObjectFileWriter mapFile;
        WriteTextureMapBlock(mapFile, StoredTextureMap{});
        auto* map = new (&m_pool) eTextureMap(nullptr);
        EXPECT_TRUE(map->Read(*Open(mapFile), &m_pool)) << type;
        ASSERT_NE(map->m_pPlatformData, nullptr) << type;
        // The image's pool shows that the companion still works for later objects, not merely that
        // the stored value is unchanged.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(map->m_pPlatformData->m_pImage[0]), &video) << type;
        delete map;
        void* companion = nullptr;
        EXPECT_TRUE(m_pool.GetValue(eVideo::GetVideoPoolId(), &companion));
        EXPECT_EQ(companion, &video) << type;
    }
}
} // namespace eIBLProbeTreeTest
