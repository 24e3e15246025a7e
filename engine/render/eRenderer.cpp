/*
 * Turns the stored surface and buffer descriptions of a renderer into real surfaces and render
 * targets, and gives them back. Initialize makes the persistent surfaces for the output size. For
 * each view, Begin fills the view surfaces from those, from the target being drawn or from new
 * ones, and builds one buffer target per buffer description; steps look these up by id until End
 * releases them. End works out again which surfaces were borrowed, so it must be given the same
 * target and viewport as Begin. The run-time tables run parallel to the description lists, which
 * must not change while surfaces are held.
 */
#include "engine/render/eRenderer.h"

#include "core/cReadBlock.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderSurfaceMgr.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "engine/render/eRendererObserver.h"

#include <algorithm>

C_REFLECTED_TYPE(eRenderer, "Renderer", 0x35A1D483, &eRenderer::New, "Renderers", "ren", 5)

namespace
{
// Reads count stored handles and drops them.
bool SkipHandles(cReadBlock& block, cMemPool* pool, uint32_t count)
{
    // One handle serves for the whole run, as nothing read into it is kept. The first handle that
    // cannot be read ends the loop, so a count larger than the data is not followed to its end.
    cHandle dropped;
    for (uint32_t i = 0; i < count; ++i)
        if (!dropped.SkipRead(block, pool))
            return false;
    return true;
}

// A stored count, then that many dropped handles.
bool SkipHandleList(cReadBlock& block, cMemPool* pool)
{
    uint32_t count = 0;
    return block.Read(count) && SkipHandles(block, pool, count);
}
} // namespace

eRenderer::eRenderer(cBase* owner) : cObject(owner), m_surfaces(this), m_buffers(this), m_steps(this) {}

eRenderer::~eRenderer()
{
    // A renderer deleted while still initialised releases its persistent
    // surfaces (after Uninitialize there are none left to free).
    FreeSurfaces(false, m_pPersistentSurfaces, nullptr, eViewport(0, 0, m_nWidth, m_nHeight));
    // The descriptions are removed only after FreeSurfaces, which walks them to find what to free;
    // with an empty list it would free nothing.
    m_childRenderers.RemoveAll();
    m_steps.RemoveAll();
    m_buffers.RemoveAll();
    m_surfaces.RemoveAll();
}

bool eRenderer::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The fields follow one another without tags, so each version test must stay in its place.
    // Version 1 holds only the steps after the object part, while version 8 holds a dropped list,
    // the steps, A, B, another dropped list, the child renderers, C, D, then 1 and 39 dropped
    // handles.
    const uint32_t version = block.GetVersion();
    bool ok = true;
    if (version >= 9)
    {
        ok = m_surfaces.Read(block) && m_buffers.Read(block);
        // Checked even when the read failed, so neither list is left longer than the run-time
        // tables that are indexed alongside it.
        if (m_surfaces.GetSize() > kMaxSurfaces || m_buffers.GetSize() > kMaxBuffers)
        {
            m_surfaces.RemoveAll();
            m_buffers.RemoveAll();
            ok = false;
        }
    }
    else if (version >= 2)
    {
        ok = SkipHandleList(block, pool);
    }
    ok = ok && m_steps.Read(block);
    if (ok && version >= 10)
        ok = block.Read(m_lightSet);
    if (ok && version >= 3)
    {
        // Both are emptied before either is read, so a failure in A leaves B empty instead of
        // holding its earlier value.
        m_referenceA.Empty();
        m_referenceB.Empty();
        ok = m_referenceA.Read(block, pool) && m_referenceB.Read(block, pool);
        if (ok && version <= 10)
            ok = SkipHandleList(block, pool);
        if (ok && version >= 7)
            ok = block.Read(m_childRenderers);
    }
    if (ok && version >= 4)
    {
        m_referenceC.Empty();
        m_referenceD.Empty();
        ok = m_referenceC.Read(block, pool) && m_referenceD.Read(block, pool);
    }
    if (ok && version >= 6 && version <= 8)
        ok = SkipHandles(block, pool, 1);
    // Version 5 drops 36 handles here, versions 6 and 7 drop 1 and then 36, version 8 drops 1 and
    // then 39, and version 9 drops 39.
    if (ok && version >= 5 && version <= 9)
        ok = SkipHandles(block, pool, version >= 8 ? 39 : 36);
    // Runs after a failed read too, on whatever fields were filled by then.
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

