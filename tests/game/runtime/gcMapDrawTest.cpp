// Drawing a map frame: the overlay of a viewport's view (when it clears and
// draws, and that it always releases the textures its dialogs referenced),
// a frame whose views the context refuses, the split-screen border, the
// views' occlusion buffers and what a view culls: what lies before its
// camera wherever the camera stands and looks.
#include "engine/geom/eGeom.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "tests/support/TestUI.h"
#include "sdk/gx/GXCommand.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <vector>

namespace gcMapDrawTestNs
{
// A drawn widget of a dialog that counts its texture references (+1) and
// releases (-1).
class CountingWidget : public gcUIWidgetInstance
{
public:
    void OnRefTextures(eDrawContext&, bool ref) const override { log.push_back(ref ? 1 : -1); }
    void AssignCopy(const cBase*) override {}
    // Mutable because OnRefTextures is const and still has to add to the log.
    mutable std::vector<int> log;
};

// A dialog that records the depth its interface had when it drew.
class DepthDialog : public gcUIDialogInstance
{
public:
    using gcUIDialogInstance::Draw;
    void Draw(eDrawContext&, const eCamera&, const mOCS&, float opacity) override
    {
        // The depth is read at the moment of drawing, so a depth set only after the dialogs have
        // drawn would be noticed. The ui pointer is used without a check and must be set before
        // this runs.
        drawnAt.push_back(ui->GetDepth());
        EXPECT_EQ(opacity, 1.0f);
    }
    gcUI* ui = nullptr;
    std::vector<float> drawnAt;
};

class MapDrawTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        gcViewport::Initialize();
        UIBuild::AddDrawnChild(m_dialog, m_root);
    }
    void TearDown() override
    {
        // The viewports are static slots shared by all tests. Each goes back to disabled, with 3-D
        // allowed and both faders off, so that no view or overlay carries over.
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcViewport* viewport = gcViewport::Get(i);
            viewport->SetEnabled(false);
            viewport->SetEnabled3D(true);
            viewport->GetUI().GetFader(0).SetActive(false);
            viewport->GetUI().GetFader(1).SetActive(false);
        }
        GamePhaseFixture::TearDown();
    }

    DepthDialog m_dialog;
    CountingWidget m_root;
};

