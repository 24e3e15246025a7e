// The draw context's views, info groups, sub-culls and culling, and the
// order and drawing of one record list.
#include "engine/render/eDrawContext.h"
#include "engine/render/eDrawContextInfoSort.h"

#include "core/cLock.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eGeom.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "engine/world/eWorld.h"

namespace
{
// Cull writes this into m_nGeomMaskFlags afresh for each view, so flags left by one view do not
// reach the next.
constexpr uint32_t kViewGeomMaskFlags = 0x3000;
// A record with this scissor index is clipped to its camera's viewport instead of to an entry of
// m_scissors.
constexpr uint8_t kNoScissor = 255;

// Each qualifying render bin of the renderer, in step order.
template <class Fn>
void ForEachGroupBin(eRenderer& renderer, Fn fn)
{
    // Null steps, steps that are not bins and bins refusing an info group are passed over. Draw
    // counts skipped bins by the same test in the same order, so a change here must be matched
    // there.
    for (int i = 0; i < renderer.m_steps.GetSize(); ++i)
    {
        eRenderEntry* step = renderer.m_steps[i];
        if (step && step->IsA(eRenderBin::Type()))
        {
            auto* bin = static_cast<eRenderBin*>(step);
            if (bin->TakesInfoGroup())
                fn(bin);
        }
    }
}
} // namespace

// --- Views ---------------------------------------------------------------------

eDrawContext::ePrimaryCull::ePrimaryCull() : m_viewport(0, 0, 0, 0), m_eyePosition(0.0f, 0.0f, 0.0f)
{
    for (mPlane& plane : m_frustum.planes)
        plane.Set(mVec3(0.0f, 0.0f, 0.0f), 0.0f);
}

// Being noexcept matters: the new-expression then tests the result and runs no constructors on
// null, which lets AddPrimaryCull check for a failed allocation.
void* eDrawContext::ePrimaryCull::operator new[](size_t size, cMemPool* pool) noexcept
{
    return ::operator new(size, std::align_val_t(16), pool);
}

void eDrawContext::ePrimaryCull::operator delete[](void* p)
{
    cMemPool::FreePtr(p);
}

// The form paired with the pool version of new[]; the language calls it if a constructor throws
// while the array is being built.
void eDrawContext::ePrimaryCull::operator delete[](void* p, cMemPool*)
{
    cMemPool::FreePtr(p);
}

// Appends one view and gives it an empty info group for each qualifying bin of its renderer. The
// request is dropped silently when the handle yields no renderer or there is no room. Cull walks
// the views in the order added, Draw in the reverse order.
void eDrawContext::AddPrimaryCull(cHandleT<eRenderer> renderer, const eCamera& camera, const eViewport& viewport,
                                  const mFrustum& frustum, const mVec3& eyePosition, bool flipBFC,
                                  uint32_t geomCullFlags, uint32_t cullType, eRenderTarget* target,
                                  int32_t targetFace, tViewCallback overlay, tViewCallback postDraw,
                                  uint32_t userValue1, uint32_t userValue2)
{
    eRenderer* r = renderer.Get();
    // Without a config instance the limit is two views.
    const int capacity = eConfigBase::s_pInstance ? eConfigBase::s_pInstance->m_nMaxPrimaryCulls : 2;
    if (!r || capacity <= 0 || m_nNumPrimaryCulls >= capacity)
        return;
    if (!m_pPrimaryCulls)
    {
        // The array is made on the first view and is not grown here. Groups point at the cameras
        // inside it, so its elements must not move while those groups are in use.
        m_pPrimaryCulls = new (&s_cameraBinsPool) ePrimaryCull[static_cast<size_t>(capacity)];
        if (!m_pPrimaryCulls)
            return;
        m_nPrimaryCullCapacity = capacity;
    }
    // The limit is read again on each call but the array keeps its first size. If it was made for
    // 2 and the config now says 4, a third view passes the earlier test and is stopped here.
    if (m_nNumPrimaryCulls >= m_nPrimaryCullCapacity)
        return;

    ePrimaryCull& p = m_pPrimaryCulls[m_nNumPrimaryCulls++];
    p.m_pRenderer = r;
    p.m_viewport = viewport;
    p.m_camera = camera;
    p.m_frustum = frustum;
    p.m_eyePosition = eyePosition;
    p.m_pRenderTarget = target;
    p.m_nTargetFace = targetFace;
    p.m_bFlipBFC = flipBFC;
    p.m_nGeomCullFlags = geomCullFlags;
    p.m_nCullType = cullType;
    p.m_pOverlayCallback = overlay;
    p.m_pPostDrawCallback = postDraw;
    p.m_nUserValue1 = userValue1;
    p.m_nUserValue2 = userValue2;
    // Entries beyond the bins found must read as null, because Draw passes them on to the steps by
    // index.
    for (eInfoGroup*& list : p.m_groupLists)
        list = nullptr;

    // Every qualifying bin takes the next list index, even when the group
    // it should get is refused: the bins draw by that index.
    int next = 0;
    ForEachGroupBin(*r, [&](eRenderBin* bin) {
        // Bins past the last list get no group; Draw gives null to a step whose index is out of
        // that range.
        if (next >= kMaxGroupsPerView)
            return;
        // The group keeps a pointer to its camera, so it is given the view's own copy, not the
        // caller's parameter.
        eInfoGroup* group = CreateInfoGroup(bin, p.m_camera, nullptr, nullptr, bin->m_nExcludeMask, nullptr);
        if (group)
            group->m_pPrev = group->m_pNext = group;
        p.m_groupLists[next++] = group;
    });
}