// The run-time surface and target tables and the output size are not taken over, so two renderers
// never come to release the same surfaces. The observer is shared as a plain pointer that neither
// renderer deletes.
void eRenderer::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* other = static_cast<const eRenderer*>(source);
    m_surfaces = other->m_surfaces;
    m_buffers = other->m_buffers;
    m_steps = other->m_steps;
    m_referenceA = other->m_referenceA;
    m_referenceB = other->m_referenceB;
    m_childRenderers = other->m_childRenderers;
    m_referenceC = other->m_referenceC;
    m_referenceD = other->m_referenceD;
    m_lightSet = other->m_lightSet;
    m_pObserver = other->m_pObserver;
}

void eRenderer::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The owned elements are not reported themselves; each is asked to visit its own references,
    // with this renderer as the one it was reached from.
    const cBaseArray* owned[] = {&m_buffers, &m_surfaces, &m_steps};
    for (const cBaseArray* list : owned)
        for (int i = 0; i < list->GetSize(); ++i)
            if (cBase* element = (*list)[i])
                element->VisitReferences(mark, this, callback, user, pass);
    cObject::VisitReference(m_referenceB.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_referenceA.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_childRenderers.GetSize(); ++i)
        cObject::VisitReference(m_childRenderers[i].Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_referenceC.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_referenceD.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_lightSet.Get(), mark, this, callback, user, pass);
}

int eRenderer::NumSurfaces() const
{
    // The list is public and can grow by other means than Read, so the bound is applied at each
    // use. With 40 descriptions only the first 32 are handled.
    return std::min(m_surfaces.GetSize(), kMaxSurfaces);
}

bool eRenderer::Initialize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    // Only surfaces of the renderer's own are added up; those bound to a target's colour or depth
    // are left out of the sum.
    int bytes = 0;
    for (int i = 0; i < NumSurfaces(); ++i)
    {
        const eRenderBufferSurface* d = m_surfaces[i];
        if (d && d->m_nSource == eRenderBufferSurface::kSourceOwn)
            bytes += eRenderSurface::GetSize(eRenderSurface::kSurfaceType2D, d->m_format, width, height,
                                             d->GetAllocationFlags());
    }
    AllocateRendererMemory(bytes);
    // With no target given, bound descriptions get persistent surfaces as well. Views without a
    // target then find them through reuse.
    if (!AllocateSurfaces(false, m_pPersistentSurfaces, nullptr, eViewport(0, 0, width, height)))
        return false;
    return PlatformInitialize(width, height);
}

void eRenderer::Uninitialize()
{
    PlatformUninitialize();
    FreeSurfaces(false, m_pPersistentSurfaces, nullptr, eViewport(0, 0, m_nWidth, m_nHeight));
}

// Asked once when surfaces are made and again when they are freed, where a non-null answer means
// the surface is not this renderer's. The observer must therefore answer alike both times.
eRenderSurface* eRenderer::ObserverSurface(const eRenderBufferSurface& d, const eViewport& viewport) const
{
    if (!m_pObserver)
        return nullptr;
    return m_pObserver->FindSurface(d.m_format, static_cast<int>(d.m_nNamedSlot), viewport.m_w, viewport.m_h);
}

