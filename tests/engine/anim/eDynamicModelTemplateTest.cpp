// Dynamic-model templates: the template block over its versions, damaged
// blocks, fitting the template to its mesh, the node-controller list of a
// mesh with IK, look-at, collider and vehicle-support nodes, and copies.
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "tests/engine/anim/AnimationFixture.h"
#include "tests/engine/anim/DynamicModelTemplateFiles.h"
#include "tools/objectfile/ControllerFiles.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace eDynamicModelTemplateTest
{
using namespace ModelFiles;
using namespace DynamicModelTemplateFiles;

// Owns the templates the tests create and offers builders for the mesh, its colliders and the
// stored block. The usual order in a test is MakeMesh first, so that the block's mesh reference
// finds a registered object, then NewTemplate, then ReadTemplate or SetMesh followed by Reset.
class ModelTemplates : public AnimationFixture
{
protected:
    ~ModelTemplates() override
    {
        // A derived destructor runs before those of its bases, so the templates are deleted while
        // the fixture's game and the pool they were allocated from still exist.
        for (eDynamicModelTemplate* t : m_templates)
            delete t;
    }

    // Registers the template for deletion at the end of the test, so a test that deletes one
    // itself must first take it out of m_templates. The check is an EXPECT because a function that
    // returns a value cannot use ASSERT.
    eDynamicModelTemplate* NewTemplate()
    {
        auto* t = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&game.pool, nullptr));
        EXPECT_NE(t, nullptr);
        m_templates.push_back(t);
        return t;
    }

    // A skeletal mesh registered under (kMeshHigh, low) with nodes named
    // "n<i>" in a chain, node order given, look-ats on the given nodes and
    // IK controls of the given chains.
    eDynamicMesh* MakeMesh(uint32_t low, int nodes, const std::vector<int>& order = {},
                           const std::vector<int>& lookAtNodes = {},
                           const std::vector<std::vector<int>>& ikChains = {})
    {
        // The GUID is what a block's mesh reference resolves through, so low must match the number
        // given to MeshReference, and two meshes in one test need different values.
        auto* mesh = Make<eDynamicMesh>(cGUID(kMeshHigh, low));
        EXPECT_NE(mesh, nullptr);
        if (!mesh)
            return nullptr;
        mesh->m_nodes.SetSize(nodes);
        for (int i = 0; i < nodes; ++i)
        {
            // Each node hangs under the one before it, and node 0 gets parent -1, which makes it
            // the root.
            mesh->m_nodes[i].m_parent = i - 1;
            char name[16];
            std::snprintf(name, sizeof name, "n%d", i);
            mesh->m_nodes[i].m_name.SetText(name);
        }
        mesh->m_nodeOrder.SetSize(nodes);
        // The array maps a position to a node, not a node to a position. With {0, 4, 1}, node 4
        // sits at position 1. A given order must have at least as many entries as there are nodes,
        // because it is indexed without a check.
        for (int i = 0; i < nodes; ++i)
            mesh->m_nodeOrder[i] = order.empty() ? i : order[static_cast<size_t>(i)];
        mesh->m_lookAts.SetSize(static_cast<int>(lookAtNodes.size()));
        for (int i = 0; i < mesh->m_lookAts.GetSize(); ++i)
        {
            // The name counts look-ats, not nodes: a single look-at on node 2 is called "look0".
            // Tests rely on this to see which mesh entry a template was matched with.
            mesh->m_lookAts[i].m_node = lookAtNodes[static_cast<size_t>(i)];
            mesh->m_lookAts[i].m_name.SetText(("look" + std::to_string(i)).c_str());
        }
        // Each inner vector becomes one IK control, with its nodes in the order given. That order
        // matters because the node-controller entries number the chain's nodes by it.
        mesh->m_ikControls.SetSize(static_cast<int>(ikChains.size()));
        for (int k = 0; k < mesh->m_ikControls.GetSize(); ++k)
        {
            const std::vector<int>& chain = ikChains[static_cast<size_t>(k)];
            cArray<int32_t>& nodesOfChain = mesh->m_ikControls[k].m_chainNodes;
            nodesOfChain.SetSize(static_cast<int>(chain.size()));
            for (size_t l = 0; l < chain.size(); ++l)
                nodesOfChain[static_cast<int>(l)] = chain[l];
        }
        return mesh;
    }

    // Appends a box, so its index among the colliders is the number of those added before it.
    // AddConstrained names its parts by these indices, which means the boxes have to be added
    // first and in a known order.
    eBoxShape* AddBox(eDynamicMesh* mesh, const char* name, int node, int meshState)
    {
        auto* box = static_cast<eBoxShape*>(eBoxShape::New(&game.pool, mesh));
        box->m_name.SetText(name);
        box->m_nodeIndex = node;
        box->m_meshState = meshState;
        mesh->m_colliders.InsertAt(mesh->m_colliders.GetSize(), box);
        return box;
    }

    // Adds a collider that sits on no node of its own (node index -1) and joins other shapes by
    // index. The parts may repeat, which the limit test uses to make a long list from two boxes.
    void AddConstrained(eDynamicMesh* mesh, const char* name, int meshState, const std::vector<int>& parts)
    {
        auto* shape = static_cast<eConstrainedShape*>(eConstrainedShape::New(&game.pool, mesh));
        shape->m_name.SetText(name);
        shape->m_nodeIndex = -1;
        shape->m_meshState = meshState;
        shape->m_meshShapeIndices.SetSize(static_cast<int>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i)
            shape->m_meshShapeIndices[static_cast<int>(i)] = parts[i];
        mesh->m_colliders.InsertAt(mesh->m_colliders.GetSize(), shape);
    }

    // Reads the template block into t; the marker must follow it.
    bool ReadTemplate(eDynamicModelTemplate* t, const DynamicModelTemplate& file)
    {
        // Starts as false so that a read which never reports back counts as a failure.
        bool ok = false;
        ReadBlock(t, [&](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, file); }, &ok);
        return ok;
    }

    std::vector<eDynamicModelTemplate*> m_templates;
};

