/*
 * Builds the pieces of a camera test's world and keeps them alive: walls go into the physics
 * world's dynamic tree, while entities, paths and solid parts are held by pointer in vectors, so
 * references handed out stay valid as more are added. Failed registrations add to worldFailures,
 * which Ok() reads. Followers share one template, and their controller state ties them to a path.
 */
#include "tests/support/CameraScene.h"

#include "core/cManager.h"
#include "game/entity/gcEntityControllerCommonState.h"

namespace CameraTest
{
// The search covers all nodes whatever start index is passed, and the first of two equal names
// wins.
int NodeModel::GetSubObjectIndex(const cName& name, int) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        if (m_nodes[i].first == name.Get())
            return static_cast<int>(i) + 1;
    }
    return -1;
}

void NodeModel::GetSubObjectToWorld(int index, mOCS* frame) const
{
    *frame = index >= 1 && index <= static_cast<int>(m_nodes.size()) ? m_nodes[index - 1].second : m_frame;
}

int NodeModel::AddNode(const char* name, const mOCS& frame)
{
    m_nodes.emplace_back(name, frame);
    // The size after the append is the new node's index counted from 1, as GetSubObjectIndex
    // reports it.
    return static_cast<int>(m_nodes.size());
}

TestEntity::TestEntity(const mVec3& position)
{
    cManager::Add(this);
    // The model has to be set before MoveTo, which writes into the model's frame.
    SetModel(new NodeModel());
    SetPosition(position);
    MoveTo(position);
}
} // namespace CameraTest

CameraScene::CameraScene()
{
    m_bStarted = StartWorld(game.factory, &game.pool);
}

CameraScene::~CameraScene()
{
    // The world stops while the models and meshes filed in it still exist. Entities then go before
    // the template and the paths they refer to.
    StopWorld();
    m_entities.clear();
    m_solids.clear();
    m_followerTemplate.reset();
    m_paths.clear();
}

CameraTest::TestEntity& CameraScene::Entity(const mVec3& position)
{
    return *m_entities.emplace_back(std::make_unique<CameraTest::TestEntity>(position));
}

CollisionQueryTest::DynamicEntry& CameraScene::Wall(const mVec3& centre, const mVec3& half, int surface)
{
    return AddDynamic({{&Box(half, surface), mOCS(centre, mBasis::Identity())}});
}

void CameraScene::RemoveWall(CollisionQueryTest::DynamicEntry& wall)
{
    broadphase->GetDynamicCollisionGeomTree().RemoveObject(eCollisionGeomAABBObject(&wall.model), true);
}

void CameraScene::Corridor(int count, const mVec3& half, float halfWidth, float spacing, int surface)
{
    for (int i = 0; i < count; ++i)
    {
        // Even boxes stand on the left and odd ones on the right, and i / 2 gives both of a pair
        // the same y. With count 5 and spacing 4, the left row has y = 0, 4, 8 and the right row y
        // = 0, 4.
        const float side = i % 2 == 0 ? -halfWidth : halfWidth;
        Wall(mVec3(side, static_cast<float>(i / 2) * spacing, half.z), half, surface);
    }
}

void CameraScene::Solid(CameraTest::TestEntity& entity, const mVec3& half) { Solid(entity.Model(), half); }

void CameraScene::Solid(CameraTest::NodeModel& model, const mVec3& half)
{
    SolidParts& parts = *m_solids.emplace_back(std::make_unique<SolidParts>());
    worldFailures += cManager::Add(&parts.mesh) ? 0 : 1;
    parts.modelTemplate.SetMesh(cHandleT<eMesh>(&parts.mesh));
    model.SetTemplatePointer(&parts.modelTemplate);
    model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
    model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
    // The box is filed at the model's position at this moment, without its rotation.
    FileModel(model, parts.bodies, {{&Box(half), mOCS(model.m_frame.position, mBasis::Identity())}});
}

ePath& CameraScene::Path(const std::vector<RowSpec>& rows)
{
    ePath& path = *m_paths.emplace_back(std::make_unique<ePath>());
    worldFailures += cManager::Add(&path) ? 0 : 1;
    BuildPath(path, rows);
    // The path is built in memory and not read from a file, so the loaded flag is set by hand.
    path.AddFlags(cObject::kFlagLoaded);
    return path;
}

ePath& CameraScene::TwoRowPath()
{
    mBasis alongX;
    alongX.SetHPR(mVec3(-90.0f, 0.0f, 0.0f));
    RowSpec row0;
    row0.positions = {mVec3(0, 0, 0), mVec3(50, 0, 0), mVec3(100, 0, 0)};
    row0.bases.assign(3, alongX);
    RowSpec row1;
    // The middle point is 50 along row 0 but 20 along row 1.
    row1.positions = {mVec3(0, 10, 5), mVec3(20, 10, 5), mVec3(100, 10, 5)};
    row1.bases.assign(3, alongX);
    return Path({row0, row1});
}

CameraTest::TestEntity& CameraScene::Follower(ePath& path, const mVec3& position)
{
    if (!m_followerTemplate)
    {
        m_followerTemplate = std::make_unique<gcEntityTemplate>();
        worldFailures += cManager::Add(m_followerTemplate.get()) ? 0 : 1;
        m_followerTemplate->GetControllerTemplates().SetSize(1);
    }
    CameraTest::TestEntity& entity = Entity(position);
    entity.SetTemplate(cHandleT<gcEntityTemplate>(m_followerTemplate.get()));
    entity.Reset(&game.pool, false);
    // The position is written again after Reset because FollowPath starts from the entity's
    // current position.
    entity.SetPosition(position);
    entity.MoveTo(position);
    if (!entity.GetCommonControllerState())
        ++worldFailures;
    else
        FollowPath(entity, path);
    return entity;
}

void CameraScene::Walk(CameraTest::TestEntity& entity, const mVec3& position)
{
    entity.SetPosition(position);
    entity.MoveTo(position);
    // An entity without a common controller state is still moved; there is just no path position
    // to snap.
    if (gcEntityControllerCommonState* state = entity.GetCommonControllerState())
        state->m_pathController.Snap(position, false);
}

void CameraScene::FollowPath(CameraTest::TestEntity& entity, ePath& path)
{
    if (gcEntityControllerCommonState* state = entity.GetCommonControllerState())
        state->m_pathController.Reset(cHandleT<ePath>(&path), entity.GetPosition(), 0.0f, 1.0f, true, false);
}
