// Renderers: their stored form over every version, the limits of their
// description tables, and the surfaces and buffer targets they make for a
// view.
#include "engine/render/eRenderer.h"

#include "core/cMemPool.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderTargetMgr.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/render/RenderPools.h"
#include "tools/objectfile/RendererFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace renderer_test
{
using namespace renderer_files;
// Follows each stored block. Reading it back shows that the reader ended exactly where the block
// does.
constexpr uint32_t kMarker = 0x600DF00D;

// Writes renderers and steps to a stored file and reads them back. The objects live in the
// fixture's pool, and the tests delete them themselves.
class RendererReadTest : public ObjectFileFixture
{
protected:
    // Reads the renderer written by body; the marker after it must follow.
    bool Read(eRenderer* renderer, const std::function<void(ObjectFileWriter&)>& body)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = renderer->Read(*file, &m_pool);
        // Checked for refused blocks too: a failed read must still leave the file at the block's
        // end.
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        return ok;
    }
    // The caller has to delete the renderer.
    eRenderer* New() { return new (&m_pool) eRenderer(nullptr); }

    cDynamicMemPool m_pool{"renderers", 256 * 1024, 0};
};

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

TEST_F(RendererReadTest, ReadsTheNewestRendererWithItsDescriptionsAndSteps)
{
    Renderer stored;
    // The first description is a surface of the renderer's own with id 0xA; the second has source
    // 1, which binds it to the target's colour, and id 0xB.
    stored.surfaces = {{0, 1, 0, false, 3, 0, 0xA}, {1, 0, 1, true, 21, 2, 0xB}};
    Buffer buffer;
    buffer.colorIds[0] = 0xA;
    buffer.depthId = 0xB;
    buffer.id = 0x77;
    stored.buffers = {buffer};
    // Must equal the number of elements the function below writes, or the reader would stop early
    // or run on.
    stored.numSteps = 3;
    stored.steps = [](ObjectFileWriter& w) {
        Entry e;
        e.bufferId = 0x77;
        e.clearFlags = 3;
        e.useBackground = true;
        e.clearColor = 0xFF102030;
        e.clearDepth = 0.5f;
        e.clearStencil = 9;
        e.alwaysWireframe = true;
        e.followWireframe = false;
        BinElement(w, 15, e);
        QuadElement(w, 2);
        FixedFunctionElement(w, 0);
    };
    eRenderer* renderer = New();
    ASSERT_TRUE(Read(renderer, [&](ObjectFileWriter& w) { RendererBlock(w, stored); }));

    ASSERT_EQ(renderer->m_surfaces.GetSize(), 2);
    const eRenderBufferSurface* own = renderer->m_surfaces[0];
    const eRenderBufferSurface* bound = renderer->m_surfaces[1];
    ASSERT_TRUE(own && bound);
    EXPECT_EQ(own->m_format, eRenderSurface::kFormatColor);
    EXPECT_EQ(own->m_nNamedSlot, 3u);
    EXPECT_EQ(own->m_nId, 0xAu);
    EXPECT_EQ(own->GetAllocationFlags(), 0xC1u);
    EXPECT_EQ(bound->m_nSource, 1u);
    EXPECT_EQ(bound->m_format, eRenderSurface::kFormatColor) << "a colour binding takes the colour format";
    EXPECT_EQ(bound->m_nHighBits, 2u);
    // The sum is 0xCD. The stored high bits of 2 do not appear in it, whereas a named depth
    // surface with high bits of 1 gets 0x40000000 in the view test further down.
    EXPECT_EQ(bound->GetAllocationFlags(), 0xC1u | 0x04 | 0x08);
    EXPECT_EQ(bound->GetOwner(), renderer);

    ASSERT_EQ(renderer->m_buffers.GetSize(), 1);
    EXPECT_EQ(renderer->m_buffers[0]->m_nColorSurfaceIds[0], 0xAu);
    EXPECT_EQ(renderer->m_buffers[0]->m_nDepthSurfaceId, 0xBu);
    EXPECT_EQ(renderer->m_buffers[0]->m_nId, 0x77u);

    ASSERT_EQ(renderer->m_steps.GetSize(), 3);
    // The display names stand in for the step types and are listed in stored order, so they also
    // check that the order is kept.
    const char* names[] = {"Bin", "Quad", "FF"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(renderer->m_steps[i], nullptr);
        EXPECT_STREQ(renderer->m_steps[i]->GetDisplayName(), names[i]);
        // The steps are linked to the renderer that read them.
        EXPECT_EQ(renderer->m_steps[i]->GetRenderer(), renderer);
    }
    const eRenderEntry* bin = renderer->m_steps[0];
    EXPECT_EQ(bin->m_nBufferId, 0x77u);
    EXPECT_EQ(bin->m_nClearFlags, 3u);
    EXPECT_TRUE(bin->m_bUseBackgroundColor);
    EXPECT_EQ(bin->m_nClearColor, 0xFF102030u);
    EXPECT_EQ(bin->m_fClearDepth, 0.5f);
    EXPECT_EQ(bin->m_nClearStencil, 9);
    EXPECT_TRUE(bin->m_bAlwaysWireframe);
    EXPECT_FALSE(bin->m_bFollowWireframe);
    // The casts are sound because the display names were compared first.
    EXPECT_EQ(static_cast<const eRenderQuad*>(renderer->m_steps[1])->m_materials.GetSize(), 2);
    EXPECT_EQ(static_cast<const eRenderFixedFunction*>(renderer->m_steps[2])->m_nOperation, 0u);
    // The test sets no number of children, so the 2 is what the writer puts in by default.
    EXPECT_EQ(renderer->m_childRenderers.GetSize(), 2);

    // A copy owns copies of every element.
    eRenderer* copy = New();
    copy->AssignCopy(renderer);
    ASSERT_EQ(copy->m_steps.GetSize(), 3);
    EXPECT_NE(copy->m_steps[0], renderer->m_steps[0]);
    // A copied step that still pointed at the original would be left with a dead renderer once
    // that is deleted.
    EXPECT_EQ(copy->m_steps[0]->GetRenderer(), copy);
    EXPECT_EQ(copy->m_surfaces[1]->m_nId, 0xBu);
    EXPECT_EQ(copy->m_buffers[0]->m_nId, 0x77u);
    EXPECT_EQ(copy->m_childRenderers.GetSize(), 2);
    int visits = 0;
    copy->VisitReferences(0, nullptr, &CountVisit, &visits, 0);
    // That makes 7. The two child renderers add no visit of their own.
    EXPECT_EQ(visits, 1 + 1 + 2 + 3) << "the renderer, then each buffer, surface and step";
    // Both renderers can be deleted because they share no element.
    delete copy;
    delete renderer;
}