// What a template holds, to see that a refused block changed nothing.
struct Snapshot
{
    // The name is copied into a string, because a pointer to the template's own text would follow
    // any later change and make the comparison pass for nothing.
    std::string name;
    unsigned flags = 0;
    uint32_t mesh = 0;
    int skins = 0;
    float values[3] = {};
    int layers = 0;
    bool noDecals = false;
    bool extraCull = false;
    bool updateAmbient = false;
    float maxImpulse = 0;
    int blendNodeConfigs = 0;
    // Holds the addresses of the look-at, IK and physics-controller templates in list order.
    // Comparing addresses rather than contents catches a template that was deleted and replaced by
    // an equal one.
    std::vector<const void*> lists;
    const void* main = nullptr;
    int nodeControllers = 0;

    explicit Snapshot(const eDynamicModelTemplate& t)
        : name(t.GetNameRecord().Get()), flags(t.GetFlags()), mesh(t.GetMesh().GetValue()),
          skins(t.m_skins.GetSize()), values{t.m_fOldValueA, t.m_fStoredValue, t.m_fOldValueB},
          layers(t.m_extraAnimationLayers), noDecals(t.m_bNoDecals), extraCull(t.m_bExtraCullFlag),
          updateAmbient(t.m_bUpdateAmbient), maxImpulse(t.m_maxContactImpulse),
          blendNodeConfigs(t.m_blendNodeConfigs.GetSize()), main(t.GetMainControllerTemplate()),
          nodeControllers(t.GetNodeControllers().GetSize())
    {
        for (int i = 0; i < t.GetLookAtTemplates().GetSize(); ++i)
            lists.push_back(t.GetLookAtTemplates()[i]);
        // The null entries separate the three lists, so a pointer that moved from the end of one
        // list to the start of the next changes the vector even though the sequence of pointers is
        // the same.
        lists.push_back(nullptr);
        for (int i = 0; i < t.GetIkTemplates().GetSize(); ++i)
            lists.push_back(t.GetIkTemplates()[i]);
        lists.push_back(nullptr);
        for (int i = 0; i < t.GetPhysicsControllerTemplates().GetSize(); ++i)
            lists.push_back(t.GetPhysicsControllerTemplates()[i]);
    }
    // The floats are compared exactly, since an untouched value keeps its bits. Node controllers
    // and skins are compared by count alone, so a change inside an entry of those lists would not
    // show here.
    bool operator==(const Snapshot& o) const
    {
        return name == o.name && flags == o.flags && mesh == o.mesh && skins == o.skins &&
               std::equal(values, values + 3, o.values) && layers == o.layers && noDecals == o.noDecals &&
               extraCull == o.extraCull && updateAmbient == o.updateAmbient && maxImpulse == o.maxImpulse &&
               blendNodeConfigs == o.blendNodeConfigs && lists == o.lists && main == o.main &&
               nodeControllers == o.nodeControllers;
    }
};

