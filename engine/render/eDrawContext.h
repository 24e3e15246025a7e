#pragma once
// The per-frame draw context: the state of one frame's drawing. Made on the
// stack of whoever draws a frame (the map, the video flush, full-screen
// screens).
#include "core/cHandle.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eViewport.h"
#include "math/mOCS.h"
#include "math/mVec4.h"

#include <cstdint>

class eCamera;
class eMaterial;
class eMaterialLayer;
class eMaterialTemplate;
class eRenderer;

class eDrawContext
{
public:
    static constexpr int kNumViewports = 4;

    // One view that the context culls and draws.
    struct ePrimaryCull
    {
        eRenderer* m_pRenderer = nullptr; // the view's renderer
    };

    // Copies the drawing defaults below into the new context and sets its
    // viewport records to the full-screen viewport.
    eDrawContext();
    ~eDrawContext();
    eDrawContext(const eDrawContext&) = delete;
    eDrawContext& operator=(const eDrawContext&) = delete;

    // Frame start and end (console half): false when nothing may be drawn.
    bool BeginFrame();
    void EndFrame();
    // The frame is cleared by its next copy: only the clear colour (an
    // eColor word) is taken, and the clear depth becomes the farthest.
    void Clear(unsigned flags, unsigned colour, float depth, unsigned char stencil, const eViewport* viewport);
    // Null means the whole 640 x 480 buffer. Nothing is sent when the
    // rectangle equals the current one and force is false.
    void SetViewport(const eViewport* viewport, bool force);
    void SetScissor(const eViewport* viewport, bool force);

    // Console half: applying what a draw is drawn with.
    // The camera's projection (orthographic or perspective by its frustum),
    // its view matrix, and its linear fog while its fog flag is set.
    void ApplyCamera(const eCamera& camera);
    // The object's transform and colours: the local-to-world frame with the
    // uniform scale, and the material colour scaled by the opacity and tint
    // (halved in pass 0 for a texture map other than an alpha mask); the
    // environment matrix of an environment-mapped material.
    void ApplyStatePlatform(const eCamera& camera, const eMaterial* material, const eMaterialTemplate* materialTemplate,
                            unsigned flags, int pass, int vertexFormat, int vertexType, int pixelFormat);
    // The material time, the texture and its coordinates, and the render
    // state group by group from the layer, the material and the template.
    void ApplyMaterialStatePlatform(const eCamera& camera, int pass, int vertexFormat, int vertexType,
                                    int pixelFormat, const eMaterial* material,
                                    const eMaterialTemplate* materialTemplate, const eMaterialLayer* layer);
    // When the handles differ: the old renderer is uninitialised and the new
    // one initialised for 640 x 480, each when it resolves.
    static void OnRendererChanged(cHandleT<eRenderer> oldRenderer, cHandleT<eRenderer> newRenderer);
    void EnableAlphaBlend(bool enable);
    // Nothing is drawn as wireframe on this console.
    void EnableWireframe(bool enable) { m_bWireframe = enable; }
    // Shader constants and the stencil: nothing on this console (stencil
    // effects use the video layer's emulated stencil pass).
    void SetShaderConstants(bool, const unsigned short*, int, const float*) {}
    void SetStencilEnable(bool) {}
    void SetBackfaceStencilEnable(bool) {}
    void SetStencilFunc(eMaterialRenderState::eStencilFunc, unsigned) {}
    void SetStencilOp(eMaterialRenderState::eStencilOp, eMaterialRenderState::eStencilOp,
                      eMaterialRenderState::eStencilOp)
    {
    }

    const eViewport& GetCurViewport() const { return m_curViewport; }
    const eViewport& GetCurScissor() const { return m_curScissor; }
    const eViewport& GetViewport(int i) const { return m_viewports[i]; }
    // The rectangle of the render target being drawn into; render targets
    // save and restore it around their selection.
    const eViewport& GetTargetViewport() const { return m_targetViewport; }
    void SetTargetViewport(const eViewport& viewport) { m_targetViewport = viewport; }
    // The view being culled or drawn; null outside one.
    ePrimaryCull* GetCurPrimaryCull() const { return m_pCurPrimaryCull; }
    void SetCurPrimaryCull(ePrimaryCull* view) { m_pCurPrimaryCull = view; }

    unsigned GetRenderFlags() const { return m_nRenderFlags; }
    eColor GetBackgroundColor() const { return m_backgroundColor; }

    static unsigned s_nDefaultRenderFlags;
    static eColor s_nDefaultBackgroundColor;
    static bool s_bDefaultWireframeEnabled;
    static bool s_bDefaultLowLODShadows;
    static bool s_bDefaultEnableForceLOD;
    static int s_nDefaultForceLOD;

    // Front and back culling are exchanged while drawing mirrored.
    bool m_bFlipBFC = false;

    // Shader constants of the object being drawn, written by the draw code
    // and read when its state is applied.
    mOCS m_localToWorldFrame;
    mVec4 m_fixedPointInvScale[3]; // x of the first is the uniform scale
    mVec4 m_opacity;               // x is the alpha factor
    eColor m_packedColor;          // the tint
    mVec4 m_materialConstant;      // (material time in seconds, 0, 0, 0)

private:
    ePrimaryCull* m_pCurPrimaryCull = nullptr;
    unsigned m_nRenderFlags;
    eColor m_backgroundColor;
    bool m_bWireframe;
    bool m_bLowLODShadows;
    bool m_bEnableForceLOD;
    int m_nForceLOD;
    eViewport m_viewports[kNumViewports];
    // What was last sent to the pipe. Start unlike any real rectangle, so the
    // first set always sends.
    eViewport m_curViewport{-1, -1, -1, -1};
    eViewport m_curScissor{-1, -1, -1, -1};
    eViewport m_targetViewport;
};