eDrawContext::eInfoGroup* eDrawContext::CreateInfoGroup(eRenderBin* bin, const eCamera& camera, const eGeom* geom,
                                                        tGroupDrawCallback callback, uint32_t exclusionMask,
                                                        void* userData)
{
    // Groups come from a fixed array, and null means it is full. A new group has no records and no
    // links; the caller puts it in a ring. Camera, geom and user data are kept as pointers and
    // must outlive the group's drawing.
    if (m_nNumInfoGroups >= kMaxInfoGroups)
        return nullptr;
    eInfoGroup& g = m_infoGroups[m_nNumInfoGroups++];
    const eRenderPass* pass = bin->m_renderPass.Get();
    const eMaterialType* type = bin->m_materialType.Get();
    g.m_pCamera = &camera;
    g.m_pGeom = geom;
    g.m_pLayerOverride = bin->m_layerOverride.Get();
    g.m_pRenderPass = pass;
    g.m_pMaterialType = type;
    g.m_pBin = bin;
    g.m_pInfos = nullptr;
    g.m_pDrawCallback = callback;
    g.m_pPrev = g.m_pNext = nullptr;
    g.m_pUserData = userData;
    g.m_materialTypeGUID = type ? type->GetGUID() : cGUID();
    g.m_nExclusionMask = exclusionMask;
    g.m_nPassIndex = pass ? pass->m_nIndex : 0;
    return &g;
}

void eDrawContext::AddInfoGroup(cHandleT<eRenderer> renderer, const eCamera& camera, const eGeom* geom,
                                tGroupDrawCallback callback, uint32_t exclusionMask, void* userData)
{
    eRenderer* r = renderer.Get();
    if (!r)
        return;
    ForEachGroupBin(*r, [&](eRenderBin* bin) {
        // Tested before CreateInfoGroup, so no group slot is spent on a group that could not be
        // listed for culling.
        if (m_nNumCullGroups >= kMaxCullGroups)
            return;
        eInfoGroup* g = CreateInfoGroup(bin, camera, geom, callback, exclusionMask, userData);
        if (!g)
            return;
        if (!m_pPreDrawGroups)
        {
            g->m_pPrev = g->m_pNext = g;
            m_pPreDrawGroups = g;
        }
        else
        {
            // The head's m_pPrev is the tail, so appending needs no walk. Adding C to the ring A,
            // B finds B as tail, then links B to C and C back to A, and C becomes A's m_pPrev.
            eInfoGroup* tail = m_pPreDrawGroups->m_pPrev;
            tail->m_pNext = g;
            g->m_pPrev = tail;
            g->m_pNext = m_pPreDrawGroups;
            m_pPreDrawGroups->m_pPrev = g;
        }
        m_pCullGroups[m_nNumCullGroups++] = g;
    });
}

int eDrawContext::AddSubCull(const eGeom* geom, int32_t subCullFlags, uint32_t cullType, uint32_t value)
{
    // A full table gives -1, an index that DrawInfoList skips, so a record can hold the result
    // unchecked.
    if (m_nNumSubCulls >= kMaxSubCulls)
        return -1;
    eSubCullObject& s = m_subCulls[m_nNumSubCulls];
    s.m_pGeom = geom;
    s.m_nSubCullFlags = subCullFlags;
    s.m_nCullType = cullType;
    s.m_nSubCullValue = value;
    // Returns the index of the entry just filled: the first call returns 0 and leaves the count at
    // 1.
    return m_nNumSubCulls++;
}