TEST_F(ModelTemplates, EachVersionReadsTheFieldsItStores)
{
    // One look-at on node 2 and one IK chain over nodes 1 to 3. The counts expected at the end of
    // the loop follow from this mesh.
    MakeMesh(1, 4, {}, {2}, {{1, 2, 3}});
    // The blend-node configuration has to exist before the block is read, or the reference checked
    // from version 34 on would have nothing to resolve to.
    Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
    // Runs one version past each end of the accepted range, 20 to 37, so both limits are tested
    // from both sides.
    for (uint32_t version = 19; version <= 38; ++version)
    {
        DynamicModelTemplate file = RichTemplate(version);
        eDynamicModelTemplate* t = NewTemplate();
        const bool ok = ReadTemplate(t, file);
        const std::string at = "version " + std::to_string(version);
        if (version < 20 || version > 37)
        {
            EXPECT_FALSE(ok) << at;
            EXPECT_EQ(t->GetMesh().Get(), nullptr) << at;
            // Reset makes a main template where none is stored, as the next test shows, so a null
            // one proves that a refused block stops before Reset.
            EXPECT_EQ(t->GetMainControllerTemplate(), nullptr) << at << ": no Reset";
            continue;
        }
        ASSERT_TRUE(ok) << at;
        EXPECT_STREQ(t->GetNameRecord().Get(), "soldier") << at;
        EXPECT_NE(t->GetDynamicMesh(), nullptr) << at;
        EXPECT_EQ(t->m_skins.GetSize(), 2) << at;
        // Up to version 26 the two old values come from the block (11 and 33). From version 27 on
        // they keep 1000 and 3, while the middle value is read in every version.
        EXPECT_EQ(t->m_fOldValueA, version <= 26 ? 11.0f : 1000.0f) << at;
        EXPECT_EQ(t->m_fStoredValue, 22.0f) << at;
        EXPECT_EQ(t->m_fOldValueB, version <= 26 ? 33.0f : 3.0f) << at;
        EXPECT_EQ(t->m_extraAnimationLayers, 2) << at;
        EXPECT_EQ(t->m_bNoDecals, version >= 23) << at;
        // The flag runs opposite to the one above: a version before 24 does not store it and
        // leaves it true, and the rich block then turns it off. A version 23 file therefore gives
        // true for both.
        EXPECT_EQ(t->m_bExtraCullFlag, version < 24) << at;
        // -1 is what remains when the block has no impulse limit. The model's tests show that a
        // negative value puts no limit on its bodies, whereas 0 does.
        EXPECT_EQ(t->m_maxContactImpulse, version >= 25 ? 40.0f : -1.0f) << at;
        EXPECT_EQ(t->m_blendNodeConfigs.GetSize(), version >= 34 ? 1 : 0) << at;
        if (version >= 34)
        {
            EXPECT_NE(t->m_blendNodeConfigs[0].Get(), nullptr) << at;
        }
        EXPECT_EQ(t->m_bUpdateAmbient, version >= 36) << at;
        // Fitted to the mesh: one look-at (read, named), one IK template.
        ASSERT_EQ(t->GetLookAtTemplates().GetSize(), 1) << at;
        ASSERT_NE(t->GetLookAtTemplates()[0], nullptr) << at;
        EXPECT_EQ(t->GetLookAtTemplates()[0]->m_maxSpeeds.x, 90.0f) << at;
        EXPECT_STREQ(t->GetLookAtTemplates()[0]->m_name.Get(), "look0") << at;
        EXPECT_EQ(t->GetIkTemplates().GetSize(), 1) << at;
        ASSERT_EQ(t->GetPhysicsControllerTemplates().GetSize(), 1) << at;
        EXPECT_TRUE(t->GetPhysicsControllerTemplates()[0]->IsA(eKeyframedControllerTemplate::Type())) << at;
        ASSERT_NE(t->GetMainControllerTemplate(), nullptr) << at;
        EXPECT_EQ(t->GetMainControllerTemplate()->m_collisionMask, 0x55u) << at;
        // One entry for the look-at on node 2 and three for the chain over nodes 1, 2 and 3. The
        // keyframed controller template adds none.
        EXPECT_EQ(t->GetNodeControllers().GetSize(), 4) << at;
    }
}

TEST_F(ModelTemplates, AnOldFileKeepsTheDefaultsAndResetMakesWhatItLacks)
{
    // Two IK controls, so that creating one template per control can be told from creating a
    // single one.
    MakeMesh(1, 5, {}, {}, {{1, 2}, {3, 4}});
    DynamicModelTemplate file;
    // Version 22 lies below all the thresholds of the previous test (23, 24, 25, 34 and 36), so
    // the fields checked below can hold nothing but their defaults.
    file.version = 22;
    file.base.name = "old";
    file.mesh = MeshReference(1);
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(t, file));
    EXPECT_FALSE(t->m_bNoDecals);
    EXPECT_TRUE(t->m_bExtraCullFlag);
    EXPECT_EQ(t->m_maxContactImpulse, -1.0f);
    EXPECT_FALSE(t->m_bUpdateAmbient);
    EXPECT_EQ(t->m_blendNodeConfigs.GetSize(), 0);
    // No IK templates are stored: Reset makes one per IK control.
    ASSERT_EQ(t->GetIkTemplates().GetSize(), 2);
    EXPECT_NE(t->GetIkTemplates()[0], nullptr);
    EXPECT_NE(t->GetIkTemplates()[1], nullptr);
    // The owner shows that the created template belongs to this one and not to the mesh whose
    // control it was made for.
    EXPECT_EQ(t->GetIkTemplates()[0]->GetOwner(), t);
    // No main template is stored: Reset makes a keyframed one.
    ASSERT_NE(t->GetMainControllerTemplate(), nullptr);
    // IsExactlyA also rejects a derived type, which IsA would let through.
    EXPECT_TRUE(t->GetMainControllerTemplate()->IsExactlyA(eKeyframedControllerTemplate::Type()));
    EXPECT_EQ(t->GetMainControllerTemplate()->GetOwner(), t);
    EXPECT_EQ(t->GetInstanceType(), eDynamicModel::Type());
}

