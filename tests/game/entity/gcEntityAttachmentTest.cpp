// Entities hang from nodes of other entities and let go again: refusals,
// the tree of children and models, fades and activity passed down, the
// hand-over to another peer; and the aiming queries on nodes, lobs and
// intercepts.
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"
#include "tests/game/entity/EntityLifeFixture.h"

#include <cmath>

namespace
{
using EntityAttachmentTest = EntityLifeFixture;

mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mBasis::Identity());
}

// A child cannot become its own ancestor, the same parent and node change
// nothing, another node re-attaches.
TEST_F(EntityAttachmentTest, RefusalsAndReattachment)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* a = Logged(t);
    LoggingEntity* b = Logged(t);
    LoggingEntity* c = Logged(t);
    a->AttachToParent(b, 2, mOCS::Identity(), false);
    ASSERT_EQ(a->GetParent(), b);
    EXPECT_EQ(a->GetParentNode(), 2);
    EXPECT_EQ(a->GetModel()->GetParent(), b->GetModel());
    EXPECT_EQ(a->Count(gcStateMessages::kAttached), 1);

    b->AttachToParent(a, -1, mOCS::Identity(), false);
    c->AttachToParent(c, -1, mOCS::Identity(), false);
    EXPECT_EQ(b->GetParent(), nullptr) << "b would be its own ancestor";
    EXPECT_EQ(c->GetParent(), nullptr);
    a->AttachToParent(c, -1, mOCS::Identity(), false);
    b->AttachToParent(c, -1, mOCS::Identity(), false);
    EXPECT_EQ(a->GetParent(), c) << "a moves to c";
    c->AttachToParent(a, -1, mOCS::Identity(), false);
    EXPECT_EQ(c->GetParent(), nullptr) << "c is a's parent";
    EXPECT_EQ(b->GetParent(), c);

    a->messages.clear();
    a->AttachToParent(c, -1, mOCS::Identity(), false);
    EXPECT_TRUE(a->messages.empty()) << "the same parent and node";
    a->AttachToParent(c, 4, At(1, 0, 0), false);
    EXPECT_EQ(a->GetParentNode(), 4);
    EXPECT_EQ(a->Count(gcStateMessages::kDetached), 1);
    EXPECT_EQ(a->Count(gcStateMessages::kAttached), 1);
    EXPECT_EQ(a->GetModel()->GetAttachedSubIndex(), 4);
    EXPECT_EQ(a->GetModel()->GetLocalToParent().position, mVec3(1, 0, 0));

    // A destroyed parent is refused.
    LoggingEntity* gone = Logged(t);
    gone->Destroy(0);
    b->AttachToParent(gone, -1, mOCS::Identity(), false);
    EXPECT_EQ(b->GetParent(), c);
}

// Detach(true) lets the children go and leaves the grandchildren on them;
// a detached entity is back in the active table, keeping its world pose.
TEST_F(EntityAttachmentTest, DetachingWithChildrenKeepsTheGrandchildren)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* root = Logged(t);
    LoggingEntity* child1 = Logged(t);
    LoggingEntity* child2 = Logged(t);
    LoggingEntity* grandchild = Logged(t);
    LoggingEntity* top = Logged(t);
    root->AttachToParent(top, -1, mOCS::Identity(), false);
    child1->AttachToParent(root, -1, mOCS::Identity(), true);
    child2->AttachToParent(root, -1, mOCS::Identity(), false);
    grandchild->AttachToParent(child1, -1, mOCS::Identity(), false);
    top->SetPosition(mVec3(5, 0, 0));
    EXPECT_EQ(root->GetFirstChild(), child1);
    EXPECT_EQ(child1->GetNextSibling(), child2);
    EXPECT_EQ(child2->GetNextSibling(), child1);

    root->Detach(true);
    EXPECT_FALSE(root->IsAttached());
    EXPECT_FALSE(child1->IsAttached());
    EXPECT_FALSE(child2->IsAttached());
    EXPECT_EQ(root->GetFirstChild(), nullptr);
    EXPECT_EQ(top->GetFirstChild(), nullptr);
    EXPECT_EQ(grandchild->GetParent(), child1);
    EXPECT_EQ(child1->GetFirstChild(), grandchild);
    EXPECT_EQ(root->GetParentNode(), -1);
    EXPECT_NE(child1->GetEntityFlags() & gcEntity::kFlagInActiveTable, 0u) << "it moves by itself again";
    EXPECT_TRUE(child1->IsActive()) << "it wanted activation; its parent no longer holds it back";
    EXPECT_EQ(root->GetPosition(), mVec3(5, 0, 0)) << "where its parent held it";
}