TEST_F(MapDrawTest, TheOverlayDrawsOnlyWithContentYetAlwaysReleasesItsDialogsTextures)
{
    // In the second case the viewport is disabled: nothing is drawn, yet the release still
    // happens. A dialog with kFlagNotDrawn gets its overlay and its Draw call but no release. In
    // the last case an active fader alone is reason enough for an overlay.
    constexpr uint32_t kShown = gcUIWidgetInstance::kFlagVisible;
    const struct
    {
        bool enabled;
        bool dialog;
        uint32_t state;
        bool fader;
        bool overlay;
        std::vector<int> textures;
    } cases[] = {
        {true, false, 0, false, false, {}},
        {false, true, kShown, false, false, {-1}},
        {true, true, kShown, false, true, {-1}},
        {true, true, kShown | gcUIWidgetInstance::kFlagNotDrawn, false, true, {}},
        {true, false, 0, true, true, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        // Five cases share four slots, so the last one uses slot 0 again. This is why each case
        // turns its fader and slot off at the end.
        gcViewport* slot = gcViewport::Get(static_cast<int>(i % 4));
        slot->SetEnabled(c.enabled);
        gcUI& ui = slot->GetUI();
        DepthDialog dialog;
        CountingWidget root;
        UIBuild::AddDrawnChild(dialog, root);
        dialog.ui = &ui;
        if (c.dialog)
            UIBuild::OpenForDrawing(ui, dialog, c.state);
        ui.GetFader(1).SetActive(c.fader);
        // 5 is a marker: an overlay that draws sets the depth to 0, and one that does not leaves
        // the 5 in place.
        ui.SetDepth(5.0f);

        eDrawContext dc;
        // Only the overlay step is called, without the step that takes the references. The log
        // therefore shows a -1 with no +1 before it.
        gcMap::DrawUI(dc, nullptr, eViewport(), static_cast<unsigned>(i % 4), 0);
        EXPECT_EQ(ui.GetDepth() == 0.0f, c.overlay) << i;
        EXPECT_EQ(dialog.drawnAt, c.overlay && c.dialog ? std::vector<float>{0.0f} : std::vector<float>{}) << i;
        EXPECT_EQ(root.log, c.textures) << i;

        ui.GetFader(1).SetActive(false);
        slot->SetEnabled(false);
    }
}

TEST_F(MapDrawTest, AFrameWhoseViewsHaveNoRendererLeavesNoTextureReferenced)
{
    gcMap* map = cPoolNew<gcMap>(&m_pool);
    gcViewport::Get(0)->SetEnabled(true);
    UIBuild::OpenForDrawing(gcViewport::Get(0)->GetUI(), m_dialog, gcUIWidgetInstance::kFlagVisible);
    gcViewport::Get(2)->SetEnabled(true);
    // With an empty renderer handle the context refuses the views, so the normal path through a
    // view is not taken.
    eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>();
    map->Draw();
    // Each reference counts +1 and each release -1, so a sum of 0 means that every texture taken
    // was given back. A frame that took none passes too.
    int balance = 0;
    for (int v : m_root.log)
        balance += v;
    EXPECT_EQ(balance, 0);
    // The viewport's interface outlives the fixture, so the dialog is detached before it is
    // destroyed with the other members.
    m_dialog.Detach();
    delete map;
}
// Counts the draws the graphics processor executes.
void CountDraws(const GXCall& call, void* context)
{
    // The context is the local counter that DrawsOf passes along with the hook, so the hook must
    // be removed before that function returns.
    if (call.id == kGXCallDraw)
        ++*static_cast<int*>(context);
}

// A renderer configuration with a copy material that draws; the views have
// no renderer, so they draw nothing of their own.
class MapDrawFrameTest : public MapDrawTest
{
protected:
    void SetUp() override
    {
        MapDrawTest::SetUp();
        ASSERT_TRUE(eDisplayList::Initialize());
        ASSERT_TRUE(eRendererConfig::Initialize());
        auto* materialTemplate = m_objects.New<eMaterialTemplate>();
        materialTemplate->m_materialType = m_objects.New<eMaterialType>(cGUID(0x6D61, 0x7064));
        // The array must have its one element before record 0 can be assigned.
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&m_pool);
        auto* copy = m_objects.New<eMaterial>();
        copy->m_template = materialTemplate;
        eRendererConfig::Get()->m_copyMaterial = copy;
        eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>();
        m_map = cPoolNew<gcMap>(&m_pool, nullptr, gcConfig::kRegionPreset0);
    }
    void TearDown() override
    {
        // The hook goes first because its context may be a counter that no longer exists. The map
        // is then deleted while the renderer configuration and display lists still stand, and the
        // objects are cleared after the configuration that points at the copy material.
        GXHostSetExecuteHook(nullptr, nullptr);
        delete m_map;
        eRendererConfig::Uninitialize();
        eDisplayList::Uninitialize();
        m_objects.Clear();
        MapDrawTest::TearDown();
    }

    // The draws executed for one frame: the map's, or a frame of its own.
    template <class F>
    static int DrawsOf(F draw)
    {
        int draws = 0;
        GXHostSetExecuteHook(&CountDraws, &draws);
        draw();
        // Draws are counted when they are executed, not when they are recorded. The flip pushes
        // the frame through while the hook is still set; without it, draws could be missed or land
        // in the next count.
        eVideo::Flip();
        GXHostSetExecuteHook(nullptr, nullptr);
        return draws;
    }
    int DrawsOfAFrame()
    {
        return DrawsOf([this] { m_map->Draw(); });
    }
    // What one split-screen border adds to a frame.
    static int DrawsOfABorder()
    {
        // Both frames are the same except for the border, so the difference is the border's own
        // cost. If the plain frame executed 1 draw and the other 5, the result would be 4.
        auto frame = [](bool border) {
            eDrawContext dc;
            dc.BeginFrame();
            if (border)
                dc.DrawSplitScreen();
            dc.EndFrame();
        };
        return DrawsOf([&] { frame(true); }) - DrawsOf([&] { frame(false); });
    }

    RegisteredObjects m_objects{&m_pool};
    gcMap* m_map = nullptr;
};