TEST_F(ModelTemplates, LookAtTemplatesAreFittedToTheMeshsLookAts)
{
    MakeMesh(1, 4, {}, {1, 2, 3});
    // Five stored templates are more than the mesh's three look-ats, and one is fewer, so one
    // round cuts the list and the other extends it.
    for (int stored : {5, 1})
    {
        DynamicModelTemplate file;
        file.mesh = MeshReference(1);
        for (int i = 0; i < stored; ++i)
        {
            LookAtTemplate look;
            // The speed marks where a template stood in the file: 10, 20, 30 and so on. It shows
            // that the first three are kept in order when the list of five is cut.
            look.maxSpeeds = {static_cast<float>(10 * (i + 1)), 0, 0};
            file.lookAtTemplates.push_back(LookAtTemplateObject(look));
        }
        eDynamicModelTemplate* t = NewTemplate();
        ASSERT_TRUE(ReadTemplate(t, file)) << stored;
        const auto& looks = t->GetLookAtTemplates();
        ASSERT_EQ(looks.GetSize(), 3) << stored;
        for (int i = 0; i < 3; ++i)
        {
            if (i >= stored)
            {
                // A slot without a stored template stays null. This differs from the IK list,
                // where Reset fills the gaps, so code that walks the look-ats has to expect null
                // entries.
                EXPECT_EQ(looks[i], nullptr) << stored << " stored, slot " << i;
                continue;
            }
            ASSERT_NE(looks[i], nullptr) << stored;
            EXPECT_EQ(looks[i]->m_maxSpeeds.x, 10.0f * static_cast<float>(i + 1)) << stored;
            // The name comes from the mesh entry at the same index, which is how a template and
            // its look-at are tied together.
            EXPECT_EQ(looks[i]->m_name, t->GetDynamicMesh()->m_lookAts[i].m_name) << stored;
            char name[cName::kFieldSize];
            looks[i]->GetName(name);
            EXPECT_EQ(std::string(name), "look" + std::to_string(i)) << stored;
        }
    }
}

TEST_F(ModelTemplates, ResetWithoutAUsableMesh)
{
    eDynamicMesh* mesh = MakeMesh(1, 4, {}, {1}, {{1, 2}});
    eDynamicModelTemplate* t = NewTemplate();
    t->SetMesh(mesh);
    t->Reset(&game.pool, false);
    // One entry for the look-at on node 1 and two for the chain over nodes 1 and 2. This is the
    // number that has to survive the resets below.
    ASSERT_EQ(t->GetNodeControllers().GetSize(), 3);
    // Kept as an address, because a later Reset must reuse the existing main template and not
    // create another.
    const ePhysicsControllerTemplate* main = t->GetMainControllerTemplate();
    ASSERT_NE(main, nullptr);

    // A mesh whose load failed: nothing after the main template changes.
    mesh->SetFlags(mesh->GetFlags() | cObject::kFlagLoadFailed);
    // Emptying the mesh's look-ats makes the check meaningful: a Reset that still consulted the
    // failed mesh would shrink the template's list from one to zero.
    mesh->m_lookAts.SetSize(0);
    t->Reset(&game.pool, false);
    EXPECT_EQ(t->GetLookAtTemplates().GetSize(), 1);
    EXPECT_EQ(t->GetIkTemplates().GetSize(), 1);
    EXPECT_EQ(t->GetNodeControllers().GetSize(), 3);
    EXPECT_EQ(t->GetMainControllerTemplate(), main);

    // No mesh, or one that is not skeletal: the look-at and IK lists are
    // emptied, the node-controller list stays.
    auto* plain = Make<eMesh>(cGUID(kMeshHigh, 2));
    // The cast gives both elements the type eMesh*. With a bare nullptr the list would have no
    // single element type and the loop would not compile.
    for (eMesh* other : {static_cast<eMesh*>(nullptr), plain})
    {
        // Every round first goes back to a usable mesh with one look-at. Without that the second
        // round would start with lists the first had already emptied and would prove nothing.
        t->SetMesh(mesh);
        mesh->SetFlags(mesh->GetFlags() & ~cObject::kFlagLoadFailed);
        mesh->m_lookAts.SetSize(1);
        t->Reset(&game.pool, false);
        ASSERT_EQ(t->GetLookAtTemplates().GetSize(), 1);
        t->SetMesh(other);
        t->Reset(&game.pool, false);
        EXPECT_EQ(t->GetLookAtTemplates().GetSize(), 0);
        EXPECT_EQ(t->GetIkTemplates().GetSize(), 0);
        EXPECT_EQ(t->GetNodeControllers().GetSize(), 3);
    }
}