void eDrawContext::SubCull(const eSubCullObject& subCull, ePrimaryCull* view)
{
    eCamera& camera = view->m_camera;
    // The view's own camera is changed for the call, and its groups point at that same camera, so
    // the cull type has to be put back afterwards.
    const uint32_t savedCullType = camera.GetCullType();
    camera.SetCullType(subCull.m_nCullType);
    const uint32_t cullId = eWorld::GetNewCullId();
    if (subCull.m_pGeom)
        subCull.m_pGeom->SubCull(*this, camera, cullId, static_cast<int>(subCull.m_nSubCullValue), view->m_viewport,
                                 view->m_frustum, static_cast<unsigned>(subCull.m_nSubCullFlags));
    camera.SetCullType(savedCullType);
}

// Runs the world's cull once for each view, with that view's groups as the ones to fill. The views
// must have been added first, and Draw comes after.
void eDrawContext::Cull(bool firstFlag)
{
    for (int i = 0; i < m_nNumPrimaryCulls; ++i)
    {
        ePrimaryCull* const saved = m_pCurPrimaryCull;
        ePrimaryCull& p = m_pPrimaryCulls[i];
        m_pCurPrimaryCull = &p;
        m_nGeomMaskFlags = kViewGeomMaskFlags;
        // Starting from zero keeps the previous view's groups out of this one. Null lists are left
        // out, so a position in m_pCullGroups need not equal the bin's list index.
        m_nNumCullGroups = 0;
        for (eInfoGroup* list : p.m_groupLists)
            if (list && m_nNumCullGroups < kMaxCullGroups)
                m_pCullGroups[m_nNumCullGroups++] = list;
        m_nGeomCullFlags = static_cast<uint16_t>(p.m_nGeomCullFlags);
        p.m_camera.SetCullType(p.m_nCullType);
        // Works on a copy, because Draw still needs the view's real position. Where the viewport
        // can be offset, a view at (320, 0) sized 320 by 480 is culled as (0, 0) with the same
        // size.
        eViewport v = p.m_viewport;
        if (eRenderTargetMgr::CanOffsetViewport())
            v.m_x = v.m_y = 0;
        p.m_camera.SetViewport(&v, true);
        // The caller's flag reaches only view 0; later views get false.
        if (m_pWorld)
            m_pWorld->Cull(*this, p.m_camera, v, p.m_frustum, p.m_eyePosition, firstFlag && i == 0);
        // A buffer set during this view's cull must not answer for the next view. With none set,
        // IsOccluded returns 2 without testing.
        m_pOcclusionBuffer = nullptr;
        m_pCurPrimaryCull = saved;
    }
}

int eDrawContext::IsOccluded(const eCamera& camera, const mOCS& frame, const mBox& box) const
{
    if (!m_pOcclusionBuffer)
        return 2;
    mVec3 corners[8];
    box.GetCorners(corners);
    return m_pOcclusionBuffer->IsOccluded(camera, frame, 8, corners);
}

int eDrawContext::IsOccluded(const eCamera& camera, const mOCS& frame, const mSphere& sphere) const
{
    mBox box;
    box.SetEmpty();
    // The box around a sphere reaches past it at the corners, so the test covers more space than
    // the sphere itself.
    box.Surround(sphere);
    return IsOccluded(camera, frame, box);
}

// --- Sorting and drawing one list -----------------------------------------------

void eDrawContext::DrawInfoGroup(eInfoGroup* group, const eCamera& fallback)
{
    // Drawing can nest, since a record's sub-culls draw groups of their own. Restoring the bin
    // lets the outer list go on with the right one.
    eRenderBin* const savedBin = m_pCurBin;
    m_pCurBin = group->m_pBin;
    // A callback replaces the sorted drawing of the records altogether. Otherwise the group's own
    // camera is preferred to the fallback.
    if (group->m_pDrawCallback)
        group->m_pDrawCallback(*this, group);
    else
        DrawInfoList(group->m_pInfos, group->m_pCamera ? *group->m_pCamera : fallback, true, true);
    m_pCurBin = savedBin;
}