TEST_F(MapDrawFrameTest, TwoOrMoreViewsDrawOneSplitScreenBorder)
{
    std::vector<int> extra;
    // This is the frame with no view enabled. Subtracting it leaves only what the views add.
    const int none = DrawsOfAFrame();
    for (int views = 1; views <= 3; ++views)
    {
        // The views add up: the first pass enables slot 0, the second adds slot 1 and the third
        // slot 2.
        gcViewport::Get(views - 1)->SetEnabled(true);
        gcViewport::Get(views - 1)->SetEnabled3D(true);
        extra.push_back(DrawsOfAFrame() - none);
    }
    const int border = DrawsOfABorder();
    // Without this check a border that drew nothing would make all the expected numbers 0, and the
    // comparison would prove nothing.
    ASSERT_GT(border, 0);
    EXPECT_EQ(extra, (std::vector<int>{0, border, border})) << "1, 2 and 3 views";

    // A viewport that shows no 3-D is no view.
    gcViewport::Get(1)->SetEnabled3D(false);
    // Slot 0 is now the only view left, so the border must be gone although three viewports are
    // still enabled.
    gcViewport::Get(2)->SetEnabled3D(false);
    EXPECT_EQ(DrawsOfAFrame() - none, 0);
}

TEST_F(MapDrawFrameTest, AViewTakesAnOcclusionBufferOnlyWhenOcclusionIsOn)
{
    ASSERT_TRUE(eGeom::Initialize()); // the buffers' memory
    eOcclusionBuffer* const saved = eOcclusionBufferMgr::s_pBuffers[0];
    {
        eOcclusionBuffer buffer;
        // The test's own buffer stands in the first slot, so its width shows whether the view
        // rendered into it. The inner scope destroys it before eGeom::Uninitialize gives up the
        // memory it uses.
        eOcclusionBufferMgr::s_pBuffers[0] = &buffer;
        gcViewport* viewport = gcViewport::Get(0);
        viewport->SetEnabled(true);
        viewport->SetEnabled3D(true);
        const eViewport area(0, 0, 640, 480);
        viewport->GetCamera().GetDrawCamera().SetViewport(&area, false);

        eRendererConfig::Get()->m_bOcclusionEnabled = false;
        DrawsOfAFrame();
        EXPECT_EQ(buffer.GetWidth(), 0u) << "not taken, not rendered";

        eRendererConfig::Get()->m_bOcclusionEnabled = true;
        DrawsOfAFrame();
        // The buffer has one column for every 8 pixels of the view, so 640 gives 80.
        EXPECT_EQ(buffer.GetWidth(), 640u / 8) << "rendered for the view";
        EXPECT_FALSE(buffer.IsInUse()) << "given back";
        // The saved pointer is put back before the scope ends, or the manager would keep the
        // address of a destroyed buffer.
        eOcclusionBufferMgr::s_pBuffers[0] = saved;
    }
    eGeom::Uninitialize();
}

// A drawable sphere that only notes that a cull took it.
class CulledSphere : public eGeom
{
public:
    void Cull(eDrawContext&, const eCamera&, unsigned cullId, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
        m_drawState.m_nLastCullId = cullId;
        ++culls;
    }
    // Sets the transform and the bounding sphere together, so they agree on the position. Call it
    // before AddGeom, which is given the sphere computed here.
    void PlaceAt(const mVec3& centre)
    {
        m_drawState.m_localToWorld = mOCS(centre, mBasis::Identity());
        m_drawState.m_worldVisVolume = mSphere(centre, 0.5f);
        m_drawState.m_nGeomFlags = kFlagActive | kFlagDynamic;
        m_drawState.m_nCullFlags = 1;
    }
    mutable int culls = 0;
};

