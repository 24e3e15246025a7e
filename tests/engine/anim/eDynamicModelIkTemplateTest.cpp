// IK templates: the stored block over its versions, the iteration default,
// the names taken from the mesh and the weights along the chain.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestDataGraph.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eDynamicModelIkTemplateTest
{
using namespace ModelFiles;

constexpr uint32_t kMarker = 0x1C7E4A11;

class IkTemplates : public ObjectFileFixture
{
protected:
    bool Read(eDynamicModelIkTemplate& t, const IkTemplate& stored)
    {
        ObjectFileWriter w;
        IkTemplateBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = t.Read(*file, nullptr);
        EXPECT_EQ(ReadMarker(*file), kMarker) << stored.version;
        return ok;
    }

    // A registered linear curve through (xs, ys).
    eDataGraphObject* MakeCurve(std::vector<float> xs, std::vector<float> ys)
    {
        eDataGraphObject* object = NewLinearDataGraph(&m_pool, xs, ys);
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }

    void TearDown() override
    {
        for (eDataGraphObject* o : m_objects)
            delete o;
    }

    cDynamicMemPool m_pool{"ik template test", 64 * 1024, 0};
    std::vector<eDataGraphObject*> m_objects;
};

TEST_F(IkTemplates, VersionsStoreTheirFields)
{
    IkTemplate stored;
    stored.iterations = 7;
    stored.internalTargetNodeName = "hand";
    stored.blendTimes[0] = 0.25f;
    stored.blendTimes[1] = 0.75f;
    stored.rayLengths[0] = 1.5f;
    stored.rayLengths[1] = 2.5f;
    stored.collisionMask = 0x55;
    stored.targetMode = 2;
    stored.hasInternalTarget = true;
    stored.targetOffset = 0.125f;
    for (uint32_t version : {0u, 1u, 2u, 3u, 4u, 5u, 6u})
    {
        stored.version = version;
        eDynamicModelIkTemplate t;
        const bool ok = Read(t, stored);
        EXPECT_EQ(ok, version >= 1 && version <= 5) << version;
        const bool v2 = ok && version >= 2;
        EXPECT_EQ(t.m_iterations, ok ? 7 : 10) << version;
        EXPECT_STREQ(t.m_internalTargetNodeName.Get(), v2 ? "hand" : "") << version;
        EXPECT_EQ(t.GetBlendTimes().x, v2 ? 0.25f : 0.5f) << version;
        EXPECT_EQ(t.GetBlendTimes().y, v2 ? 0.75f : 0.5f) << version;
        EXPECT_EQ(t.m_rayLengths.x, v2 ? 1.5f : 0.5f) << version;
        EXPECT_EQ(t.m_rayLengths.y, v2 ? 2.5f : 0.5f) << version;
        EXPECT_EQ(static_cast<unsigned>(t.m_collisionMask), v2 ? 0x55u : 0u) << version;
        EXPECT_EQ(t.m_targetMode, ok && version >= 3 ? 2 : 1) << version;
        EXPECT_EQ(t.HasInternalTarget(), ok && version >= 4) << version;
        EXPECT_EQ(t.m_targetOffset, ok && version >= 5 ? 0.125f : 0.0f) << version;
        // Never stored.
        EXPECT_EQ(t.m_distanceTolerance, 0.001f);
        EXPECT_EQ(t.m_angleTolerance, 0.1f);
    }
}

TEST_F(IkTemplates, ACutBlockChangesNothing)
{
    IkTemplate stored;
    stored.iterations = 3;
    stored.targetMode = 0;
    // Not zero, so the end padding of a cut block cannot stand for it.
    stored.targetOffset = 0.75f;
    ObjectFileWriter whole(false);
    const size_t start = whole.Size();
    IkTemplateBlock(whole, stored);
    const std::vector<uint8_t>& bytes = whole.Bytes();
    const size_t first = start + 12;
    // The block's contents cut at every byte, in a block of their own: the
    // block is refused, passed over, and the fields keep their values, until
    // only the block's end padding is missing.
    size_t complete = 0;
    for (size_t cut = first; cut < bytes.size() && !complete; ++cut)
    {
        ObjectFileWriter w;
        w.BeginBlock(5);
        w.Bytes(bytes.data() + first, cut - first);
        w.EndBlock();
        w.U32(kMarker);
        auto file = Open(w);
        eDynamicModelIkTemplate t;
        const bool ok = t.Read(*file, nullptr);
        EXPECT_EQ(ReadMarker(*file), kMarker) << cut - first;
        if (ok)
        {
            complete = cut;
            continue;
        }
        EXPECT_EQ(t.m_iterations, 10) << cut - first;
        EXPECT_EQ(t.m_targetMode, 1) << cut - first;
    }
    // Whole from the last field on: only the alignment (up to 3 bytes) and
    // the block's end word follow it.
    EXPECT_GT(complete + 8, bytes.size());
}

TEST_F(IkTemplates, IterationsDefaultWhenNotPositive)
{
    for (auto [storedValue, used] : {std::pair(0, 10), std::pair(-3, 10), std::pair(7, 7)})
    {
        eDynamicModelIkTemplate t;
        t.m_iterations = storedValue;
        EXPECT_EQ(t.GetIterations(), used) << storedValue;
    }
}

TEST_F(IkTemplates, NamesComeFromTheMeshAsText)
{
    eDynamicMesh mesh;
    mesh.m_nodes.SetSize(3);
    mesh.m_nodes[1].m_name.SetText("hip");
    mesh.m_nodes[2].m_name.SetText("knee");
    mesh.m_ikJoints.SetSize(1);
    mesh.m_ikJoints[0].m_name.SetText("knee limits");
    mesh.m_ikControls.SetSize(1);
    // A name that would be a format: copied as it stands.
    mesh.m_ikControls[0].m_name.SetText("leg %s%n");
    mesh.m_ikControls[0].m_chainNodes.SetSize(2);
    mesh.m_ikControls[0].m_chainNodes[0] = 1;
    mesh.m_ikControls[0].m_chainNodes[1] = 2;
    mesh.m_ikControls[0].m_chainJoints.SetSize(2);
    mesh.m_ikControls[0].m_chainJoints[0] = -1;
    mesh.m_ikControls[0].m_chainJoints[1] = 0;

    eDynamicModelIkTemplate t;
    t.RefreshPropertyNames(&mesh, 0);
    char name[64] = {};
    t.GetName(name);
    EXPECT_STREQ(name, "leg %s%n");
    ASSERT_EQ(t.m_jointNames.GetSize(), 2);
    EXPECT_STREQ(t.m_jointNames[0].Get(), "hip");
    EXPECT_STREQ(t.m_jointNames[1].Get(), "knee");
    ASSERT_EQ(t.m_jointLimitNames.GetSize(), 2);
    EXPECT_STREQ(t.m_jointLimitNames[0].Get(), "<none>");
    EXPECT_STREQ(t.m_jointLimitNames[1].Get(), "knee limits");
}

TEST_F(IkTemplates, WeightsSampleTheCurvesAlongTheChain)
{
    float position[3] = {-1.0f, -1.0f, -1.0f};
    float orientation[3] = {-1.0f, -1.0f, -1.0f};
    eDynamicModelIkTemplate t;
    // No curves: full weight.
    t.FillWeightArrays(position, orientation, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(position[i], 1.0f) << i;
        EXPECT_EQ(orientation[i], 1.0f) << i;
    }
    // A rising line from 0.2 to 0.6 samples t = 0, 0.5 and 1; one beyond
    // 0..1 is clamped.
    t.m_positionWeightCurve = MakeCurve({0.0f, 1.0f}, {0.2f, 0.6f});
    t.m_orientationWeightCurve = MakeCurve({0.0f, 1.0f}, {-1.0f, 3.0f});
    t.FillWeightArrays(position, orientation, 3);
    EXPECT_FLOAT_EQ(position[0], 0.2f);
    EXPECT_FLOAT_EQ(position[1], 0.4f);
    EXPECT_FLOAT_EQ(position[2], 0.6f);
    EXPECT_EQ(orientation[0], 0.0f);
    EXPECT_FLOAT_EQ(orientation[1], 1.0f);
    EXPECT_EQ(orientation[2], 1.0f);
    // A single node samples t = 0.
    t.FillWeightArrays(position, orientation, 1);
    EXPECT_FLOAT_EQ(position[0], 0.2f);
    EXPECT_EQ(orientation[0], 0.0f);
}
} // namespace eDynamicModelIkTemplateTest