void eDrawContext::DrawPreDrawGroups()
{
    eInfoGroup* const head = m_pPreDrawGroups;
    if (!head)
        return;
    eInfoGroup* g = head;
    // The ring is closed, so the test comes after the draw: a single group points to itself and is
    // drawn once.
    do
    {
        // Pre-draw groups always have a camera: AddInfoGroup is given one.
        DrawInfoGroup(g, *g->m_pCamera);
        g = g->m_pNext;
    } while (g && g != head);
    // Only the ring is emptied, so the next AddInfoGroup starts a new one. The group slots stay
    // counted as used.
    m_pPreDrawGroups = nullptr;
}

eDrawContext::eInfo* eDrawContext::DrawInfoList(eInfo* list, const eCamera& camera, bool useScissor, bool sort)
{
    if (!list)
        return nullptr;
    if (sort)
        eDrawContextInfoSort::Sort(list);
    ApplyCamera(camera);
    SetViewport(&camera.GetViewport(), false);

    const eGeom* prevGeom = nullptr;
    const eGeomTemplate* prevGeomTemplate = nullptr;
    // No record has been drawn yet, so the first one sets its scissor whatever its index.
    int lastScissor = -1;
    for (eInfo* r = list; r; r = r->m_pNext)
    {
        // SubCull needs the view's camera, viewport and frustum, so outside a view these records
        // are drawn without running their sub-culls.
        if ((r->m_nFlags & kInfoHasSubCulls) && m_pCurPrimaryCull)
        {
            bool ran = false;
            for (const int16_t index : r->m_nSubCulls)
            {
                // Only indices AddSubCull handed out this sequence name a sub-cull.
                if (index < 0 || index >= m_nNumSubCulls)
                    continue;
                // Records made by the sub-cull are drawn at once and their slots handed back by
                // resetting the count, so nothing may keep a pointer to them. Many sub-culls can
                // then share the same space.
                const int32_t savedInfos = m_nNumInfos;
                SubCull(m_subCulls[index], m_pCurPrimaryCull);
                DrawPreDrawGroups();
                m_nNumInfos = savedInfos;
                ran = true;
            }
            // What the sub-culls drew applied their own cameras, viewports
            // and scissors: this list's come back before its next record.
            if (ran)
            {
                ApplyCamera(camera);
                SetViewport(&camera.GetViewport(), false);
                lastScissor = -1;
            }
        }
        const eGeom* geom = r->m_pGeom;
        const eGeomTemplate* geomTemplate = geom ? geom->GetTemplate() : nullptr;
        if (geom)
            geom->PreDraw(*this, camera, *r);
        // Compares with the previous record only. Two records in a row of one geom give 0, while a
        // different geom with the same template gives kChangeObject alone.
        const uint32_t changes = (geom != prevGeom ? kChangeObject : 0u) |
                                 (geomTemplate != prevGeomTemplate ? kChangeTemplate : 0u);
        eState state(*this, &camera, r->m_pMaterial, r->m_pTemplate, r->m_nPassIndex, r->m_nVertexFormat,
                     r->m_nVertexType, r->m_nPixelFormat, r->m_pLayer, changes, r->m_nReserved);
        // Neighbouring records with the same index share one scissor call.
        if (useScissor && r->m_nScissorIndex != lastScissor)
        {
            SetScissor(r->m_nScissorIndex == kNoScissor ? &camera.GetViewport() : &m_scissors[r->m_nScissorIndex],
                       false);
            lastScissor = r->m_nScissorIndex;
        }
        prevGeom = geom;
        prevGeomTemplate = geomTemplate;
        // With neither material nor template, no blend or material state is applied here and the
        // geom draws with the bare state.
        if (r->m_pMaterial || r->m_pTemplate)
        {
            EnableAlphaBlend(r->NeedsAlphaBlend());
            ApplyMaterialState(state);
            if (geom)
                geom->Draw(*this, camera, *r, state);
            UnrefTextures(r->m_pMaterial, r->m_pTemplate, r->m_nPassIndex, r->m_nVertexFormat, r->m_nPixelFormat);
        }
        else if (geom)
        {
            geom->Draw(*this, camera, *r, state);
        }
    }
    // The last record's scissor and the cached material must not carry over into whatever is drawn
    // next.
    SetScissor(nullptr, false);
    ClearMaterialCache();
    return list;
}