// A child attached during its parent's fade-out takes the fade point; a
// destroyed child keeps its own.
TEST_F(EntityAttachmentTest, AChildTakesItsParentsFade)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* parent = Logged(t);
    LoggingEntity* child = Logged(t);
    parent->FadeOut(120, false);
    parent->SetFadeTime(45);
    child->FadeIn(30, false);
    child->AttachToParent(parent, -1, mOCS::Identity(), false);
    EXPECT_EQ(child->GetFadeTime(), 45);
    EXPECT_EQ(child->GetFadeDuration(), 120);
    EXPECT_EQ(child->GetEntityFlags() & (gcEntity::kFlagFadingIn | gcEntity::kFlagFadingOut),
              gcEntity::kFlagFadingOut);
}

// The name form: a node the parent's model knows, the template's node name
// for an empty name, -1 for a name the model does not know.
TEST_F(EntityAttachmentTest, NodeNamesGoThroughTheParentsModel)
{
    gcEntityTemplate* named = SizedTemplate(0, "hand_r");
    LoggingEntity* parent = Logged(named);
    CameraTest::NodeModel& model = parent->UseNodeModel();
    model.AddNode("head", At(0, 0, 2));
    model.AddNode("hand_r", At(1, 0, 1));
    LoggingEntity* hat = Logged(named);
    hat->AttachToParent(parent, cName("head"), mOCS::Identity(), false);
    EXPECT_EQ(hat->GetParentNode(), 1);
    LoggingEntity* sword = Logged(named);
    sword->AttachToParent(parent, cName(), mOCS::Identity(), false);
    EXPECT_EQ(sword->GetParentNode(), 2) << "the template's node name";
    LoggingEntity* lost = Logged(named);
    lost->AttachToParent(parent, cName("tail"), mOCS::Identity(), false);
    EXPECT_EQ(lost->GetParentNode(), -1);
    EXPECT_EQ(lost->GetParent(), parent);
}

// In a network game, a replicated entity without a player attached to a
// parent that another peer controls goes to that peer: its client id and
// the link change, its model stays where it was.
TEST_F(EntityAttachmentTest, AParentOfAnotherPeerTakesTheChild)
{
    gcEntityTemplate* t = SizedTemplate(0);
    LoggingEntity* parent = Logged(t);
    LoggingEntity* child = Logged(t);
    LoggingEntity* grandchild = Logged(t);
    grandchild->AttachToParent(child, -1, mOCS::Identity(), false);
    ASSERT_NE(child->GetEntityFlags() & gcEntity::kFlagNetReplicated, 0u) << "network mode 0 replicates";
    const uint32_t savedFlags = gcNetGame::s_nFlags;
    const int savedClient = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    gcNetGame::s_nClientId = 0;
    // Controlled by client 2.
    parent->SetNetClientId(2, 0);
    child->SetNetClientId(0, 0);

    // Without a game socket nothing happens.
    child->AttachToParent(parent, 3, mOCS::Identity(), true);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetNetClientId(), 0);

    nwSocket socket(nullptr, 0x5EC0);
    nwSocket::s_pSockets[0] = &socket;
    nwNetworkManager::s_hGameSocket = socket.GetHandle();
    child->AttachToParent(parent, 3, mOCS::Identity(), true);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetFirstChild(), child);
    EXPECT_EQ(child->GetNetClientId(), 2);
    EXPECT_EQ(grandchild->GetNetClientId(), 2) << "the children go with it";
    EXPECT_EQ(child->GetModel()->GetParent(), nullptr) << "the other peer attaches the model";
    EXPECT_EQ(child->Count(gcStateMessages::kAttached), 0);
    // Now another peer controls it: a further hand-over is not ours to make.
    LoggingEntity* other = Logged(t);
    other->SetNetClientId(3, 0);
    child->AttachToParent(other, -1, mOCS::Identity(), false);
    EXPECT_EQ(child->GetParent(), parent);

    nwNetworkManager::s_hGameSocket = 0;
    nwSocket::s_pSockets[0] = nullptr;
    gcNetGame::s_nFlags = savedFlags;
    gcNetGame::s_nClientId = savedClient;
}