// The view of viewport 0 culls what lies in front of its camera, wherever
// the camera stands and whichever way it looks, and nothing outside that
// view: not what a camera at the origin looking along +y would see.
TEST_F(MapDrawFrameTest, AViewCullsWhatLiesBeforeItsCameraWhereverItStands)
{
    ASSERT_TRUE(eGeom::Initialize());        // the world's tree memory
    ASSERT_TRUE(eDrawContext::Initialize()); // the views' memory
    // SetUp left the renderer handle empty, which would make the context refuse the view. Culling
    // needs a real renderer.
    eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>(m_objects.New<eRenderer>());
    gcViewport* viewport = gcViewport::Get(0);
    viewport->SetEnabled(true);
    viewport->SetEnabled3D(true);
    eCamera& camera = viewport->GetCamera().GetDrawCamera();
    const eViewport area(0, 0, 640, 480);
    camera.SetViewport(&area, false);
    camera.SetFOV(60.0f, 0.1f, 100.0f);

    const mVec3 east(1.0f, 0.0f, 0.0f);
    const mVec3 north(0.0f, 1.0f, 0.0f);
    const mVec3 west(-1.0f, 0.0f, 0.0f);
    const mVec3 south(0.0f, -1.0f, 0.0f);
    const mVec3 up(0.0f, 0.0f, 1.0f);
    // The fixed sphere lies at (0, 10, 0). From 40 m east looking north it is 40 to the side and
    // 10 ahead, about 76 degrees off the axis, so it is not seen. From 30 m north looking south it
    // is 20 straight ahead, so it is seen. In the last case it is 10 to the side and 5 ahead,
    // about 63 degrees off.
    const struct
    {
        const char* what;
        mVec3 eye;
        mBasis basis; // right, forward, up
        bool seesNorthOfOrigin;
    } cases[] = {
        {"at the origin looking north", mVec3(0.0f, 0.0f, 0.0f), mBasis(east, north, up), true},
        {"40 m east looking north", mVec3(40.0f, 0.0f, 0.0f), mBasis(east, north, up), false},
        {"at the origin looking east", mVec3(0.0f, 0.0f, 0.0f), mBasis(south, east, up), false},
        {"30 m north looking south", mVec3(0.0f, 30.0f, 0.0f), mBasis(west, south, up), true},
        {"5 m east and 3 m up looking west", mVec3(5.0f, 0.0f, 3.0f), mBasis(north, west, up), false},
    };
    eWorld* world = m_map->GetWorld();
    ASSERT_NE(world, nullptr);
    for (const auto& c : cases)
    {
        // The spheres are made anew for each case, so their counts start at 0 and one frame must
        // give exactly 1 or 0.
        CulledSphere ahead;
        CulledSphere behind;
        CulledSphere northOfOrigin; // before a camera at the origin looking north
        // Ten units along the camera's own forward axis. For the camera at the origin looking
        // north this is the same point as the fixed sphere, and both must be culled.
        ahead.PlaceAt(mVec3(c.eye.x + 10.0f * c.basis.forward.x, c.eye.y + 10.0f * c.basis.forward.y,
                            c.eye.z + 10.0f * c.basis.forward.z));
        behind.PlaceAt(mVec3(c.eye.x - 10.0f * c.basis.forward.x, c.eye.y - 10.0f * c.basis.forward.y,
                             c.eye.z - 10.0f * c.basis.forward.z));
        northOfOrigin.PlaceAt(mVec3(0.0f, 10.0f, 0.0f));
        for (CulledSphere* geom : {&ahead, &behind, &northOfOrigin})
            world->AddGeom(geom, geom->GetGeomDrawState().GetWorldVisVolume());
        camera.SetCameraToWorld(mOCS(c.eye, c.basis), true, false);

        DrawsOfAFrame();
        EXPECT_EQ(ahead.culls, 1) << c.what;
        EXPECT_EQ(behind.culls, 0) << c.what;
        EXPECT_EQ(northOfOrigin.culls, c.seesNorthOfOrigin ? 1 : 0) << c.what;

        // The world was given the addresses of these locals, so they are taken out before the case
        // ends and destroys them.
        for (CulledSphere* geom : {&ahead, &behind, &northOfOrigin})
            world->RemoveGeom(geom);
    }
    // The handle is emptied first, then the two systems are shut down in the reverse of the order
    // in which they were started.
    eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>();
    eDrawContext::Uninitialize();
    eGeom::Uninitialize();
}
} // namespace gcMapDrawTestNs
