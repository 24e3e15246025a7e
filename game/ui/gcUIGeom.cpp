/*
 * Runs a user interface as part of a scene object, from activation to drawing. Reset sizes it from
 * the template, and SetGeomFlagsOnOff runs the template's event on activation and asks for the
 * first update. Update then keeps asking for another while a dialog or fader is active, so an idle
 * panel costs no further work. CopyUpdateToDrawState hands the result to the draw side, where Cull
 * references the textures and adds the record that leads to Draw, which releases them.
 */
#include "game/ui/gcUIGeom.h"

#include "engine/material/eMaterialRenderState.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIGeomTemplate.h"

#include <cmath>

C_REFLECTED_TYPE(gcUIGeom, "UI Geom", 0x82, &gcUIGeom::New, nullptr, nullptr, 0)

gcUIGeom::~gcUIGeom()
{
    // The argument true destroys the dialogs at once; there will be no later update in which they
    // could finish closing.
    m_ui.CloseAllDialogs(true);
}

void gcUIGeom::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcUIGeom& other = *static_cast<const gcUIGeom*>(source);
    eDynamicGeom::operator=(other);
    m_ui = other.m_ui;
}

const gcUIGeomTemplate* gcUIGeom::GetUIGeomTemplate() const
{
    eGeomTemplate* t = GetTemplate();
    return t && t->IsA(gcUIGeomTemplate::Type()) ? static_cast<const gcUIGeomTemplate*>(t) : nullptr;
}

// The faders count as well, so a fade without any dialog still gets its updates.
bool gcUIGeom::IsUIBusy() const
{
    return m_ui.GetFirstDialog() || m_ui.GetFader(gcUI::kBarsFader).IsActive() ||
           m_ui.GetFader(gcUI::kScreenFader).IsActive();
}

void gcUIGeom::Reset(cMemPool* pool, bool full)
{
    if (full)
        eDynamicGeom::Reset(pool, full);
    if (const gcUIGeomTemplate* t = GetUIGeomTemplate())
    {
        const float radius = t->GetVisRadius();
        const mSphere& sphere = GetLocalVisVolume();
        // Compared first so that a repeated Reset with the same panel size neither dirties the
        // transform nor lists the geom again.
        if (sphere.radius != radius || sphere.GetCenter() != mVec3::Zero())
        {
            SetVisVolume(mVec3::Zero(), radius);
            SetGeomFlagsOnOff(kFlagTransformDirty, 0);
            AddToStateChangedList();
        }
        const float width = static_cast<float>(t->m_nWidth);
        const float height = static_cast<float>(t->m_nHeight);
        // Centres the panel on the geom's origin: 640 by 480 gives a corner at -320, -240.
        const eRect rect{-0.5f * width, -0.5f * height, width, height};
        m_ui.SetRect(rect);
        m_ui.SetSafeRect(rect);
    }
    SetCullFlags(5);
}

void gcUIGeom::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const unsigned before = GetGeomFlags();
    // Works out the resulting flags the way the base call is expected to leave them; a bit in both
    // on and off ends up clear.
    const unsigned after = ((before | on) & ~off) & 0xFFFFu;
    if (after == before)
        return;
    eDynamicGeom::SetGeomFlagsOnOff(on, off);
    const bool wasActive = (before & kFlagActive) != 0;
    const bool isActive = (after & kFlagActive) != 0;
    if (!wasActive && isActive)
    {
        if (const gcUIGeomTemplate* t = GetUIGeomTemplate())
        {
            // The previous interface is put back afterwards, because activation can happen while
            // another one is current.
            gcUI* const saved = gcUI::s_pCurrent;
            gcUI::s_pCurrent = &m_ui;
            const gcEventParams params(GetOwner());
            t->m_activationEvent.Apply(params, gcEventStackData());
            DirtyUpdateFlag(kUpdateUI);
            gcUI::s_pCurrent = saved;
        }
    }
    else if (wasActive && !isActive)
        m_ui.CloseAllDialogs(false);
}

void gcUIGeom::Update(cTimeValue step, cTimeValue time)
{
    const gcUIGeomTemplate* t = GetUIGeomTemplate();
    if (!t || !IsUIBusy())
        return;
    eDynamicGeom::Update(step, time);
    // The placement below is taken from the world transform, which would otherwise be out of date.
    if (GetGeomFlags() & kFlagTransformDirty)
        UpdateLocalToWorld();
    const float scale = t->GetScale();
    // A copy, so the scale reaches the interface but not the geom itself. Only the axes are
    // scaled; the position is already in world units.
    mOCS placement = GetUpdateLocalToWorld();
    placement.basis.right.Scale(scale);
    placement.basis.forward.Scale(scale);
    placement.basis.up.Scale(scale);
    m_ui.Update(step, placement, false);
    // Asked again because the interface's update may have closed the last dialog or ended a fader.
    if (IsUIBusy())
        DirtyUpdateFlag(kUpdateUI);
}

void gcUIGeom::CopyUpdateToDrawState()
{
    eDynamicGeom::CopyUpdateToDrawState();
    m_ui.CopyUpdateToDrawState();
}

void gcUIGeom::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&, const mFrustum&,
                    unsigned, unsigned) const
{
    const eGeomDrawState& drawState = GetGeomDrawState();
    if (drawState.m_nLastCullId == cullId)
        return;
    // Stored before the tests below, so a geom that is skipped is not examined again in the same
    // pass.
    drawState.m_nLastCullId = cullId;
    const float opacity = GetDrawOpacity(camera);
    // Must return before the textures are referenced: without a record there is no Draw to release
    // them.
    if (opacity == 0.0f || !GetUIGeomTemplate())
        return;
    const float distance = camera.GetFOVDistanceTo(drawState.m_localToWorld.position);
    m_ui.RefDrawDialogTextures(dc, true);
    const eRendererConfig* config = eRendererConfig::Get();
    dc.AddInfo(config ? config->m_secondMaterialType : cHandleT<eMaterialType>(), eMaterialRenderState::kBlendAlpha,
               0, 0, 0, kRecordCullMask, kRecordFlags, this, 0, distance, opacity);
}

void gcUIGeom::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                    const eDrawContext::eState&) const
{
    // The interface's draw side with the record's opacity; in a geom's
    // interface every dialog's depth slab is followed by a gap.
    m_ui.DrawContent(dc, camera, m_ui.GetDrawPlacement(), info.m_fOpacity);
    // Balances the reference taken in Cull and must follow DrawContent, which still needs the
    // textures.
    m_ui.RefDrawDialogTextures(dc, false);
}