// The same content is written for versions 1 to 10, and what should arrive depends on the version
// alone. The two steps come last, so they are read properly only if everything before them was
// consumed in full.
TEST_F(RendererReadTest, EveryOlderVersionReadsWhatItHoldsAndSkipsWhatItDrops)
{
    for (uint32_t version = 1; version <= 10; ++version)
    {
        SCOPED_TRACE(version);
        Renderer stored;
        stored.version = version;
        stored.surfaces = {{0, 1, 0, false, 21, 0, 0xA}};
        stored.buffers = {Buffer{}};
        stored.numSteps = 2;
        stored.steps = [](ObjectFileWriter& w) {
            FixedFunctionElement(w, 1);
            // A bin element of version 11, older than the 15 used in the test above.
            BinElement(w, 11);
        };
        stored.numChildren = 3;
        eRenderer* renderer = New();
        ASSERT_TRUE(Read(renderer, [&](ObjectFileWriter& w) { RendererBlock(w, stored); }));
        // Surface and buffer descriptions arrive from version 9 on; before that both tables stay
        // empty.
        const int described = version >= 9 ? 1 : 0;
        EXPECT_EQ(renderer->m_surfaces.GetSize(), described);
        EXPECT_EQ(renderer->m_buffers.GetSize(), described);
        ASSERT_EQ(renderer->m_steps.GetSize(), 2) << "the steps follow whatever came before them";
        EXPECT_EQ(static_cast<const eRenderFixedFunction*>(renderer->m_steps[0])->m_nOperation, 1u);
        EXPECT_STREQ(renderer->m_steps[1]->GetDisplayName(), "Bin");
        // Child renderers arrive from version 7 on, so versions 7 and 8 have children without
        // descriptions.
        EXPECT_EQ(renderer->m_childRenderers.GetSize(), version >= 7 ? 3 : 0);
        delete renderer;
    }
    // On either side of the known versions. Read also checks the marker, so refusing a block
    // includes skipping it.
    for (uint32_t version : {0u, 12u})
    {
        SCOPED_TRACE(version);
        Renderer stored;
        stored.version = version;
        eRenderer* renderer = New();
        EXPECT_FALSE(Read(renderer, [&](ObjectFileWriter& w) { RendererBlock(w, stored); }));
        delete renderer;
    }
}

