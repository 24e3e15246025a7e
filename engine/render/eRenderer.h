#pragma once
// A data-defined rendering pipeline, one stored object per renderer. The
// renderer configuration names the current one; it is initialised for the
// output size when it becomes current and uninitialised when another takes
// its place. For each view the draw context calls Begin, runs the steps in
// order, each drawing into the target of the buffer it names, then End.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/render/eRenderBuffer.h"
#include "engine/render/eRenderBufferSurface.h"
#include "engine/render/eRenderEntry.h"
#include "engine/render/eViewport.h"

#include <cstdint>

class eDrawContext;
class eRenderSurface;
class eRenderTarget;
class eRendererLightSet;
class eRendererObserver;

class eRenderer : public cObject
{
    C_REFLECTED_CLASS(eRenderer, cObject)
public:
    static constexpr unsigned kNewestVersion = 11;
    // The run-time tables hold this many descriptions; a file with more is
    // refused.
    static constexpr int kMaxSurfaces = 32;
    static constexpr int kMaxBuffers = 8;
    static constexpr int kNumNamedSurfaces = static_cast<int>(eRenderBufferSurface::kNumNamedSlots);

    explicit eRenderer(cBase* owner = nullptr);
    ~eRenderer() override;

    // Versions 1-11: the object part; from version 9 the surface and buffer
    // descriptions (versions 2-8 hold a handle list instead, dropped); the
    // steps; from version 10 the light set; from version 3 references A and
    // B (versions 3-10 then hold a dropped handle list) and from version 7
    // the child renderers; from version 4 references C and D; handles that
    // versions 5-9 carry are dropped. Then Reset. Another version, a failing
    // object part, data that ends early, or more descriptions than the
    // tables hold (both description lists are then emptied) skips the block
    // and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the three lists as copies owned by this renderer, the
    // references, child renderers, light set and observer.
    void AssignCopy(const cBase* source) override;
    // The object part; the buffer descriptions, surface descriptions and
    // steps; then references B and A, the child renderers, references C and
    // D and the light set.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Stores the output size and makes the persistent surfaces of the
    // descriptions. False when a surface cannot be made (on this console for
    // any description that needs a surface of its own).
    bool Initialize(int width, int height);
    // Releases the persistent surfaces.
    void Uninitialize();

    // Makes the view surfaces, the named-surface table and the buffer
    // targets for one view drawn into target (null: the frame) at viewport.
    // False when a surface or a buffer target cannot be made; End is still
    // called and releases what was made.
    bool Begin(eDrawContext& dc, eRenderTarget* target, int surfaceIndex, const eViewport& viewport);
    // Without reuse and without a target, copies the first colour-bound view
    // surface into the frame; then releases the buffer targets and the view
    // surfaces of this renderer's own and clears the named surfaces.
    void End(eDrawContext& dc, eRenderTarget* target, int surfaceIndex, const eViewport& viewport);

    // One surface per description into out: the target's own for bindings,
    // the persistent ones under reuse, otherwise the observer's or new ones.
    // False at the first that cannot be had (those made stay in out).
    bool AllocateSurfaces(bool reuse, eRenderSurface** out, eRenderTarget* target, const eViewport& viewport);
    // Empties every entry; frees only the surfaces this renderer made.
    void FreeSurfaces(bool reuse, eRenderSurface** surfaces, eRenderTarget* target, const eViewport& viewport);

    // The target a step naming bufferId draws into. Id 0 names no buffer:
    // true with null, the step draws into whatever is current. A described id
    // gives that buffer's target. False when no description has the id: the
    // step is not drawn.
    bool FindBufferTarget(uint32_t bufferId, eRenderTarget** target) const;

    // References A and B as renderers; none when they name no renderer.
    cHandleT<eRenderer> GetShadowRenderer() const { return AsRenderer(m_referenceA); }
    cHandleT<eRenderer> GetSoftShadowRenderer() const { return AsRenderer(m_referenceB); }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The surface index the current view was begun with (the face of a cube
    // being captured); render targets hand it back when they are released.
    int GetSurfaceIndex() const { return m_nSurfaceIndex; }
    const eViewport& GetViewport() const { return m_viewport; }
    eRendererObserver* GetObserver() const { return m_pObserver; }
    void SetObserver(eRendererObserver* observer) { m_pObserver = observer; }

    eRenderSurface* GetPersistentSurface(int i) const { return m_pPersistentSurfaces[i]; }
    eRenderSurface* GetViewSurface(int i) const { return m_pViewSurfaces[i]; }
    eRenderTarget* GetBufferTarget(int i) const { return m_pBufferTargets[i]; }
    eRenderSurface* GetNamedSurface(int slot) const { return m_pNamedSurfaces[slot]; }

    // Console half: renderers need no memory or set-up of their own on this
    // console.
    static void AllocateRendererMemory(int bytes);
    bool PlatformInitialize(int width, int height);
    void PlatformUninitialize();

    cBaseArrayT<eRenderBufferSurface> m_surfaces;
    cBaseArrayT<eRenderBuffer> m_buffers;
    cBaseArrayT<eRenderEntry> m_steps; // run in order
    // The renderers that draw the lights' shadow maps, hard (A) and soft
    // (B); the other references are stored, copied and visited only.
    cHandle m_referenceA;
    cHandle m_referenceB;
    cArray<cHandleT<eRenderer>> m_childRenderers;
    cHandle m_referenceC;
    cHandle m_referenceD;
    // The light materials of this renderer.
    cHandleT<eRendererLightSet> m_lightSet;

private:
    static cHandleT<eRenderer> AsRenderer(const cHandle& handle);
    // The views drawn at the output size may use the persistent surfaces.
    bool Reuses(const eViewport& viewport) const;
    // The view surface of the first description with that id; null when
    // none has it.
    eRenderSurface* FindViewSurface(uint32_t id) const;
    // The surface descriptions the tables hold.
    int NumSurfaces() const;
    // The surface of the description's that the observer provides, if any.
    eRenderSurface* ObserverSurface(const eRenderBufferSurface& d, const eViewport& viewport) const;
    // Copies the view into the frame through the configuration's copy
    // material.
    void CopyToFrame(eDrawContext& dc, const eViewport& viewport);

    eRendererObserver* m_pObserver = nullptr; // not stored
    eRenderSurface* m_pPersistentSurfaces[kMaxSurfaces] = {};
    eRenderSurface* m_pViewSurfaces[kMaxSurfaces] = {};
    eRenderTarget* m_pBufferTargets[kMaxBuffers] = {};
    eRenderSurface* m_pNamedSurfaces[kNumNamedSurfaces] = {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSurfaceIndex = 0;
    eViewport m_viewport{0, 0, 0, 0};
};