// Aiming: lobs and intercepts (gravity z = -9.8 from the running map).
TEST_F(EntityAttachmentTest, LobAnglesAndInterceptsFollowTheirGuards)
{
    cDynamicMemPool mapPool("AimingMap", 1024 * 1024, 0);
    gcMap* map = cPoolNew<gcMap>(&mapPool);
    ASSERT_EQ(gcMap::s_pMap, map);
    ASSERT_EQ(map->GetGravity()->z, -9.8f);
    struct Lob
    {
        const char* name;
        mVec3 to;
        float speed;
        bool high;
        bool fixedTime;
        float pitch;
        float speedAfter;
    };
    const Lob lobs[] = {
        {"high arc", mVec3(10, 0, 0), 10.0f, true, false, 50.74f, 10.0f},
        {"low arc", mVec3(10, 0, 0), 10.0f, false, false, 39.26f, 10.0f},
        {"out of reach: the line", mVec3(10, 0, 0), 5.0f, true, false, 0.0f, 5.0f},
        {"out of reach, rising line", mVec3(0, 10, 10), 1.0f, true, false, 45.0f, 1.0f},
        {"fixed time", mVec3(10, 0, 0), 10.0f, false, true, 26.1f, 11.14f},
        {"speed 0", mVec3(10, 0, 0), 0.0f, true, false, 0.0f, 0.0f},
        {"straight above", mVec3(0.0005f, 0, 30), 10.0f, true, true, 0.0f, 10.0f},
    };
    for (const Lob& l : lobs)
    {
        SCOPED_TRACE(l.name);
        float speed = l.speed;
        EXPECT_NEAR(gcEntity::CalcLobAngle(mVec3(0, 0, 0), l.to, speed, 1.0f, l.high, l.fixedTime), l.pitch, 0.01f);
        EXPECT_NEAR(speed, l.speedAfter, 0.01f);
    }
    delete map;
    gcMap::s_pMap = nullptr;

    struct Lead
    {
        const char* name;
        mVec3 targetVelocity;
        float speed;
        float time;
        mVec3 out;
    };
    // Target 10 away along +x.
    const Lead leads[] = {
        {"still", mVec3(0, 0, 0), 5.0f, 2.0f, mVec3(10, 0, 0)},
        {"fleeing faster", mVec3(10, 0, 0), 5.0f, 0.0f, mVec3(10, 0, 0)},
        {"as fast, fleeing", mVec3(5, 0, 0), 5.0f, 0.0f, mVec3(10, 0, 0)},
        {"as fast, coming", mVec3(-5, 0, 0), 5.0f, 1.0f, mVec3(5, 0, 0)},
        {"crossing", mVec3(0, 3, 0), 5.0f, 2.5f, mVec3(10, 7.5f, 0)},
    };
    for (const Lead& l : leads)
    {
        SCOPED_TRACE(l.name);
        mVec3 out(-1, -1, -1);
        EXPECT_NEAR(gcEntity::CalcLeadingPosition(mVec3(0, 0, 0), mVec3(0, 0, 0), mVec3(10, 0, 0), l.targetVelocity,
                                                  l.speed, &out),
                    l.time, 1e-4f);
        EXPECT_TRUE(out.ApproxEqual(l.out, 1e-4f));
    }
}

// Nodes, vectors between entities, velocities and players on entities.
TEST_F(EntityAttachmentTest, NodesVelocitiesAndPlayersOfEntities)
{
    gcEntityTemplate* t = SizedTemplate(0);
    gcEntityTemplate* moving = SizedTemplate(0);
    moving->GetControllerTemplates().SetSize(1);
    moving->GetControllerTemplates().Set(0, New<TestEntityControllerTemplate>());
    LoggingEntity* body = Logged(t);
    body->SetPosition(mVec3(1, 2, 3));
    CameraTest::NodeModel& model = body->UseNodeModel();
    model.AddNode("eye", At(1, 2, 5));
    LoggingEntity* weapon = Logged(moving);
    CameraTest::NodeModel& weaponModel = weapon->UseNodeModel();
    weaponModel.AddNode("muzzle", At(4, 2, 5));
    weapon->AttachToParent(body, -1, mOCS::Identity(), false);

    mOCS frame;
    EXPECT_TRUE(body->GetNodeToWorld(cName("eye"), false, &frame));
    EXPECT_EQ(frame.position, mVec3(1, 2, 5));
    EXPECT_FALSE(body->GetNodeToWorld(cName("muzzle"), true, &frame)) << "the weapon is not active";
    weapon->Activate(true);
    body->Activate(true);
    EXPECT_FALSE(body->GetNodeToWorld(cName("muzzle"), false, &frame));
    EXPECT_TRUE(body->GetNodeToWorld(cName("muzzle"), true, &frame));
    EXPECT_EQ(frame.position, mVec3(4, 2, 5));

    mVec3 v;
    body->GetVecToPoint(1, mVec3(1, 2, 15), &v);
    EXPECT_EQ(v, mVec3(0, 0, 10));
    body->GetVecToEntityHelper(1, weapon, 1, &v);
    EXPECT_EQ(v, mVec3(3, 0, 0));

    // Velocity: only with a common state; the target's velocity leads.
    body->SetVelocity(mVec3(1, 0, 0));
    body->GetVelocity(&v);
    EXPECT_EQ(v, mVec3(0, 0, 0));
    weapon->SetVelocity(mVec3(0, 3, 0));
    weapon->GetVelocity(&v);
    EXPECT_EQ(v, mVec3(0, 3, 0));
    weaponModel.SetNodeFrame(1, At(11, 2, 5));
    body->GetLeadingVecToEntity(1, weapon, 1, 5.0f, &v);
    EXPECT_TRUE(v.ApproxEqual(mVec3(10, 7.5f, 0), 1e-4f));

    // The player of the nearest entity of the chain with one.
    EXPECT_EQ(weapon->GetPlayer(), nullptr);
    body->SetPlayerIndex(2);
    EXPECT_EQ(weapon->GetPlayer(), gcPlayer::Get(2));
    weapon->SetPlayerIndex(9);
    EXPECT_EQ(weapon->GetPlayer(), nullptr) << "an index past the slots answers no player";
}
} // namespace
