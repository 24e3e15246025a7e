/*
 * Gathers what a decal needs and asks the decal system for it. Evaluate checks transform, size,
 * decal system and sprite in that order and leaves with 0.0 at the first that fails, so the
 * projection frame and roll angle are worked out only for a request that will be made.
 */
#include "game/action/gcDoDecalSpawn.h"

#include "engine/effects/eDecalSystem.h"
#include "engine/render/eRendererConfig.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcEntityAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "math/mOCS.h"

C_REFLECTED_TYPE(gcDoDecalSpawn, "Decal Spawn", 0xA5, &gcDoDecalSpawn::New, nullptr, nullptr, 0)

// Version 3 held one word where the size, life and fade time are now, and
// none of the members after the roll angle.
constinit const gcNodeMember gcDoDecalSpawn::s_members[] = {
    gcNodeField<&gcDoDecalSpawn::m_bRandomRoll>(),
    gcNodeField<&gcDoDecalSpawn::m_size>(4),
    gcDoDecalSpawn::TicksField<&gcDoDecalSpawn::m_life>(4),
    gcDoDecalSpawn::TicksField<&gcDoDecalSpawn::m_fadeTime>(4),
    gcEntityAction::SkippedWord(3, 3),
    gcNodeField<&gcDoDecalSpawn::m_nCollisionMask>(5),
    gcNodeField<&gcDoDecalSpawn::m_sprite>(),
    gcNodeField<&gcDoDecalSpawn::m_rollAngle>(),
    gcNodeField<&gcDoDecalSpawn::m_bAngleFade>(4),
    gcNodeField<&gcDoDecalSpawn::m_bOrient>(4),
    gcNodeField<&gcDoDecalSpawn::m_projHeading>(4),
    gcNodeField<&gcDoDecalSpawn::m_projPitch>(4),
    gcNodeField<&gcDoDecalSpawn::m_bStatic>(4),
    gcNodeField<&gcDoDecalSpawn::m_bDynamic>(4),
};
constinit const gcNodeDescription gcDoDecalSpawn::s_frame =
    gcNodeDescribe(gcNodeVersions(3, 5), gcDoDecalSpawn::s_members);
GC_NODE_FRAME_DEFINE(gcDoDecalSpawn, gcAction)

void gcDoDecalSpawn::GetProjectionFrame(const mOCS& transform, mOCS* frame) const
{
    *frame = transform;
    if (m_bOrient)
    {
        // Only the axes are replaced; the position copied from the transform stays.
        frame->basis.SetHP(m_projHeading.Evaluate(), m_projPitch.Evaluate());
        return;
    }
    // Only forward is turned round while the other two axes stay, so the basis changes handedness.
    frame->basis.forward.Negate();
}

float gcDoDecalSpawn::Evaluate() const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const mOCS* transform = params ? params->m_pTransform : nullptr;
    if (!transform)
        return 0.0f;
    const float size = m_size.Evaluate();
    // Written as a negated test so that NaN leaves here too, since NaN > 0 is false.
    if (!(size > 0.0f))
        return 0.0f;
    const eRendererConfig* config = eRendererConfig::Get();
    eDecalSystem* decals = config ? config->GetDecalSystem() : nullptr;
    if (!decals)
        return 0.0f;
    eSprite* sprite = m_sprite.Get(true);
    if (!sprite || !sprite->IsA(eSpriteSimple::Type()))
        return 0.0f;
    mOCS frame;
    GetProjectionFrame(*transform, &frame);
    // The roll angle goes along even when a random roll is asked for. GetTargets gives 3 with both
    // target flags set and 0 with neither.
    decals->SpawnDecal(m_nCollisionMask, frame, size, m_bRandomRoll, m_rollAngle.Evaluate(), m_life, m_fadeTime,
                       cHandleT<eSprite>(sprite), m_bAngleFade, GetTargets());
    return 1.0f;
}
