// The two faders of a user interface layer: ramp, hold, completion event and
// the sprite quads they draw.
#include "core/cObject.h"
#include "engine/config/eConfigBase.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"

namespace
{
// The share of the rectangle's height a bar takes when none is given.
constexpr float kDefaultBarShare = 0.1f;
} // namespace

// Starts a ramp of m_fLevel towards 1 when covered, else towards 0. Without restart it continues
// from the present level, so a reversed fade does not jump.
void gcUI::gcFader::Fade(bool covered, bool restart, bool hold, cHandleT<eMaterial> material, float barHeight,
                         cTimeValue duration, const gcEvent* completion, cHandle object, float argument)
{
    m_bRising = covered;
    // A fade towards 0 lets one Update pass before its time starts to count.
    m_bWaitOneStep = !covered;
    if (restart)
        m_fLevel = covered ? 0.0f : 1.0f;
    m_bActive = true;
    m_bHold = hold;
    m_material = material;
    m_fBarHeight = barHeight;
    m_remaining = duration;
    // The ramp is two update steps shorter than the duration, so the level arrives before the
    // completion event runs. With a duration of 300 and an update time of 10 the ramp is 280: the
    // level is full after about 28 steps and the event follows at step 30. A result of 0 or less
    // becomes 0, and the level then jumps at the end.
    const int ramp = static_cast<int>(duration) - 2 * static_cast<int>(eConfigBase::GetUpdateTime());
    m_ramp = ramp > 0 ? ramp : 0;
    m_pCompletion = completion && !completion->IsEmpty() ? completion : nullptr;
    m_eventObject = object;
    m_fEventArgument = argument;
}

// Returns true while the fade still runs, false when idle and on the step that ends it.
bool gcUI::gcFader::Update(cTimeValue step)
{
    if (!m_bActive)
        return false;
    if (m_bWaitOneStep)
    {
        m_bWaitOneStep = false;
        return true;
    }
    m_remaining -= step;
    const int ramp = m_ramp;
    const float delta = ramp > 0 ? static_cast<float>(static_cast<int>(step)) / static_cast<float>(ramp) : 0.0f;
    const bool ended = m_remaining <= 0;
    if (m_bRising)
    {
        m_fLevel = m_fLevel + delta < 1.0f ? m_fLevel + delta : 1.0f;
        // m_bActive stays set here, unlike in the falling case: a finished cover goes on being
        // drawn at full level until another fade clears it.
        if (ended)
            m_fLevel = 1.0f;
    }
    else
    {
        m_fLevel = m_fLevel - delta > 0.0f ? m_fLevel - delta : 0.0f;
        if (ended)
        {
            m_fLevel = 0.0f;
            m_bActive = false;
        }
    }
    if (!ended)
        return true;
    m_bHold = false;
    if (const gcEvent* completion = m_pCompletion)
    {
        // Forgotten first: the event may start another fade on this fader.
        m_pCompletion = nullptr;
        // While events are disabled the completion is dropped, not postponed, since the pointer is
        // already cleared.
        if (gcEvent::s_nEnableEvents == 1)
        {
            const gcEventParams params(m_eventObject.Get());
            gcEventStackData stackData;
            stackData.m_fArguments[0] = m_fEventArgument;
            completion->Apply(params, stackData);
        }
    }
    return false;
}

// Draw reads these copies and not the live fields, so a fade may change between hand-overs without
// affecting it.
void gcUI::gcFader::CopyToDrawState()
{
    m_bDrawnActive = m_bActive;
    m_fDrawnLevel = m_fLevel;
    m_drawnMaterial = m_material;
    m_fDrawnBarHeight = m_fBarHeight;
}

void gcUI::gcFader::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    // The event belongs to others and is held by plain pointer, so it must be let go before its
    // pool frees it.
    if (m_pCompletion && cObject::WillBeDeleted(m_pCompletion, pool, mark))
        m_pCompletion = nullptr;
}

void gcUI::gcFader::Draw(eDrawContext& dc, const eCamera& camera, const mOCS& placement, const eRect& rect,
                         bool bars) const
{
    if (!m_bDrawnActive)
        return;
    eSpriteSimple sprite;
    sprite.m_material = m_drawnMaterial;
    mVec2 texels;
    sprite.GetTextureSize(&texels);
    sprite.SetTexCoord2(texels);
    if (!bars)
    {
        sprite.m_size = mVec2(rect.w, rect.h);
        sprite.DrawHelper(dc, camera, placement, nullptr, nullptr, m_fDrawnLevel);
        return;
    }
    float height = m_fDrawnBarHeight;
    if (height <= 0.0f)
        height = rect.h * kDefaultBarShare;
    else if (height > rect.h)
        height = rect.h;
    sprite.m_size = mVec2(rect.w, height);
    // The distance from the centre to each bar's centre. For a rectangle 600 high and no given
    // height, the bar is 60 and the offset 270, half a bar inside the edges at 300.
    const float offset = 0.5f * (rect.h - height);
    for (const float sign : {-1.0f, 1.0f})
    {
        mOCS bar = placement;
        bar.position.AddScaled(placement.basis.up, sign * offset);
        sprite.DrawHelper(dc, camera, bar, nullptr, nullptr, m_fDrawnLevel);
    }
}