TEST_F(ModelTemplates, IkTemplatesFindTheirInternalTargetNodeByName)
{
    eDynamicMesh* mesh = MakeMesh(1, 4, {}, {}, {{1, 2}, {2, 3}, {1}});
    eDynamicModelTemplate* t = NewTemplate();
    t->SetMesh(mesh);
    // The first Reset creates the three IK templates from the mesh's controls, since there is
    // nothing to put a name on before it has run.
    t->Reset(&game.pool, false);
    ASSERT_EQ(t->GetIkTemplates().GetSize(), 3);
    t->GetIkTemplates()[0]->m_internalTargetNodeName.SetText("n3");
    t->GetIkTemplates()[1]->m_internalTargetNodeName.SetText("nowhere");
    // The second Reset keeps those templates and looks up their names among the mesh's nodes: "n3"
    // gives node 3, while an unknown name, or none set, gives -1.
    t->Reset(&game.pool, false);
    EXPECT_EQ(t->GetIkTemplates()[0]->m_internalTargetNode, 3);
    EXPECT_EQ(t->GetIkTemplates()[1]->m_internalTargetNode, -1);
    EXPECT_EQ(t->GetIkTemplates()[2]->m_internalTargetNode, -1);
}

// The mesh of the node-controller list: ten nodes composed in the order
// 0, 4, 1, 2, 3, 9, 5, 6, 7, 8; an IK chain over nodes 1-3; a look-at on
// node 4; four boxes "part" on nodes 2, 5, 6, 7 that two constrained
// colliders "rag" join (one in every state over parts 0-2, one in state 0
// over parts 1-3); a box "plain" only in state 3 on node 8; a box "chassis"
// on node 1; and node 9, a wheel.
TEST_F(ModelTemplates, NodeControllersOfEveryKindSortedByNodeOrder)
{
    // Node numbers and order positions differ on purpose. Position 1 holds node 4, positions 2 to
    // 4 hold nodes 1 to 3, position 5 holds node 9, and positions 6 to 9 hold nodes 5 to 8. An
    // entry that carried the node number by mistake would be noticed.
    eDynamicMesh* mesh = MakeMesh(1, 10, {0, 4, 1, 2, 3, 9, 5, 6, 7, 8}, {4}, {{1, 2, 3}});
    // The four parts take collider indices 0 to 3, which the constrained colliders below refer to.
    // Adding another collider before them would shift those references.
    AddBox(mesh, "part", 2, -1);
    AddBox(mesh, "part", 5, -1);
    AddBox(mesh, "part", 6, -1);
    AddBox(mesh, "part", 7, -1);
    AddConstrained(mesh, "rag", -1, {0, 1, 2});
    AddConstrained(mesh, "rag", 0, {1, 2, 3});
    AddBox(mesh, "plain", 8, 3);
    AddBox(mesh, "chassis", 1, -1);

    eDynamicModelTemplate* t = NewTemplate();
    t->SetMesh(mesh);
    // The ragdoll gets one configuration per collider name. A single configuration "rag" matches
    // both constrained colliders of that name, which is why the expected list has two groups of
    // three for it.
    auto* ragdoll = static_cast<eSimulatedControllerTemplate*>(eSimulatedControllerTemplate::New(&game.pool, t));
    for (const char* name : {"rag", "plain"})
    {
        auto* config = static_cast<eSimulatedControllerConfig*>(eSimulatedControllerConfig::New(&game.pool, ragdoll));
        config->m_name.SetText(name);
        ragdoll->m_configs.InsertAt(ragdoll->m_configs.GetSize(), config);
    }
    auto* vehicle =
        static_cast<eGroundVehicleControllerTemplate*>(eGroundVehicleControllerTemplate::New(&game.pool, t));
    auto* body =
        static_cast<eGroundVehicleControllerConfig*>(eGroundVehicleControllerConfig::New(&game.pool, vehicle));
    body->m_name.SetText("chassis");
    // A spinning wheel on node 9, a powered support that moves no node, and
    // a steered one whose node does not exist.
    const std::vector<std::tuple<uint32_t, const char*>> supports = {{0x8, "n9"}, {0x1, "n9"}, {0x10, "nowhere"}};
    // Three supports yield one entry. The wheel on "n9" is listed, the powered one adds nothing
    // although its node exists, and the steered one adds nothing because its name matches no node.
    for (const auto& [flags, node] : supports)
    {
        auto* s = static_cast<eGroundVehicleSupportConfig*>(eGroundVehicleSupportConfig::New(&game.pool, body));
        s->m_flags = flags;
        s->m_wheelNodeName.SetText(node);
        body->m_supports.InsertAt(body->m_supports.GetSize(), s);
    }
    vehicle->m_configs.InsertAt(0, body);
    auto& controllers = t->GetPhysicsControllerTemplates();
    controllers.InsertAt(0, ragdoll);
    // The null slot in the middle checks that entries carry the index in this list, not a running
    // count of usable templates: the vehicle's entries must say 2.
    controllers.InsertAt(1, nullptr);
    controllers.InsertAt(2, vehicle);
    // Reset derives the node-controller list from the mesh and these templates, so it has to come
    // after all of them are in place.
    t->Reset(&game.pool, false);

    using Entry = std::tuple<int, int, int, int, int, int>; // position, controller, state, sub, part, type
    // Twelve entries: one look-at, three chain nodes, three parts for each "rag" collider, one
    // vehicle body and one wheel. The sub index counts along the IK chain, and the part index
    // along a constrained collider's parts. The box "plain" adds none.
    std::vector<Entry> expected = {
        {1, 0, -1, 0, 0, 1},                                          // look-at on node 4
        {2, 0, -1, 0, 0, 2},  {3, 0, -1, 1, 0, 2}, {4, 0, -1, 2, 0, 2}, // the IK chain
        {3, 0, -1, 0, 0, 3},  {6, 0, -1, 0, 1, 3}, {7, 0, -1, 0, 2, 3}, // "rag" in every state
        {6, 0, 0, 0, 0, 3},   {7, 0, 0, 0, 1, 3},  {8, 0, 0, 0, 2, 3},  // "rag" in state 0
        {2, 2, -1, 0, 0, 3},                                          // the vehicle's body
        {5, 2, -1, 0, 0, 4},                                          // its wheel
    };
    const cArray<eNodeControllerInfo>& list = t->GetNodeControllers();
    ASSERT_EQ(list.GetSize(), static_cast<int>(expected.size()));
    std::vector<Entry> got;
    for (int i = 0; i < list.GetSize(); ++i)
    {
        const eNodeControllerInfo& e = list[i];
        // The order is checked on the list as the template built it, before the sort below would
        // hide a mistake.
        if (i > 0)
        {
            EXPECT_LE(list[i - 1].m_nodeOrderPos, e.m_nodeOrderPos) << "ascending at " << i;
        }
        got.emplace_back(e.m_nodeOrderPos, e.m_controllerIndex, e.m_meshState, e.m_subIndex, e.m_partIndex,
                         e.m_controllerType);
    }
    // Several entries share a position, for example a chain node and a ragdoll part at 3, and
    // their order among themselves is not part of the rule. Sorting both sides compares the
    // contents alone.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(ModelTemplates, NodeControllerLimits)
{
    // Look-ats on nodes past the node-order table add nothing.
    eDynamicMesh* mesh = MakeMesh(1, 130, {}, {3, 125, 126, 129, -1});
    eDynamicModelTemplate* t = NewTemplate();
    t->SetMesh(mesh);
    t->Reset(&game.pool, false);
    // With the nodes in their natural order, position equals node number. 125 is the last position
    // taken, 126 is the first one left out, and -1 names no node.
    ASSERT_EQ(t->GetNodeControllers().GetSize(), 2);
    EXPECT_EQ(t->GetNodeControllers()[0].m_nodeOrderPos, 3);
    EXPECT_EQ(t->GetNodeControllers()[1].m_nodeOrderPos, 125);

    // A list of more than 1024 entries keeps the first 1024.
    eDynamicMesh* big = MakeMesh(2, 3);
    AddBox(big, "part", 1, -1);
    AddBox(big, "part", 2, -1);
    // The parts alternate between colliders 0 and 1, giving 1100 entries from two boxes. The mesh
    // has no look-ats or IK chains, so the whole list comes from this one collider.
    std::vector<int> parts(1100);
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i] = static_cast<int>(i % 2);
    AddConstrained(big, "rag", -1, parts);
    auto* ragdoll = static_cast<eSimulatedControllerTemplate*>(eSimulatedControllerTemplate::New(&game.pool, t));
    auto* config = static_cast<eSimulatedControllerConfig*>(eSimulatedControllerConfig::New(&game.pool, ragdoll));
    config->m_name.SetText("rag");
    ragdoll->m_configs.InsertAt(0, config);
    t->GetPhysicsControllerTemplates().InsertAt(0, ragdoll);
    t->SetMesh(big);
    t->Reset(&game.pool, false);
    const cArray<eNodeControllerInfo>& list = t->GetNodeControllers();
    ASSERT_EQ(list.GetSize(), eDynamicModelTemplate::kMaxNodeControllers);
    // The list is sorted by node position, which puts the even parts on node 1 before the odd ones
    // on node 2. The highest part index must therefore be searched for.
    int highest = 0;
    for (int i = 0; i < list.GetSize(); ++i)
        highest = std::max(highest, list[i].m_partIndex);
    // Parts are numbered from 0, so keeping the first 1024 leaves 1023 as the highest. A larger
    // number would mean that later parts had displaced earlier ones.
    EXPECT_EQ(highest, 1023);
}

