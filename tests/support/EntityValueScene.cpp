/*
 * Declares variable, constant, timer and time-since sets on one template, each tied to an
 * enumeration made by the scene, and places entities of that template. The skin and the mesh with
 * its model template are built on first request and then shared by the entities that ask for them;
 * those entities are recorded so that the destructor can detach them. The network flags, the
 * client id and the entity clock are statics, saved at construction and put back at destruction.
 */
#include "tests/support/EntityValueScene.h"

#include "game/entity/gcEntityTemplate.h"
#include "game/save/gcFloatSet.h"
#include "game/net/gcNetGame.h"



EntityValueScene::EntityValueScene()
{
    // The three statics are read before the size check can return, so the destructor has real
    // values to restore.
    m_savedNetFlags = gcNetGame::s_nFlags;
    m_savedClientId = gcNetGame::s_nClientId;
    m_savedClock = gcEntity::s_updateTime;
    variables = scene.Enumeration(3);
    timers = scene.Enumeration(2);
    timeSince = scene.Enumeration(2);
    constants = scene.Enumeration(2);
    undeclared = scene.Enumeration(2);
    walkerTemplate = scene.Template();
    // The code below indexes these vectors without further checks, so a wrong size has to stop the
    // setup here.
    if (variables.size() != 3 || timers.size() != 2 || timeSince.size() != 2 || constants.size() != 2 ||
        undeclared.size() != 2 || !walkerTemplate)
    {
        m_bOk = false;
        return;
    }
    // Entry 2 of the variables is sent over the network.
    auto* variableEntries = const_cast<cEnumeration*>(variables[0].Get());
    // variables[0] leads to the enumeration itself, and the sub-handle of variables[2] finds the
    // third entry inside it.
    if (auto* entry = static_cast<cEnumerationEntry*>(variableEntries->GetSubObject(variables[2].GetSubHandle(), 0)))
        entry->SetEntryFlags(cEnumerationEntry::kFlagReplicated);
    else
        m_bOk = false;

    auto* variableSet = new gcFloatSet(walkerTemplate);
    variableSet->SetEnumeration(variables[0].Get());
    variableSet->SetSize(3);
    walkerTemplate->GetVariableSets().InsertAt(0, variableSet);
    auto* constantSet = new gcFloatSet(walkerTemplate);
    constantSet->SetEnumeration(constants[0].Get());
    constantSet->SetSize(2);
    constantSet->Set(0, 1.5f);
    constantSet->Set(1, -4.0f);
    walkerTemplate->GetConstantSets().InsertAt(0, constantSet);
    walkerTemplate->GetTimerSets().SetSize(1, cHandleT<cEnumeration>(timers[0].Get()));
    walkerTemplate->GetTimeSinceSets().SetSize(1, cHandleT<cEnumeration>(timeSince[0].Get()));
}

EntityValueScene::~EntityValueScene()
{
    gcNetGame::s_nFlags = m_savedNetFlags;
    gcNetGame::s_nClientId = m_savedClientId;
    gcEntity::s_updateTime = m_savedClock;
    // The models let go of the stored skin and template before they go.
    for (gcEntity* entity : m_models)
        if (eDynamicModel* model = entity->GetModel())
        {
            // An entity given both a skin and mesh states is listed twice; the second pass sets
            // the same empty values again.
            model->SetSkin(cHandleT<eSkin>(), -1, -1, -1);
            model->SetTemplatePointer(nullptr);
        }
}

EntityActionScene::Entity& EntityValueScene::Walker(const mOCS& frame)
{
    gcEntityTemplate* placed = walkerTemplate;
    EntityActionScene::Entity& entity = scene.PlacedOf(placed, frame.position);
    // PlacedOf is given only the position, so the whole frame, rotation included, is written to
    // the model and the entity afterwards.
    entity.Model().m_frame = frame;
    entity.SetLocalToWorld(frame);
    if (!entity.GetPrimaryController())
        entity.SetPrimaryController(0);
    return entity;
}

EntityActionScene::Entity& EntityValueScene::WalkerOf(gcEntityTemplate* entityTemplate, const mVec3& position)
{
    return scene.PlacedOf(entityTemplate, position);
}

void EntityValueScene::GiveSkin(gcEntity& entity)
{
    if (!m_skin)
    {
        // The counter gives each stored object its own low GUID half, while the high half differs
        // by type.
        m_skin = factory.Make<eSkin>(cGUID(0xE7A2, ++m_guids), "skin");
        if (!m_skin)
        {
            m_bOk = false;
            return;
        }
        for (int i = 0; i < 3; ++i)
        {
            // Growing each array by one element per round, with a newly made object each time,
            // gives the three slots three different sets.
            m_skin->m_materialSets.SetSize(i + 1,
                                           cHandleT<eMaterialSet>(factory.Make<eMaterialSet>(cGUID(0xE7A3, ++m_guids))));
            m_skin->m_collisionMaskSets.SetSize(
                i + 1, cHandleT<eCollisionMaskSet>(factory.Make<eCollisionMaskSet>(cGUID(0xE7A4, ++m_guids))));
            m_skin->m_surfacePropertySets.SetSize(
                i + 1, cHandleT<eSurfacePropertySet>(factory.Make<eSurfacePropertySet>(cGUID(0xE7A5, ++m_guids))));
        }
    }
    if (eDynamicModel* model = entity.GetModel())
    {
        model->SetSkin(cHandleT<eSkin>(m_skin), 0, 0, 0);
        m_models.push_back(&entity);
    }
}

void EntityValueScene::GiveMeshStates(gcEntity& entity, int count)
{
    if (!m_modelTemplate)
    {
        m_mesh = factory.Make<eDynamicMesh>(cGUID(0xE7A6, ++m_guids), "mesh");
        m_modelTemplate = factory.Make<eDynamicModelTemplate>(cGUID(0xE7A7, ++m_guids), "model");
        if (!m_mesh || !m_modelTemplate)
        {
            m_bOk = false;
            return;
        }
        m_modelTemplate->SetMesh(cHandleT<eMesh>(m_mesh));
    }
    // The mesh is shared, so a later call with another count also changes it for entities that
    // were given mesh states earlier.
    m_mesh->m_nNumStates = count;
    if (eDynamicModel* model = entity.GetModel())
    {
        model->SetTemplatePointer(m_modelTemplate);
        m_models.push_back(&entity);
    }
}

void EntityValueScene::MakeRemote(gcEntity& entity)
{
    // These are statics, so the whole process counts as client 1 of a network game. The entity is
    // then assigned to client 2, which makes it another peer's.
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    entity.SetEntityFlags(entity.GetEntityFlags() | gcEntity::kFlagNetReplicated);
    entity.SetNetClientId(2, 0);
}

void EntityValueScene::Local(gcEntity& entity)
{
    // Clears the entity's flag only; the network game statics stay as MakeRemote left them until
    // the scene goes.
    entity.SetEntityFlags(entity.GetEntityFlags() & ~gcEntity::kFlagNetReplicated);
}