// The order of the cases is the order of preference: the target's surface, the persistent one,
// none for an empty format, the observer's, and last a new one. FreeSurfaces repeats these tests
// to tell borrowed surfaces from made ones, so a change here needs the same change there.
bool eRenderer::AllocateSurfaces(bool reuse, eRenderSurface** out, eRenderTarget* target, const eViewport& viewport)
{
    for (int i = 0; i < NumSurfaces(); ++i)
    {
        const eRenderBufferSurface* d = m_surfaces[i];
        if (!d)
            continue;
        const bool bindsColor = d->m_nSource == eRenderBufferSurface::kSourceTargetColor;
        const bool bindsDepth = d->m_nSource == eRenderBufferSurface::kSourceTargetDepth;
        if (bindsColor && target && target->GetColorSurface(0))
        {
            out[i] = target->GetColorSurface(0);
            continue;
        }
        if (bindsDepth && target && target->GetDepthSurface())
        {
            out[i] = target->GetDepthSurface();
            continue;
        }
        if (reuse)
        {
            out[i] = m_pPersistentSurfaces[i];
            continue;
        }
        // A description without a format is left empty and does not count as a failure. Bound
        // descriptions go on, since they need a surface even when the target could not supply one.
        if (d->m_format == eRenderSurface::kFormatNone && !bindsColor && !bindsDepth)
        {
            out[i] = nullptr;
            continue;
        }
        out[i] = ObserverSurface(*d, viewport);
        if (!out[i])
        {
            // The extra flag is set only at the full output size: 0x100 for a colour binding,
            // 0x200 for a depth binding.
            unsigned flags = d->GetAllocationFlags();
            if (viewport.m_w == m_nWidth && viewport.m_h == m_nHeight)
                flags |= bindsColor ? 0x100u : bindsDepth ? 0x200u : 0u;
            // Puts the value into the top two bits of the flags; 1 becomes 0x40000000.
            flags |= d->m_nHighBits << 30;
            out[i] = eRenderSurfaceMgr::Allocate(eRenderSurface::kSurfaceType2D, d->m_format, viewport.m_w,
                                                 viewport.m_h, flags);
        }
        if (!out[i])
            return false;
    }
    return true;
}

void eRenderer::FreeSurfaces(bool reuse, eRenderSurface** surfaces, eRenderTarget* target,
                             const eViewport& viewport)
{
    for (int i = 0; i < NumSurfaces(); ++i)
    {
        const eRenderBufferSurface* d = m_surfaces[i];
        if (!d || !surfaces[i])
            continue;
        // A binding counts as borrowed only if the target really had such a surface. Otherwise
        // AllocateSurfaces fell through to another source, and the surface may have to be freed
        // here.
        const bool bound =
            (d->m_nSource == eRenderBufferSurface::kSourceTargetColor && target && target->GetColorSurface(0)) ||
            (d->m_nSource == eRenderBufferSurface::kSourceTargetDepth && target && target->GetDepthSurface());
        if (!bound && !reuse && !ObserverSurface(*d, viewport))
            eRenderSurfaceMgr::Free(surfaces[i]);
        // Cleared whether freed or borrowed, so a second call finds nothing to free and a later
        // Begin that stops early leaves no old pointers behind.
        surfaces[i] = nullptr;
    }
}

bool eRenderer::Reuses(const eViewport& viewport) const
{
    // With an output of 640 by 480, a viewport of 0, 0, 640, 480 reuses the persistent surfaces.
    // One of 320 by 480 does so only where the console can use a viewport texture.
    return eRenderTargetMgr::CanUseViewportTexture() || viewport == eViewport(0, 0, m_nWidth, m_nHeight);
}

eRenderSurface* eRenderer::FindViewSurface(uint32_t id) const
{
    for (int i = 0; i < NumSurfaces(); ++i)
        if (const eRenderBufferSurface* d = m_surfaces[i]; d && d->m_nId == id)
            return m_pViewSurfaces[i];
    return nullptr;
}