TEST_F(ModelTemplates, DamagedBlocksFailAndLeaveTheTemplateAsItWas)
{
    MakeMesh(1, 4, {}, {2}, {{1, 2, 3}});
    Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
    // Each case starts from a valid block and spoils one thing, so a refusal can be traced to that
    // one thing. The text names the case when a check fails.
    std::vector<std::pair<std::string, DynamicModelTemplate>> cases;
    for (uint32_t version : {0u, 1u, 19u, 38u, 0xFFFFFFFFu})
    {
        DynamicModelTemplate f = RichTemplate(37);
        f.version = version;
        cases.emplace_back("version " + std::to_string(version), f);
    }
    for (uint32_t version : {1u, 4u})
    {
        DynamicModelTemplate f = RichTemplate(30);
        f.base.version = version;
        cases.emplace_back("geom-template block version " + std::to_string(version), f);
    }
    {
        DynamicModelTemplate f = RichTemplate(30);
        f.base.geomTemplateVersion = 2;
        cases.emplace_back("stored-object block version 2", f);
    }
    {
        DynamicModelTemplate f = RichTemplate(37);
        // The count is far larger than the entries that follow it, so the reader has to measure it
        // against the bytes left in the block.
        f.skinCount = 0x10000000;
        cases.emplace_back("skin count past the bytes", f);
    }
    {
        DynamicModelTemplate f = RichTemplate(37);
        f.blendNodeConfigCount = 1000;
        cases.emplace_back("configuration count past the bytes", f);
    }
    {
        DynamicModelTemplate f = RichTemplate(28);
        f.oldNames = {"a", "b"};
        // The stored object has the right type, but its content is one meaningless word. The
        // failure comes in the middle of the block, after earlier fields have been read, which is
        // where a template changed too early would show.
        f.lookAtTemplates.push_back({kLookAtTemplateTypeId, [](ObjectFileWriter& w) { w.U32(0x7FFFFFFF); }});
        cases.emplace_back("look-at list that breaks", f);
    }
    {
        // A model keeps its current controller's index in 8 signed bits.
        DynamicModelTemplate f = RichTemplate(37);
        f.physicsControllerTemplates.assign(128, Stored{});
        cases.emplace_back("128 physics-controller templates", f);
    }

    for (const auto& [what, file] : cases)
    {
        eDynamicModelTemplate* t = NewTemplate();
        // The template is first filled from a good block, because an empty one could not show that
        // a failed read had lost or replaced something.
        ASSERT_TRUE(ReadTemplate(t, RichTemplate(37))) << what;
        const Snapshot before(*t);
        EXPECT_FALSE(ReadTemplate(t, file)) << what;
        EXPECT_TRUE(Snapshot(*t) == before) << what;
    }

    // 127 templates are still taken.
    DynamicModelTemplate most = RichTemplate(37);
    // One below the refused 128, so the two cases together fix the limit exactly.
    most.physicsControllerTemplates.assign(127, Stored{});
    EXPECT_TRUE(ReadTemplate(NewTemplate(), most));
}

