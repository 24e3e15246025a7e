#pragma once
// Projects a sprite decal onto the surfaces around the running event's
// transform through the world's decal system (the renderer
// configuration's): along the reverse of the transform's forward axis, or
// along a heading and pitch of its own, onto static geometry, dynamic
// models or both. Who controls anything is not tested.
#include "core/cTimeValue.h"
#include "game/ref/gcDesiredSprite.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

struct mOCS;

class gcDoDecalSpawn : public gcAction
{
    C_REFLECTED_CLASS(gcDoDecalSpawn, gcAction)
    GC_NODE_FRAME(gcDoDecalSpawn)
public:
    explicit gcDoDecalSpawn(cBase* owner = nullptr)
        : gcAction(owner), m_size(this), m_sprite(this), m_rollAngle(this), m_projHeading(this), m_projPitch(this)
    {
    }

    // 1 when a decal was asked of the decal system (also when it places
    // none); 0 without an event transform, with a size of 0 or less (or
    // NaN), without a renderer configuration or decal system, or when the
    // sprite is not a simple sprite.
    float Evaluate() const override;

    // The frame the decal is projected through (forward is the projection
    // direction): the transform's position, with the heading and pitch
    // given when m_bOrient is set, else the transform's axes with forward
    // reversed.
    void GetProjectionFrame(const mOCS& transform, mOCS* frame) const;
    // The decal system's target bits: 1 static geometry, 2 dynamic models.
    unsigned GetTargets() const { return (m_bStatic ? 1u : 0u) | (m_bDynamic ? 2u : 0u); }

    // Edge of the projection cube, in world units.
    gcDesiredValue m_size;
    // Ticks; 0 or less: the decal system's longest life.
    cTimeValue m_life;
    cTimeValue m_fadeTime;
    uint32_t m_nCollisionMask = 0;
    // A random roll about the projection axis instead of m_rollAngle.
    bool m_bRandomRoll = true;
    gcDesiredSprite m_sprite;
    // Degrees.
    gcDesiredValue m_rollAngle;
    bool m_bAngleFade = true;
    bool m_bOrient = false;
    // Degrees, with m_bOrient.
    gcDesiredValue m_projHeading;
    gcDesiredValue m_projPitch;
    bool m_bStatic = true;
    bool m_bDynamic = true;

private:
    // A time value stored as its 32-bit tick count.
    template <auto P>
    static constexpr gcNodeMember TicksField(uint8_t firstVersion)
    {
        return {gcNodeMemberKind::kPlain, firstVersion, 31, false, &gcNodeFrame::MemberOf<P>::At,
                &gcNodeFrame::PlainTraits<cTimeValue>::kOps, nullptr};
    }
};
