// Drawing a map frame: the overlay of a viewport's view (when it clears and
// draws, and that it always releases the textures its dialogs referenced),
// a frame whose views the context refuses, the split-screen border and the
// views' occlusion buffers.
#include "engine/geom/eGeom.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eRendererConfig.h"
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
    mutable std::vector<int> log;
};

// A dialog that records the depth its interface had when it drew.
class DepthDialog : public gcUIDialogInstance
{
public:
    using gcUIDialogInstance::Draw;
    void Draw(eDrawContext&, const eCamera&, const mOCS&, float opacity) override
    {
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
        ui.SetDepth(5.0f);

        eDrawContext dc;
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
    eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>();
    map->Draw();
    int balance = 0;
    for (int v : m_root.log)
        balance += v;
    EXPECT_EQ(balance, 0);
    m_dialog.Detach();
    delete map;
}
// Counts the draws the graphics processor executes.
void CountDraws(const GXCall& call, void* context)
{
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
    const int none = DrawsOfAFrame();
    for (int views = 1; views <= 3; ++views)
    {
        gcViewport::Get(views - 1)->SetEnabled(true);
        gcViewport::Get(views - 1)->SetEnabled3D(true);
        extra.push_back(DrawsOfAFrame() - none);
    }
    const int border = DrawsOfABorder();
    ASSERT_GT(border, 0);
    EXPECT_EQ(extra, (std::vector<int>{0, border, border})) << "1, 2 and 3 views";

    // A viewport that shows no 3-D is no view.
    gcViewport::Get(1)->SetEnabled3D(false);
    gcViewport::Get(2)->SetEnabled3D(false);
    EXPECT_EQ(DrawsOfAFrame() - none, 0);
}

TEST_F(MapDrawFrameTest, AViewTakesAnOcclusionBufferOnlyWhenOcclusionIsOn)
{
    ASSERT_TRUE(eGeom::Initialize()); // the buffers' memory
    eOcclusionBuffer* const saved = eOcclusionBufferMgr::s_pBuffers[0];
    {
        eOcclusionBuffer buffer;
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
        EXPECT_EQ(buffer.GetWidth(), 640u / 8) << "rendered for the view";
        EXPECT_FALSE(buffer.IsInUse()) << "given back";
        eOcclusionBufferMgr::s_pBuffers[0] = saved;
    }
    eGeom::Uninitialize();
}
} // namespace gcMapDrawTestNs