TEST_F(ModelTemplates, ABlockCutAtEveryByteIsRefused)
{
    MakeMesh(1, 4, {}, {2}, {{1, 2, 3}});
    Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
    ObjectFileWriter w;
    // Rounds up to a multiple of four, the place where the block will begin: 5 becomes 8, and 8
    // stays 8. It has to be taken before the block is written.
    const size_t blockStart = (w.Size() + 3) / 4 * 4;
    DynamicModelTemplateBlock(w, RichTemplate(37));
    // The block's content begins after 12 bytes of header and ends 4 bytes before the end of the
    // data. total is the length between the two, the range in which the cuts are made.
    const size_t start = blockStart + 12;
    const size_t total = w.Size() - 4 - start;
    const std::vector<uint8_t> whole = w.Bytes();
    // Writes the most significant byte first: 0x01020304 is stored as 01 02 03 04.
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    for (size_t cut = 0; cut < total; ++cut)
    {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start + cut));
        // Fills up to a multiple of four with zeros. A cut after 5 content bytes gives 8, three of
        // them zero.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        // The header's second word holds the position where the content ends. It is set to the
        // shortened length, so the block is well formed and simply too short, not a block that
        // runs past the file.
        put32(bytes, blockStart + 4, static_cast<uint32_t>(bytes.size()));
        // Twelve zero bytes make three words: the one that closes the block, the marker written
        // into the second, and one spare word behind it.
        bytes.resize(bytes.size() + 12, 0);
        put32(bytes, bytes.size() - 8, AnimationTest::kMarker);

        eDynamicModelTemplate* t = NewTemplate();
        // The earlier content is of version 30 and the cut block of version 37, so the two differ
        // in stored fields and a partial takeover can be seen.
        ASSERT_TRUE(ReadTemplate(t, RichTemplate(30)));
        const Snapshot before(*t);
        auto file = Open(bytes);
        const bool ok = t->Read(*file, &game.pool);
        // The block's zero padding may complete the last byte.
        if (ok && (cut + 3) / 4 * 4 >= total)
            continue;
        EXPECT_FALSE(ok) << "read " << cut << " of " << total << " bytes";
        EXPECT_TRUE(Snapshot(*t) == before) << cut;
        // A failed read must still leave the file behind the block, so that whatever is stored
        // next can be read.
        EXPECT_EQ(ReadMarker(*file), AnimationTest::kMarker) << cut;
    }
}