// The limits are inclusive: a table filled exactly to its maximum is read, and one entry more
// refuses the whole renderer.
TEST_F(RendererReadTest, MoreDescriptionsThanTheTablesHoldAreRefused)
{
    struct Case
    {
        const char* name;
        int surfaces;
        int buffers;
        bool ok;
    };
    const Case cases[] = {
        {"full tables", eRenderer::kMaxSurfaces, eRenderer::kMaxBuffers, true},
        {"one surface too many", eRenderer::kMaxSurfaces + 1, 1, false},
        {"one buffer too many", 1, eRenderer::kMaxBuffers + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Renderer stored;
        // Default descriptions are enough, since the counts decide here and not the contents.
        stored.surfaces.resize(c.surfaces);
        stored.buffers.resize(c.buffers);
        stored.numSteps = 1;
        stored.steps = [](ObjectFileWriter& w) { FixedFunctionElement(w, 0); };
        eRenderer* renderer = New();
        EXPECT_EQ(Read(renderer, [&](ObjectFileWriter& w) { RendererBlock(w, stored); }), c.ok);
        EXPECT_EQ(renderer->m_surfaces.GetSize(), c.ok ? c.surfaces : 0);
        // A refusal leaves both tables empty, including the one whose single entry would have
        // fitted.
        EXPECT_EQ(renderer->m_buffers.GetSize(), c.ok ? c.buffers : 0);
        EXPECT_EQ(renderer->m_steps.GetSize(), c.ok ? 1 : 0) << "nothing after the descriptions is read";
        delete renderer;
    }
}

TEST_F(RendererReadTest, EachStepVersionReadsItsSettings)
{
    struct Case
    {
        uint32_t version;
        uint32_t bufferId;
        uint32_t clearFlags;
        bool background;
    };
    // Version 1 stores three clear bytes (here 1, 0, 1) and no buffer id.
    const Case cases[] = {{1, 0, 5, false}, {2, 0x42, 6, false}, {3, 0x42, 6, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Entry e;
        e.bufferId = 0x42;
        e.clearFlags = c.version == 1 ? 5 : 6;
        e.useBackground = true;
        // 200 does not fit a signed byte, so a reader that took it as one would give -56.
        e.clearStencil = 200;
        e.followWireframe = false;
        auto* step = new (&m_pool) eRenderFixedFunction(nullptr);
        ObjectFileWriter w;
        // The 7 is the operation, written after the step's settings and unlike the other values
        // here.
        FixedFunctionBlock(w, 7, e, c.version);
        w.U32(kMarker);
        auto file = Open(w);
        ASSERT_TRUE(step->Read(*file, &m_pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(step->m_nBufferId, c.bufferId);
        EXPECT_EQ(step->m_nClearFlags, c.clearFlags);
        EXPECT_EQ(step->m_bUseBackgroundColor, c.background);
        EXPECT_EQ(step->m_nClearStencil, 200);
        EXPECT_FALSE(step->m_bFollowWireframe);
        EXPECT_EQ(step->m_nOperation, 7u) << "the operation follows the step's block";
        delete step;
    }
}

// Renderers built in code over the surface and target pools.
class RendererViewTest : public RenderPoolTest
{
protected:
    // The fields are filled before Reset because it works from them: a binding with source 1 that
    // is given kNone comes out with the colour format. The renderer takes the description over,
    // and the pointer returned is just for looking at it.
    eRenderBufferSurface* AddSurface(eRenderer& r, uint32_t source, eRenderSurface::eFormat format, uint32_t slot,
                                     uint32_t id, uint32_t highBits = 0)
    {
        auto* d = new (&m_pool) eRenderBufferSurface(nullptr);
        d->m_nSource = source;
        d->m_format = format;
        d->m_nNamedSlot = slot;
        d->m_nId = id;
        d->m_nHighBits = highBits;
        d->Reset(&m_pool, false);
        EXPECT_TRUE(r.m_surfaces.InsertAt(r.m_surfaces.GetSize(), d));
        return d;
    }
    // Colour ids go into the slots from 0 up, so the list must not be longer than the buffer's
    // array of ids. Slots that are not given keep the value from the constructor.
    eRenderBuffer* AddBuffer(eRenderer& r, std::initializer_list<uint32_t> colors, uint32_t depth, uint32_t id)
    {
        auto* b = new (&m_pool) eRenderBuffer(nullptr);
        int i = 0;
        for (uint32_t c : colors)
            b->m_nColorSurfaceIds[i++] = c;
        b->m_nDepthSurfaceId = depth;
        b->m_nId = id;
        EXPECT_TRUE(r.m_buffers.InsertAt(r.m_buffers.GetSize(), b));
        return b;
    }

    cDynamicMemPool m_pool{"renderer views", 64 * 1024, 0};
    eDrawContext m_dc;
};

// Follows one view from Initialize to Uninitialize. Initialize makes the surfaces, Begin borrows
// them and builds a target for each buffer, End drops the targets and the view's pointers, and
// Uninitialize frees the surfaces.
TEST_F(RendererViewTest, WithReuseViewsDrawIntoThePersistentSurfacesAndEndFreesOnlyTheBufferTargets)
{
    using namespace render_pools;
    HostSurfaces(true);
    auto* r = new (&m_pool) eRenderer(nullptr);
    AddSurface(*r, 0, kColor, 3, 0xA);
    AddSurface(*r, 0, kDepth, 3, 0xB, 1); // the same named slot: the later wins
    AddSurface(*r, 0, kNone, 21, 0xC);    // needs no surface
    // Colour 0 and depth name descriptions above. 0x999 names none, and slot 1 of the target
    // should simply stay empty.
    AddBuffer(*r, {0xA, 0x999}, 0xB, 0x77);
    ASSERT_TRUE(r->Initialize(640, 480));
    // Three descriptions give two surfaces, as the one without a format is passed over.
    ASSERT_EQ(UsedSurfaces(), 2);
    eRenderSurface* color = r->GetPersistentSurface(0);
    eRenderSurface* depth = r->GetPersistentSurface(1);
    ASSERT_TRUE(color && depth);
    EXPECT_EQ(r->GetPersistentSurface(2), nullptr);
    EXPECT_EQ(color->m_nFlags, 0xC1u);
    // Made up of the usual 0xC1, 0x30 for a named depth surface, and the high bits value 1 moved
    // up to 0x40000000.
    EXPECT_EQ(depth->m_nFlags, 0x400000F1u) << "a named depth surface and the high bits";
    EXPECT_EQ(color->m_nWidth, 640);

    // A quarter of the 640 by 480 surfaces, which are used for this view all the same.
    const eViewport half(0, 0, 320, 240);
    ASSERT_TRUE(r->Begin(m_dc, nullptr, 2, half));
    EXPECT_EQ(r->GetSurfaceIndex(), 2);
    EXPECT_EQ(r->GetViewSurface(0), color);
    EXPECT_EQ(r->GetViewSurface(1), depth);
    // Colour and depth share slot 3, and the description added last is the one found under it.
    EXPECT_EQ(r->GetNamedSurface(3), depth);
    EXPECT_EQ(UsedSurfaces(), 2) << "nothing new for a view";
    // Buffer targets are looked up by position here, and by id through FindBufferTarget below.
    eRenderTarget* target = r->GetBufferTarget(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetColorSurface(0), color);
    EXPECT_EQ(target->GetColorSurface(1), nullptr) << "an id no description carries";
    EXPECT_EQ(target->GetDepthSurface(), depth);

    // Starts as a pointer that is neither null nor valid, so the null checked below can only have
    // been written by the call. It must not be followed.
    eRenderTarget* found = reinterpret_cast<eRenderTarget*>(1);
    EXPECT_TRUE(r->FindBufferTarget(0, &found)) << "id 0 draws into the current target";
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(r->FindBufferTarget(0x77, &found));
    EXPECT_EQ(found, target);
    // False differs from true with a null target: the first means there is nothing to draw into,
    // the second means the current target is used.
    EXPECT_FALSE(r->FindBufferTarget(0x78, &found)) << "an undescribed id is not drawn";

    r->End(m_dc, nullptr, 2, half);
    EXPECT_EQ(UsedTargets(), 0);
    EXPECT_EQ(UsedSurfaces(), 2) << "the persistent surfaces stay";
    // The pointers for the view are cleared, or a later caller could reach a target that is
    // already back in the pool.
    EXPECT_EQ(r->GetBufferTarget(0), nullptr);
    EXPECT_EQ(r->GetViewSurface(0), nullptr);
    EXPECT_EQ(r->GetNamedSurface(3), nullptr);
    r->Uninitialize();
    EXPECT_EQ(UsedSurfaces(), 0);
    delete r;
}

// A renderer deleted while still initialised gives its persistent
// surfaces back; one that was uninitialised first frees nothing twice.
TEST_F(RendererViewTest, DeletingAnInitialisedRendererFreesItsPersistentSurfaces)
{
    using namespace render_pools;
    HostSurfaces(true);
    // Both orders have to end at no surfaces used; the second would upset the count if the
    // destructor released them again.
    for (const bool uninitialiseFirst : {false, true})
    {
        auto* r = new (&m_pool) eRenderer(nullptr);
        AddSurface(*r, 0, kColor, 3, 0xA);
        AddSurface(*r, 0, kDepth, 4, 0xB);
        ASSERT_TRUE(r->Initialize(640, 480));
        ASSERT_EQ(UsedSurfaces(), 2);
        if (uninitialiseFirst)
            r->Uninitialize();
        delete r;
        EXPECT_EQ(UsedSurfaces(), 0) << "uninitialised first: " << uninitialiseFirst;
    }
}

TEST_F(RendererViewTest, BindingsTakeTheTargetsSurfacesAndNeverFreeThem)
{
    using namespace render_pools;
    HostSurfaces(true);
    auto* r = new (&m_pool) eRenderer(nullptr);
    // Source 1 binds the target's colour and source 2 its depth. The format is left at kNone for
    // Reset to fill in.
    eRenderBufferSurface* colorBinding = AddSurface(*r, 1, kNone, 21, 0xA);
    AddSurface(*r, 2, kNone, 21, 0xB);
    EXPECT_EQ(colorBinding->m_format, kColor);
    // Without a target to bind to, the renderer makes surfaces of its own,
    // marked as standing in for the view's full-size colour and depth.
    ASSERT_TRUE(r->Initialize(640, 480));
    ASSERT_EQ(UsedSurfaces(), 2);
    EXPECT_EQ(r->GetPersistentSurface(0)->m_nFlags, 0x1C1u);
    EXPECT_EQ(r->GetPersistentSurface(1)->m_nFlags, 0x2C1u);

    // Brings two surfaces of its own, so four are now in use with the renderer's two.
    eRenderTarget* view = eRenderTargetMgr::Allocate(k2D, 640, 480, 0, kColor, kDepth);
    ASSERT_NE(view, nullptr);
    const eViewport full(0, 0, 640, 480);
    ASSERT_TRUE(r->Begin(m_dc, view, 0, full));
    EXPECT_EQ(r->GetViewSurface(0), view->GetColorSurface(0));
    EXPECT_EQ(r->GetViewSurface(1), view->GetDepthSurface());
    r->End(m_dc, view, 0, full);
    EXPECT_EQ(UsedSurfaces(), 4) << "the target's surfaces stay the target's";
    EXPECT_EQ(view->GetColorSurface(0)->m_bInUse, true);
    eRenderTargetMgr::Free(view);
    r->Uninitialize();
    delete r;
}

TEST_F(RendererViewTest, OnThisConsoleOnlyRenderersWithoutSurfacesOfTheirOwnInitialise)
{
    using namespace render_pools;
    // HostSurfaces is not called in this test, so surface creation is refused as on the console. A
    // renderer without descriptions does not ask for any.
    auto* empty = new (&m_pool) eRenderer(nullptr);
    EXPECT_TRUE(empty->Initialize(640, 480));
    EXPECT_TRUE(empty->Begin(m_dc, nullptr, 0, eViewport(0, 0, 640, 480)));
    empty->End(m_dc, nullptr, 0, eViewport(0, 0, 640, 480));
    empty->Uninitialize();
    EXPECT_EQ(UsedTargets(), 0);
    delete empty;

    auto* own = new (&m_pool) eRenderer(nullptr);
    AddSurface(*own, 0, kColor, 21, 0xA);
    EXPECT_FALSE(own->Initialize(640, 480)) << "no surface can be made";
    EXPECT_EQ(own->GetWidth(), 640) << "the size is kept all the same";
    // Has to work after an Initialize that failed, with no surfaces to give back.
    own->Uninitialize();
    EXPECT_EQ(UsedSurfaces(), 0);
    delete own;
}

TEST_F(RendererViewTest, EndAfterAFailedBeginReleasesWhatWasMade)
{
    // The buffers added below name no surfaces, so this test gets by without HostSurfaces; targets
    // are the one thing that can run out.
    auto* r = new (&m_pool) eRenderer(nullptr);
    AddBuffer(*r, {}, 0, 1);
    AddBuffer(*r, {}, 0, 2);
    ASSERT_TRUE(r->Initialize(640, 480));
    // Leave the target pool one target short of the two buffers.
    std::vector<eRenderTarget*> taken;
    // Surfaceless targets that fill the pool up to its last place.
    for (int i = 0; i < eRenderTargetMgr::kNumTargets - 1; ++i)
        taken.push_back(eRenderTargetMgr::Create(nullptr, nullptr));
    const eViewport full(0, 0, 640, 480);
    // The first buffer gets the last free target and the second gets none, which makes Begin fail
    // halfway.
    EXPECT_FALSE(r->Begin(m_dc, nullptr, 0, full));
    EXPECT_NE(r->GetBufferTarget(0), nullptr);
    EXPECT_EQ(r->GetBufferTarget(1), nullptr);
    // Begin does not undo its own work: the first buffer's target is still there after the
    // failure, so End has to be called even then.
    r->End(m_dc, nullptr, 0, full);
    // Back to what the test itself took: End returned the one target and touched none of the
    // others.
    EXPECT_EQ(UsedTargets(), eRenderTargetMgr::kNumTargets - 1);
    for (eRenderTarget* t : taken)
        eRenderTargetMgr::Free(t);
    r->Uninitialize();
    delete r;
}
} // namespace renderer_test