bool eRenderer::Begin(eDrawContext&, eRenderTarget* target, int surfaceIndex, const eViewport& viewport)
{
    if (!AllocateSurfaces(Reuses(viewport), m_pViewSurfaces, target, viewport))
        return false;
    // When two descriptions name the same slot, the later one wins.
    for (int i = 0; i < NumSurfaces(); ++i)
        if (const eRenderBufferSurface* d = m_surfaces[i]; d && d->HasNamedSlot())
            m_pNamedSurfaces[d->m_nNamedSlot] = m_pViewSurfaces[i];
    const int buffers = std::min(m_buffers.GetSize(), kMaxBuffers);
    for (int b = 0; b < buffers; ++b)
    {
        const eRenderBuffer* buffer = m_buffers[b];
        if (!buffer)
            continue;
        eRenderSurface* colors[eRenderBuffer::kNumColorSurfaces];
        // An id that no description has gives null, so a buffer may leave colour slots or its
        // depth unused.
        for (int c = 0; c < eRenderBuffer::kNumColorSurfaces; ++c)
            colors[c] = FindViewSurface(buffer->m_nColorSurfaceIds[c]);
        m_pBufferTargets[b] = eRenderTargetMgr::Create(colors[0], colors[1], colors[2], colors[3],
                                                       FindViewSurface(buffer->m_nDepthSurfaceId));
        if (!m_pBufferTargets[b])
            return false;
    }
    // Recorded only once everything was made; a failed Begin leaves the values of the view before.
    m_nSurfaceIndex = surfaceIndex;
    m_viewport = viewport;
    return true;
}

void eRenderer::CopyToFrame(eDrawContext& dc, const eViewport& viewport)
{
    for (int i = 0; i < NumSurfaces(); ++i)
    {
        const eRenderBufferSurface* d = m_surfaces[i];
        if (!d || d->m_nSource != eRenderBufferSurface::kSourceTargetColor)
            continue;
        eRenderTarget* copy = eRenderTargetMgr::Create(m_pViewSurfaces[i], nullptr);
        eInstanceTexture::s_pInstanceInput = copy;
        eInstanceTexture::s_pViewport = nullptr;
        const eRendererConfig* config = eRendererConfig::Get();
        const eMaterial* material = config ? config->m_copyMaterial.Get() : nullptr;
        // The view surface was made at the viewport's size with its origin at 0, 0, so the place
        // in the frame is passed separately as x and y.
        dc.DrawQuad(eCamera(), material, eViewport(0, 0, viewport.m_w, viewport.m_h), viewport.m_x, viewport.m_y);
        eInstanceTexture::s_pInstanceInput = nullptr;
        eInstanceTexture::s_pViewport = nullptr;
        // The target only borrows the view surface. Freeing it returns the pool entry and leaves
        // the surface for FreeSurfaces.
        eRenderTargetMgr::Free(copy);
        return;
    }
}

void eRenderer::End(eDrawContext& dc, eRenderTarget* target, int, const eViewport& viewport)
{
    const bool reuse = Reuses(viewport);
    // The copy reads the view surfaces, so it has to come before anything is released.
    if (!reuse && !target)
        CopyToFrame(dc, viewport);
    // Walks the whole table, not just the described buffers, since Free ignores null. Buffer
    // targets go before the surfaces they borrow.
    for (eRenderTarget*& bufferTarget : m_pBufferTargets)
    {
        eRenderTargetMgr::Free(bufferTarget);
        bufferTarget = nullptr;
    }
    FreeSurfaces(reuse, m_pViewSurfaces, target, viewport);
    for (eRenderSurface*& named : m_pNamedSurfaces)
        named = nullptr;
}

bool eRenderer::FindBufferTarget(uint32_t bufferId, eRenderTarget** target) const
{
    *target = nullptr;
    if (bufferId == 0)
        return true;
    // The first buffer with the id is taken. Its target exists only between Begin and End; outside
    // them the answer is true with null.
    const int buffers = std::min(m_buffers.GetSize(), kMaxBuffers);
    for (int b = 0; b < buffers; ++b)
        if (const eRenderBuffer* buffer = m_buffers[b]; buffer && buffer->m_nId == bufferId)
        {
            *target = m_pBufferTargets[b];
            return true;
        }
    return false;
}

cHandleT<eRenderer> eRenderer::AsRenderer(const cHandle& handle)
{
    // The type is checked before the cast because references A and B are untyped handles that may
    // name another kind of object.
    const cObject* object = handle.Get();
    return object && object->IsA(Type()) ? cHandleT<eRenderer>(static_cast<const eRenderer*>(object))
                                         : cHandleT<eRenderer>();
}
