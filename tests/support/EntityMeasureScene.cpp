/*
 * Builds one 60-node mesh and a model template over it, then hands out entities that each carry a
 * new dynamic model of that template. NodeRest is the single source of node placement: the
 * constructor stores its results in the mesh and NodeWorld applies the same frames to an entity's
 * frame, so a test can compare a model's node with a value worked out apart from it. Setup
 * failures and a wrong node count end up in m_bOk, which Ok reports.
 */
#include "tests/support/EntityMeasureScene.h"

#include "core/cMemPool.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcViewport.h"

#include <string>

EntityMeasureScene::EntityMeasureScene()
{
    // Saved ahead of the early return below, because the destructor writes it back in every case.
    m_previousMap = gcMap::s_pMap;
    gcViewport::Initialize();
    m_mesh = world.factory.Make<eDynamicMesh>(cGUID(0xE7B0, 1), "measure mesh");
    m_modelTemplate = world.factory.Make<eDynamicModelTemplate>(cGUID(0xE7B0, 2), "measure model");
    if (!m_mesh || !m_modelTemplate)
    {
        m_bOk = false;
        return;
    }
    m_mesh->m_nodes.SetSize(kNodes);
    for (int n = 0; n < kNodes; ++n)
    {
        eDynamicMeshNode& node = m_mesh->m_nodes[n];
        // Each node but the root hangs directly from node 0, so one transform in NodeWorld is
        // enough.
        node.m_parent = n == 0 ? -1 : 0;
        node.m_restTransform = NodeRest(n);
        const std::string name = n == 0 ? "root"
                                 : n == 1 ? "hand"
                                 : n == 2 ? "hand2"
                                 : n == kNodes - 1 ? kLongName
                                 : "node" + std::to_string(n);
        node.m_name = cName(name.c_str());
    }
    m_mesh->m_bCentredVolume = true;
    m_mesh->SetRadius(kVisRadius);
    m_modelTemplate->SetMesh(cHandleT<eMesh>(m_mesh));
}

EntityMeasureScene::~EntityMeasureScene()
{
    // The map must go here, while m_mapPool, destroyed after this body, still holds its memory.
    if (m_map)
    {
        delete m_map;
        m_map = nullptr;
    }
    gcMap::s_pMap = m_previousMap;
}

mOCS EntityMeasureScene::NodeRest(int node)
{
    mOCS rest = mOCS::Identity();
    if (node == 1)
    {
        rest.basis.SetHPR(90.0f, 0.0f, 30.0f);
        rest.position.Set(1.0f, 0.5f, 2.0f);
    }
    else if (node == 2)
    {
        rest.position.Set(-1.0f, 2.0f, 0.5f);
    }
    else if (node > 2)
    {
        // Node 3 rests at (0.3, -0.15, 0.06) and node 59 at (5.9, -2.95, 1.18), so mixed-up nodes
        // show as different positions.
        rest.position.Set(0.1f * node, -0.05f * node, 0.02f * node);
    }
    return rest;
}

mOCS EntityMeasureScene::NodeWorld(const mOCS& frame, int node)
{
    mOCS world;
    world.Xform(NodeRest(node), frame);
    return world;
}

EntityActionScene::Entity& EntityMeasureScene::Measured(const mOCS& frame, const mVec3& velocity)
{
    EntityActionScene::Entity& entity = world.scene.Placed(frame, velocity);
    auto* model = new eDynamicModel();
    model->SetTemplatePointer(m_modelTemplate);
    model->Reset(world.scene.Pool(), true);
    model->SetOwner(&entity);
    model->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    entity.SetModel(model);
    Move(entity, frame);
    if (model->GetDynamicModelUpdateState().m_nodeFrames.GetSize() != kNodes)
        m_bOk = false;
    return entity;
}

EntityActionScene::Entity& EntityMeasureScene::Measured(const mVec3& position, const mVec3& velocity)
{
    mOCS frame = mOCS::Identity();
    frame.position = position;
    return Measured(frame, velocity);
}

void EntityMeasureScene::Move(gcEntity& entity, const mOCS& frame)
{
    eDynamicModel* model = entity.GetModel();
    model->ApplyLocalToWorld(frame);
    model->UpdateStatic(model->GetDynamicMesh());
}

gcMap& EntityMeasureScene::Map()
{
    if (!m_map)
    {
        m_mapPool = std::make_unique<cDynamicMemPool>("measure map", 1024 * 1024, 0);
        m_map = cPoolNew<gcMap>(m_mapPool.get());
    }
    return *m_map;
}
