// Drawing a map frame: the overlay of a viewport's view (when it clears and
// draws, and that it always releases the textures its dialogs referenced),
// and a frame whose views the context refuses.
#include "engine/render/eDrawContext.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <vector>

namespace gcMapDrawTestNs
{
// A root widget that counts its texture references (+1) and releases (-1).
class CountingWidget : public gcUIWidgetInstance
{
public:
    void OnRefTextures(eDrawContext&, bool ref) override { log.push_back(ref ? 1 : -1); }
    void AssignCopy(const cBase*) override {}
    std::vector<int> log;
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
        m_dialog.SetRootWidget(&m_root);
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

    CountingWidget m_root;
    DepthDialog m_dialog;
};

TEST_F(MapDrawTest, TheOverlayDrawsOnlyWithContentYetAlwaysReleasesItsDialogsTextures)
{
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
        {false, true, gcUIDialogInstance::kStateShown, false, false, {-1}},
        {true, true, gcUIDialogInstance::kStateShown, false, true, {-1}},
        {true, true, gcUIDialogInstance::kStateShown | gcUIDialogInstance::kStateNoTextures, false, true, {}},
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
        dialog.SetRootWidget(&root);
        dialog.SetDrawVisible(true);
        dialog.SetStateWord(c.state);
        dialog.ui = &ui;
        if (c.dialog)
            ui.AddToDrawRing(&dialog);
        ui.GetFader(1).SetActive(c.fader);
        ui.SetDepth(5.0f);

        eDrawContext dc;
        gcMap::DrawUI(dc, nullptr, eViewport(), static_cast<unsigned>(i % 4), 0);
        EXPECT_EQ(ui.GetDepth() == 0.0f, c.overlay) << i;
        EXPECT_EQ(dialog.drawnAt, c.overlay && c.dialog ? std::vector<float>{0.0f} : std::vector<float>{}) << i;
        EXPECT_EQ(root.log, c.textures) << i;

        ui.GetFader(1).SetActive(false);
        ui.ClearDrawRing();
        slot->SetEnabled(false);
    }
}

TEST_F(MapDrawTest, AFrameWhoseViewsHaveNoRendererLeavesNoTextureReferenced)
{
    gcMap* map = cPoolNew<gcMap>(&m_pool);
    gcViewport::Get(0)->SetEnabled(true);
    gcViewport::Get(0)->GetUI().AddToDrawRing(&m_dialog);
    gcViewport::Get(2)->SetEnabled(true);
    m_dialog.SetDrawVisible(true);
    m_dialog.SetStateWord(gcUIDialogInstance::kStateShown);
    eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>();
    map->Draw();
    int balance = 0;
    for (int v : m_root.log)
        balance += v;
    EXPECT_EQ(balance, 0);
    gcViewport::Get(0)->GetUI().ClearDrawRing();
    delete map;
}
} // namespace gcMapDrawTestNs
