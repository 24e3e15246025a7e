// Clipping a widget's content to its rectangle on the screen: the scissor,
// and for a dialog shown in the world the stencil face of its bounds.
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eViewport.h"
#include "engine/sprite/eSpriteDrawState.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mMath.h"

namespace
{
using eRS = eMaterialRenderState;

// The clear of the stencil buffer under the mask.
constexpr unsigned kClearStencil = 4;

// The point is in front of the camera's eye plane.
bool InFront(const eCamera& camera, const mVec3& p)
{
    // The sum takes the matrix's fourth column, which gives the point's clip-space w. A w of zero
    // or below cannot go through the perspective divide: the result would be infinite or mirrored,
    // so CalcViewport asks here before it projects.
    const mMatrix4& m = camera.GetWorldToProjection();
    return p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3] > 0.0f;
}

float Clamp(float v, float lo, float hi)
{
    return v <= lo ? lo : (v >= hi ? hi : v);
}
} // namespace

// Projects two world points to the screen and returns the pixel rectangle they span, cut to the
// current viewport of dc. The points may come in any order on the screen, since minimum and
// maximum are taken per axis.
void gcUIWidgetInstance::CalcViewport(const eDrawContext& dc, const eCamera& camera, const mVec3& low,
                                      const mVec3& high, eViewport* out)
{
    const eViewport& vp = dc.GetCurViewport();
    // One corner behind the eye is enough to give up. The result is then a rectangle of no size at
    // the viewport's corner.
    if (!InFront(camera, low) || !InFront(camera, high))
    {
        *out = eViewport(vp.m_x, vp.m_y, 0, 0);
        return;
    }
    mVec3 a;
    mVec3 b;
    camera.XformWorldToScreen(low, &a, vp.m_w, vp.m_h);
    camera.XformWorldToScreen(high, &b, vp.m_w, vp.m_h);
    // Screen y runs up from the viewport's centre; pixel rows run down from
    // its corner.
    const float cx = static_cast<float>(vp.m_x + vp.m_w / 2);
    const float cy = static_cast<float>(vp.m_y + vp.m_h / 2);
    // With a 640 x 480 viewport at 0, 0 and screen points (-100, 50) and (100, -50), the centre is
    // 320, 240, so left is 220, right 420, top 190 and bottom 290: a rectangle at 220, 190 of 200
    // x 100.
    const float left = cx + mMin(a.x, b.x);
    const float right = cx + mMax(a.x, b.x);
    const float top = cy - mMax(a.y, b.y);
    const float bottom = cy - mMin(a.y, b.y);
    const float x0 = static_cast<float>(vp.m_x);
    const float x1 = static_cast<float>(vp.m_x + vp.m_w);
    const float y0 = static_cast<float>(vp.m_y);
    const float y1 = static_cast<float>(vp.m_y + vp.m_h);
    // Each edge is clamped by itself, so a rectangle partly outside loses just the outer part, and
    // one wholly outside collapses to no size on the border: left 700 and right 800 both become
    // 640 in a 640 wide viewport.
    const float l = Clamp(left, x0, x1);
    const float r = Clamp(right, x0, x1);
    const float t = Clamp(top, y0, y1);
    const float u = Clamp(bottom, y0, y1);
    *out = eViewport(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r - l),
                     static_cast<int32_t>(u - t));
}

// Hands the scissor in force on entry to the caller through saved, then narrows it. The dialog
// path also returns with the stencil test still enabled, for the content that is drawn next.
void gcUIWidgetInstance::BeginDrawMask(eDrawContext& dc, const eCamera& camera, const mOCS& localToWorld,
                                       const mVec2& size, eViewport* saved) const
{
    *saved = dc.GetScissor();
    eViewport rect;
    if (!m_dialog || !m_dialog->IsDrawnGeom())
    {
        // The widget's rectangle is centred on its origin in the local x-z plane: a size of 200 x
        // 100 gives the corners (-100, 0, -50) and (100, 0, 50).
        const mVec3 corner(-0.5f * size.x, 0.0f, -0.5f * size.y);
        const mVec3 opposite(0.5f * size.x, 0.0f, 0.5f * size.y);
        mVec3 low;
        mVec3 high;
        low.Xform(corner, localToWorld);
        high.Xform(opposite, localToWorld);
        CalcViewport(dc, camera, low, high, &rect);
        dc.SetScissor(&rect, false);
        return;
    }
    // The bounds the drawing side holds: the size pass rewrites the live
    // ones while a threaded frame draws.
    const mBox& bounds = m_stateBounds;
    mBox box;
    box.Xform(bounds, localToWorld);
    CalcViewport(dc, camera, box.min, box.max, &rect);
    // The clear has to come before the face is drawn, so that marks left in this rectangle by an
    // earlier mask do not count for this one.
    dc.Clear(kClearStencil, 0, 1.0f, 0, &rect);
    dc.SetScissor(&rect, false);
    dc.SetStencilEnable(true);
    dc.SetBackfaceStencilEnable(false);
    // This stencil function and these operations serve the drawing of the face alone; they are
    // replaced after it.
    dc.SetStencilFunc(static_cast<eRS::eStencilFunc>(0), 1);
    dc.SetStencilOp(static_cast<eRS::eStencilOp>(1), static_cast<eRS::eStencilOp>(0), static_cast<eRS::eStencilOp>(1));
    const eRendererConfig* config = eRendererConfig::Get();
    if (const eMaterial* material = config ? config->m_maskMaterial.Get() : nullptr)
    {
        // Nothing refers to state again, but constructing it sets up the material and transform
        // for the draw, so it has to come before chunk.Draw.
        const eSpriteDrawState state(dc, &camera, *material, material->m_template.Get(), dc.GetSpriteRenderPass(),
                                     eSpriteDrawState::SpriteLayer(dc, *material), localToWorld, 1.0f,
                                     eColor{255, 255, 255, 255});
        eVertChunk chunk;
        if (chunk.Begin(eVertChunk::kQuads, 1, 0, eVertChunk::kPosition, 0))
        {
            // The face is the box's side at its lowest y, with its corners in order around the
            // edge. They stay in local space, because localToWorld has gone into the draw state;
            // passing the transformed box here would apply it twice.
            const mVec3& lo = bounds.min;
            const mVec3& hi = bounds.max;
            chunk.AddPosition(mVec3(lo.x, lo.y, lo.z));
            chunk.AddPosition(mVec3(hi.x, lo.y, lo.z));
            chunk.AddPosition(mVec3(hi.x, lo.y, hi.z));
            chunk.AddPosition(mVec3(lo.x, lo.y, hi.z));
            chunk.End();
            chunk.Draw(dc);
        }
    }
    // Reached even when no face was drawn (no configuration, no mask material or a chunk that did
    // not begin), so the content meets the same stencil state in each case.
    dc.SetStencilFunc(static_cast<eRS::eStencilFunc>(5), 1);
    dc.SetStencilOp(static_cast<eRS::eStencilOp>(0), static_cast<eRS::eStencilOp>(0), static_cast<eRS::eStencilOp>(0));
}
