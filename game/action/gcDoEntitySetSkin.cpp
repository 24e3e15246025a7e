/*
 * Changes the skin on the model of a locally controlled entity. Evaluate first settles the skin
 * index and the three set indices, then makes one SetSkin call whose skin source depends on the
 * mode. The member table and the two Read functions below serve loading instead: they bring older
 * records into the same fields.
 */
#include "game/action/gcDoEntitySetSkin.h"

#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntitySetSkin, "Entity Set Skin", 0x134, &gcDoEntitySetSkin::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetSkin::s_members[] = {
    gcNodeField<&gcDoEntitySetSkin::m_entity>(),
    gcNodeField<&gcDoEntitySetSkin::m_skinIndex>(),
    gcNodeField<&gcDoEntitySetSkin::m_materialSetIndex>(),
    gcNodeField<&gcDoEntitySetSkin::m_surfaceSetIndex>(8),
    gcNodeField<&gcDoEntitySetSkin::m_collisionMaskSetIndex>(),
    gcNodeField<&gcDoEntitySetSkin::m_otherEntity>(),
    {gcNodeMemberKind::kHandle, 6, 6, false, &gcNodeFrame::MemberOf<&gcDoEntitySetSkin::m_skin>::At,
     &gcDoEntitySetSkin::kBareSkinHandleOps, nullptr},
    gcNodeField<&gcDoEntitySetSkin::m_skin>(7),
    gcNodeField<&gcDoEntitySetSkin::m_nMode>(),
    {gcNodeMemberKind::kValue, 6, 8, false, &gcDoEntitySetSkin::NodeItself, &gcDoEntitySetSkin::kObsoleteOperandOps,
     nullptr},
};
// The accepted versions are 6 to 9. The two skin entries never overlap: version 6 reads the bare
// handle, and 7 onwards reads the full reference.
constinit const gcNodeDescription gcDoEntitySetSkin::s_frame =
    gcNodeDescribe(gcNodeVersions(6, 9), gcDoEntitySetSkin::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetSkin, gcAction)

bool gcDoEntitySetSkin::ReadBareSkinHandle(void* member, cReadBlock& block, cMemPool* pool)
{
    // Read into a local first, so a failed read leaves the member as it was.
    cHandleT<eSkin> handle;
    if (!handle.Read(block, pool))
        return false;
    auto& reference = *static_cast<gcDesiredSkin*>(member);
    // The handle counts only together with this selector, so both are set.
    reference.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    reference.GetHelper().m_explicit = handle;
    return true;
}

bool gcDoEntitySetSkin::ReadObsoleteOperand(void* node, cReadBlock& block, cMemPool* pool)
{
    cReadBlock nested(block.GetFile(), 1, false);
    if (!nested.IsValid())
    {
        nested.Skip();
        return false;
    }
    // Null until the read creates something, so the delete below is harmless after a read that
    // made no object.
    gcExpression* obsolete = nullptr;
    const bool ok = nested.ReadElement(pool, static_cast<cBase*>(node), obsolete);
    delete obsolete;
    if (!ok)
        nested.Skip();
    return ok;
}

float gcDoEntitySetSkin::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    if (!model)
        return 0.0f;
    // An unset operand yields the model's own index: with material set 2 active and no operand, 2
    // is passed back.
    const auto index = [](const gcDesiredValue& operand, int current) {
        return gcEntityAction::IsSet(operand) ? gcEntityAction::GetInt(operand) : current;
    };
    // All four operands are evaluated in every mode, though the skin index is used only by
    // kModeIndex.
    const int skin = index(m_skinIndex, model->GetSkinIndex());
    const int materialSet = index(m_materialSetIndex, model->GetMaterialSetIndex());
    const int surfaceSet = index(m_surfaceSetIndex, model->GetSurfaceSetIndex());
    const int maskSet = index(m_collisionMaskSetIndex, model->GetCollisionMaskSetIndex());
    switch (m_nMode)
    {
    case kModeIndex:
        // A negative index selects no list entry; the current skin is applied again so that the
        // set indices still take effect.
        if (skin >= 0)
            model->SetSkin(skin, materialSet, surfaceSet, maskSet);
        else
            model->SetSkin(cHandleT<eSkin>(model->GetSkin()), materialSet, surfaceSet, maskSet);
        break;
    case kModeOtherEntity:
    {
        const gcEntity* other = m_otherEntity.Get(true);
        if (!other)
            return 0.0f;
        const eDynamicModel* otherModel = other->GetModel();
        // Another entity without a model passes an empty handle, and the action still answers 1.
        model->SetSkin(otherModel ? cHandleT<eSkin>(otherModel->GetSkin()) : cHandleT<eSkin>(), materialSet,
                       surfaceSet, maskSet);
        break;
    }
    case kModeReference:
        model->SetSkin(cHandleT<eSkin>(m_skin.Get(true)), materialSet, surfaceSet, maskSet);
        break;
    default:
        break;
    }
    return 1.0f;
}
