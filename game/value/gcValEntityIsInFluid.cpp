/*
 * Picks one world point, the entity's position or a model node's, and asks the model's world
 * whether it lies in a fluid volume. Reading and SetNodeName both lower the name's case, so
 * Evaluate can look it up as it stands.
 */
#include "game/value/gcValEntityIsInFluid.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntityGeomConfig.h"

C_REFLECTED_TYPE(gcValEntityIsInFluid, "Entity Is In Fluid", 0x24E, &gcValEntityIsInFluid::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityIsInFluid::s_members[] = {
    gcNodeField<&gcValEntityIsInFluid::m_entity>(),
    {gcNodeMemberKind::kPlain, 0, 31, false, &gcNodeFrame::MemberOf<&gcValEntityIsInFluid::m_nodeName>::At,
     &gcValEntityIsInFluid::kNodeNameOps, nullptr},
};
constinit const gcNodeDescription gcValEntityIsInFluid::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityIsInFluid, gcValue)

bool gcValEntityIsInFluid::ReadNodeName(void* member, cReadBlock& block, cMemPool*)
{
    cName& name = *static_cast<cName*>(member);
    const bool ok = name.Read(block);
    // Runs even after a failed read; the result saved above is what reports the failure.
    gcEntityGeomConfig::LowerCaseNodeName(name);
    return ok;
}

void gcValEntityIsInFluid::CopyNodeName(void* member, const void* source)
{
    *static_cast<cName*>(member) = *static_cast<const cName*>(source);
}

void gcValEntityIsInFluid::SetNodeName(const char* name)
{
    m_nodeName.SetText(name);
    gcEntityGeomConfig::LowerCaseNodeName(m_nodeName);
}

float gcValEntityIsInFluid::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    // An empty node name needs the model too, because the world and room come from it.
    if (!model)
        return 0.0f;
    mVec3 point;
    if (m_nodeName.GetLength() == 0)
        point = entity->GetLocalToWorld().position;
    else
    {
        const int node = model->GetSubObjectIndex(m_nodeName, 0);
        // Index 0 counts as found. An unknown name does not fall back to the entity's position.
        if (node < 0)
            return 0.0f;
        mOCS frame;
        model->GetSubObjectToWorld(node, &frame);
        point = frame.position;
    }
    const eWorld* world = model->GetWorld();
    // The room is the model's primary one, even when the point is a node's.
    return world && world->IsPointInFluidVolume(model->GetPrimaryRoom(), point) ? 1.0f : 0.0f;
}