TEST_F(ModelTemplates, ACopyOwnsCopiesOfWhatTheSourceOwns)
{
    MakeMesh(1, 4, {}, {2}, {{1, 2, 3}});
    Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
    eDynamicModelTemplate* source = NewTemplate();
    ASSERT_TRUE(ReadTemplate(source, RichTemplate(37)));
    // Created without NewTemplate, because this test deletes the copy itself and the fixture must
    // not do so again.
    auto* copy = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&game.pool, nullptr));
    copy->AssignCopy(source);

    // The mesh is shared by reference. The templates checked below are owned, and for these the
    // copy needs objects of its own.
    EXPECT_EQ(copy->GetMesh().Get(), source->GetMesh().Get());
    EXPECT_EQ(copy->m_skins.GetSize(), 2);
    EXPECT_EQ(copy->m_maxContactImpulse, 40.0f);
    EXPECT_EQ(copy->m_blendNodeConfigs.GetSize(), 1);
    ASSERT_NE(copy->GetMainControllerTemplate(), nullptr);
    EXPECT_NE(copy->GetMainControllerTemplate(), source->GetMainControllerTemplate());
    EXPECT_EQ(copy->GetMainControllerTemplate()->GetOwner(), copy);
    EXPECT_EQ(copy->GetMainControllerTemplate()->m_collisionMask, 0x55u);
    ASSERT_EQ(copy->GetLookAtTemplates().GetSize(), 1);
    EXPECT_NE(copy->GetLookAtTemplates()[0], source->GetLookAtTemplates()[0]);
    EXPECT_EQ(copy->GetLookAtTemplates()[0]->m_name, source->GetLookAtTemplates()[0]->m_name);
    ASSERT_EQ(copy->GetPhysicsControllerTemplates().GetSize(), 1);
    EXPECT_NE(copy->GetPhysicsControllerTemplates()[0], source->GetPhysicsControllerTemplates()[0]);
    // The node-controller list comes along with the copy, without a Reset in this test.
    ASSERT_EQ(copy->GetNodeControllers().GetSize(), source->GetNodeControllers().GetSize());
    EXPECT_EQ(copy->GetNodeControllers()[0].m_nodeOrderPos, source->GetNodeControllers()[0].m_nodeOrderPos);

    // Each deletes only its own (the sanitizers watch for a second delete).
    m_templates.erase(std::find(m_templates.begin(), m_templates.end(), source));
    delete source;
    // Read after the source is gone: a copy that still pointed at the source's main template would
    // touch freed memory here.
    EXPECT_EQ(copy->GetMainControllerTemplate()->m_collisionMask, 0x55u);
    delete copy;
}

TEST_F(ModelTemplates, VisitsItsReferencesAndItsTemplates)
{
    MakeMesh(1, 4, {}, {2}, {{1, 2, 3}});
    Make<eAnimationBlendNodeConfig>(cGUID(kConfigHigh, 1));
    eDynamicModelTemplate* t = NewTemplate();
    ASSERT_TRUE(ReadTemplate(t, RichTemplate(37)));
    std::vector<cBase*> seen;
    // The callback captures nothing, so the vector it fills travels through the user pointer. It
    // records the target of each reference and ignores where it comes from.
    t->VisitReferences(0, nullptr, [](cBase*, cBase* to, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(to); },
                       &seen, 0);
    auto has = [&](const cBase* object) { return std::find(seen.begin(), seen.end(), object) != seen.end(); };
    EXPECT_TRUE(has(t));
    EXPECT_TRUE(has(t->GetMesh().Get()));
    EXPECT_TRUE(has(t->m_blendNodeConfigs[0].Get()));
    EXPECT_TRUE(has(t->GetLookAtTemplates()[0]));
    EXPECT_TRUE(has(t->GetIkTemplates()[0]));
    EXPECT_TRUE(has(t->GetPhysicsControllerTemplates()[0]));
    // The main template is not reported, unlike the three other kinds of template. The check fixes
    // this, so adding it to the visit would need a change here too.
    EXPECT_FALSE(has(t->GetMainControllerTemplate()));
}
} // namespace eDynamicModelTemplateTest
