// UI geoms: the template's block and panel, activation running the
// template's event on the geom's own interface, update while busy, culling
// once per pass, drawing the dialogs' depth slabs, and the notifications
// that put the geom on its world's state-changed list.
#include "core/cMemAllocator.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGeom.h"
#include "game/ui/gcUIGeomTemplate.h"
#include "game/ui/gcViewport.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestUI.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace gcUIGeomTestNs
{

// Runs a function when its event runs.
class CallAction : public gcAction
{
public:
    explicit CallAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        if (call)
            call();
        return 0.0f;
    }
    void AssignCopy(const cBase*) override {}
    std::function<void()> call;
};

// A test widget whose bounds also reach along Y (the depth axis).
class DeepWidget : public cTestUIWidgetInstance
{
public:
    void OnPreUpdateSize() override
    {
        m_bounds.Extend(mVec3(-1.0f, -2.0f, -1.0f));
        m_bounds.Extend(mVec3(1.0f, 3.0f, 1.0f));
    }
    void AssignCopy(const cBase*) override {}
};

class UIGeomTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        geom.SetTemplatePointer(&geomTemplate);
        geom.Reset(Pool(), true);
    }
    void TearDown() override
    {
        geomTemplate.m_activationEvent.GetActions().GetActions().RemoveAll();
        geom.GetUI().CloseAllDialogs(true);
        geom.GetUI().HandleDrawListCmds();
        if (geom.GetWorld())
        {
            geom.TakeOutOfWorld();
            world.CleanGeomStateChangedList();
        }
        UIInstanceFixture::TearDown();
    }

    gcUIDialog* Dialog(const char* name)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        t->SetDialogFlags(0);
        t->GetRootWidget()->AddWidget(TestNode(t, "W", UITemplateBuilder::Sub(0)));
        t->Reset(Pool(), true);
        return t;
    }
    // The template's activation event opens the dialog in the current
    // interface and notes the self object it ran with.
    void OpenOnActivation(gcUIDialog* dialog)
    {
        auto* action = cPoolNew<CallAction>(Pool(), static_cast<cBase*>(&geomTemplate.m_activationEvent));
        action->call = [this, dialog] {
            ++activations;
            self = gcEvent::GetCurParams()->m_pObjects[0];
            opened = gcUI::s_pCurrent->OpenDialog(dialog);
        };
        geomTemplate.m_activationEvent.GetActions().Insert(0, action);
    }

    eWorld world;
    cTestUIWidgetInstance carrier;
    gcUIGeomTemplate geomTemplate;
    gcUIGeom geom{&carrier};
    int activations = 0;
    cBase* self = nullptr;
    gcUIDialogInstance* opened = nullptr;
};

// The template's block: versions 1 and 2, the flag from version 2 on, and
// the sizes that would make the panel's scale or placement infinite, not a
// number or mirrored refused like a block of another version or a failing
// base block; every read ends after the block. The accepted blocks are the
// fuzz target's geom template seeds (selector 3).
TEST_F(UIGeomTest, TheTemplateReadsItsBlockAndRefusesPanelsWithoutSize)
{
    struct Case
    {
        const char* name;
        std::function<void(UIFiles::GeomTemplate&)> change;
        bool ok;
        bool flag;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"geom_template_v2", [](UIFiles::GeomTemplate& g) { g.flag = 7; }, true, true},
        {"geom_template_v1", [](UIFiles::GeomTemplate& g) { g.version = 1; g.flag = 7; }, true, false},
        {"flag 0", [](UIFiles::GeomTemplate& g) { g.flag = 0; }, true, false},
        {"version 3", [](UIFiles::GeomTemplate& g) { g.version = 3; }, false, false},
        {"version 0", [](UIFiles::GeomTemplate& g) { g.version = 0; }, false, false},
        {"base version 9", [](UIFiles::GeomTemplate& g) { g.base.version = 9; }, false, false},
        {"width 0", [](UIFiles::GeomTemplate& g) { g.width = 0; }, false, false},
        {"height -1", [](UIFiles::GeomTemplate& g) { g.height = -1; }, false, false},
        {"infinite world size", [inf](UIFiles::GeomTemplate& g) { g.worldSize = inf; }, false, false},
        {"world size not a number", [](UIFiles::GeomTemplate& g) { g.worldSize = std::nanf(""); }, false, false},
        {"event version 9", [](UIFiles::GeomTemplate& g) { g.event.version = 9; }, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIFiles::GeomTemplate g;
        g.width = 320;
        g.height = 200;
        g.worldSize = 4.0f;
        g.event.labels = false;
        c.change(g);
        const auto block = [&](ObjectFileWriter& w) { UIFiles::GeomTemplateBlock(w, g); };
        if (c.ok && std::string(c.name).rfind("geom_template", 0) == 0)
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / c.name, SelectorSeed(3, block));
        gcUIGeomTemplate t;
        t.m_bFlag = !c.flag;
        auto file = Written(block);
        EXPECT_EQ(t.Read(*file, Pool()), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader ends after the block";
        if (c.ok)
        {
            EXPECT_EQ(t.m_bFlag, c.flag);
            EXPECT_EQ(t.m_nWidth, 320);
            EXPECT_EQ(t.m_nHeight, 200);
            EXPECT_EQ(t.m_fWorldSize, 4.0f);
        }
        else
        {
            EXPECT_EQ(t.m_nWidth, 640) << "the panel stays as it was";
            EXPECT_EQ(t.m_nHeight, 480);
            EXPECT_EQ(t.m_fWorldSize, 1.0f);
        }
    }
}

// A copy takes the values and its own copy of the event's actions; the
// template makes UI geoms.
TEST_F(UIGeomTest, ATemplateCopyTakesTheValuesAndTheEvent)
{
    OpenOnActivation(nullptr);
    geomTemplate.m_nWidth = 100;
    geomTemplate.m_bFlag = true;
    gcUIGeomTemplate copy;
    copy.AssignCopy(&geomTemplate);
    EXPECT_EQ(copy.m_nWidth, 100);
    EXPECT_TRUE(copy.m_bFlag);
    EXPECT_EQ(copy.m_activationEvent.GetActions().GetSize(), 1);
    EXPECT_EQ(copy.GetInstanceType(), gcUIGeom::Type());
}

// The default panel is 1 world unit wide and 0.75 high, centred on the
// geom; the sphere around it is set (and the geom listed) only when it
// changes.
TEST_F(UIGeomTest, TheDefaultPanelIsOneUnitWideAndThreeQuartersHigh)
{
    EXPECT_NEAR(geom.GetLocalVisVolume().radius, 0.70710678f, 1e-6f);
    EXPECT_EQ(geom.GetLocalVisVolume().GetCenter(), mVec3::Zero());
    const eRect rect{-320.0f, -240.0f, 640.0f, 480.0f};
    EXPECT_TRUE(geom.GetUI().GetRect() == rect);
    EXPECT_TRUE(geom.GetUI().GetSafeRect() == rect);
    EXPECT_EQ(geom.GetCullFlags(), 5u);
    EXPECT_FLOAT_EQ(geomTemplate.GetScale() * static_cast<float>(geomTemplate.m_nHeight), 0.75f);

    geom.AddToWorld(&world);
    world.CleanGeomStateChangedList();
    geom.Reset(Pool(), false);
    EXPECT_FALSE(geom.IsInStateChangedList()) << "the same sphere";
    geomTemplate.m_fWorldSize = 2.0f;
    geom.Reset(Pool(), false);
    EXPECT_TRUE(geom.IsInStateChangedList());
    EXPECT_NEAR(geom.GetLocalVisVolume().radius, 1.41421356f, 1e-6f);
    EXPECT_TRUE(geom.GetGeomFlags() & eGeom::kFlagTransformDirty);
}

// Activation runs the event once with the geom's interface current and the
// carrier as self; the dialog it opens shows from the next hand-over on.
// Deactivation closes it along its close path; the geom's destruction frees
// its dialogs at once.
TEST_F(UIGeomTest, ActivationOpensTheEventsDialogOnThePanel)
{
    gcUIDialog* t = Dialog("Panel");
    OpenOnActivation(t);
    gcUI* const before = gcUI::s_pCurrent;
    geom.DirtyUpdateFlag(0);
    geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(self, &carrier);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(geom.GetUI().GetFirstDialog(), opened);
    EXPECT_EQ(gcUI::s_pCurrent, before) << "the current interface comes back";
    EXPECT_TRUE(geom.GetUpdateFlags() & gcUIGeom::kUpdateUI);
    EXPECT_EQ(geom.GetUI().GetFirstDrawDialog(), nullptr) << "before the hand-over";
    geom.CopyUpdateToDrawState();
    EXPECT_EQ(geom.GetUI().GetFirstDrawDialog(), opened);

    geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(activations, 1) << "no change, no event";
    geom.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    EXPECT_TRUE(opened->IsClosed());
    EXPECT_EQ(geom.GetUI().GetFirstDialog(), nullptr);
    geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(activations, 2);

    // Events disabled: nothing runs.
    --gcEvent::s_nEnableEvents;
    geom.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    geom.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(activations, 2);
    gcUI::FreeAllDestroyed();

    // Destruction frees the dialogs at once.
    const cMemAllocator* heap = game->GetDynamicPool()->GetAllocator();
    const unsigned used = heap->GetUsedSize();
    {
        gcUIGeom other(&carrier);
        other.SetTemplatePointer(&geomTemplate);
        other.Reset(Pool(), true);
        other.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        ASSERT_EQ(other.GetUI().GetFirstDialog(), opened);
        EXPECT_GT(heap->GetUsedSize(), used);
    }
    EXPECT_EQ(heap->GetUsedSize(), used);
}

// An idle geom is not updated and asks for nothing; a busy one updates its
// interface at the scaled frame and keeps asking.
TEST_F(UIGeomTest, OnlyABusyGeomUpdatesAndKeepsAsking)
{
    static int asked = 0;
    asked = 0;
    geom.Update(20, 0);
    geom.SetUpdateNeededNotification([](eDynamicGeom*) { ++asked; });
    const int initial = asked;
    geom.Update(20, 0);
    EXPECT_EQ(asked, initial);
    EXPECT_EQ(geom.GetUI().GetPlacement().basis.right.x, 1.0f) << "the interface was not updated";

    geom.SetLocalToWorld(mOCS(mVec3(5, 6, 7), mOCS::Identity().basis));
    geom.GetUI().OpenDialog(Dialog("Busy"));
    geom.Update(20, 0);
    const mOCS& placement = geom.GetUI().GetPlacement();
    EXPECT_FLOAT_EQ(placement.basis.right.x, 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(placement.basis.up.z, 1.0f / 640.0f);
    EXPECT_EQ(placement.position, mVec3(5, 6, 7));
    EXPECT_TRUE(geom.GetUpdateFlags() & gcUIGeom::kUpdateUI);
    const int afterFirst = asked;
    EXPECT_GT(afterFirst, initial);
    geom.Update(20, 0);
    EXPECT_GT(asked, afterFirst) << "still busy";

    // Without a template nothing updates.
    geom.SetTemplatePointer(nullptr);
    const uint32_t flags = geom.GetUpdateFlags();
    geom.Update(20, 0);
    EXPECT_EQ(geom.GetUpdateFlags(), flags);
    geom.SetTemplatePointer(&geomTemplate);
}

// Widget changes, draw commands and running faders of the geom's interface
// put the geom on the state-changed list, once until its state copy; a
// dialog of a viewport's interface tells it nothing.
TEST_F(UIGeomTest, ChangesOfThePanelListTheGeomOnceUntilItsCopy)
{
    geom.AddToWorld(&world);
    gcUIDialogInstance* dialog = geom.GetUI().OpenDialog(Dialog("Shown"));
    ASSERT_NE(dialog, nullptr);
    geom.CopyUpdateToDrawState();
    world.CleanGeomStateChangedList();
    gcUIWidgetInstance* widget = dialog->GetWidget(UITemplateBuilder::Sub(0));
    ASSERT_NE(widget, nullptr);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool listed;
    };
    gcViewport viewport;
    gcUI& other = viewport.GetUI();
    gcUIDialogInstance* elsewhere = nullptr;
    const Step steps[] = {
        {"widget opacity", [&] { widget->SetOpacity(0.5f); }, true},
        {"draw command", [&] { geom.GetUI().AddDrawListCmd(gcUI::kDrawCmdHide, dialog, nullptr); }, true},
        {"active fader",
         [&] {
             geom.GetUI().GetFader(gcUI::kScreenFader).Fade(true, true, false, {}, 0.0f, 200, nullptr, {}, 0.0f);
             geom.GetUI().Update(20, mOCS::Identity(), false);
         },
         true},
        {"a viewport interface's dialog",
         [&] {
             elsewhere = other.OpenDialog(Dialog("Elsewhere"));
             other.CopyUpdateToDrawState();
             elsewhere->GetWidget(UITemplateBuilder::Sub(0))->SetOpacity(0.5f);
         },
         false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        world.CleanGeomStateChangedList();
        step.change();
        EXPECT_EQ(geom.IsInStateChangedList(), step.listed);
        world.CleanGeomStateChangedList();
    }
    other.CloseAllDialogs(true);
    other.HandleDrawListCmds();

    // Further opacity changes before the widget's next state update tell the
    // geom nothing more (the geom leaves the list here without its copy);
    // after the copy the next change tells it again.
    world.CleanGeomStateChangedList();
    widget->SetOpacity(0.25f);
    EXPECT_TRUE(geom.IsInStateChangedList());
    geom.RemoveFromStateChangedList();
    widget->SetOpacity(0.75f);
    EXPECT_FALSE(geom.IsInStateChangedList()) << "once until the copy";
    geom.CopyUpdateToDrawState();
    widget->SetOpacity(1.0f);
    EXPECT_TRUE(geom.IsInStateChangedList()) << "again after the copy";
    world.CleanGeomStateChangedList();
}

// A renderer configuration whose UI material type files records into one
// cull group of a fresh draw context; the configuration before comes back.
class CullContext
{
public:
    CullContext()
    {
        EXPECT_TRUE(eDrawContext::Initialize());
        auto* type = objects.New<eMaterialType>(cGUID(0x7E0C, 1));
        auto* pass = objects.New<eRenderPass>(cGUID(0x7E0C, 2));
        bin.m_materialType = type;
        bin.m_renderPass = pass;
        m_config = new (&m_pool) eRendererConfig(nullptr);
        m_config->m_secondMaterialType = type;
        dc.SetDefaults();
        dc.Reset(0xFFFF, 0xFFFFFFFF);
        eInfoGroup* group = dc.CreateInfoGroup(&bin, camera, nullptr, nullptr, 0, nullptr);
        EXPECT_NE(group, nullptr);
        dc.SetCullGroups(&group, 1);
    }
    ~CullContext()
    {
        delete m_config;
        eRendererConfig::s_pRendererConfig = m_saved;
        objects.Clear();
        dc.~eDrawContext();
        new (&dc) eDrawContext();
        eDrawContext::Uninitialize();
    }

    using eInfoGroup = eDrawContext::eInfoGroup;
    eCamera camera;
    eDrawContext dc;
    eRenderBin bin;

private:
    cDynamicMemPool m_pool{"ui geom cull", 256 * 1024, 0};
    eRendererConfig* m_saved = eRendererConfig::s_pRendererConfig;
    eRendererConfig* m_config = nullptr;

public:
    RegisteredObjects objects{&m_pool};
};

// Culling twice in one pass adds one record, at the camera's distance with
// the draw opacity and the UI record's flags; a pass at draw opacity 0 or
// without a template adds none.
TEST_F(UIGeomTest, CullingAddsOneRecordPerPass)
{
    CullContext c;
    // A running fader keeps the geom updating.
    geom.GetUI().GetFader(gcUI::kScreenFader).SetActive(true);
    geom.SetLocalToWorld(mOCS(mVec3(0, 30, 0), mOCS::Identity().basis));
    geom.CopyUpdateToDrawState();
    geom.Cull(c.dc, c.camera, 7, eViewport(), mFrustum(), 0, 0);
    geom.Cull(c.dc, c.camera, 7, eViewport(), mFrustum(), 0, 0);
    ASSERT_EQ(c.dc.GetNumInfos(), 1);
    geom.Cull(c.dc, c.camera, 8, eViewport(), mFrustum(), 0, 0);
    EXPECT_EQ(c.dc.GetNumInfos(), 2) << "a new pass";

    geom.SetOpacity(0.0f);
    geom.Update(20, 0);
    geom.CopyUpdateToDrawState();
    geom.Cull(c.dc, c.camera, 9, eViewport(), mFrustum(), 0, 0);
    EXPECT_EQ(c.dc.GetNumInfos(), 2) << "draw opacity 0";
    geom.SetOpacity(1.0f);
    geom.Update(20, 0);
    geom.CopyUpdateToDrawState();
    geom.SetTemplatePointer(nullptr);
    geom.Cull(c.dc, c.camera, 10, eViewport(), mFrustum(), 0, 0);
    EXPECT_EQ(c.dc.GetNumInfos(), 2) << "no template";
    geom.SetTemplatePointer(&geomTemplate);
    geom.GetUI().GetFader(gcUI::kScreenFader).SetActive(false);
}

// Drawing lays the dialogs in depth slabs with a gap of one pixel after
// each, from depth 0 whatever the interface held.
TEST_F(UIGeomTest, DrawingLaysTheDialogsInDepthSlabsWithGaps)
{
    eCamera camera;
    camera.SetFlags(eCamera::kFlagOutputPixels, 0);
    camera.MakeOrtho(nullptr);
    eDrawContext dc;
    gcUIDialogInstance first;
    gcUIDialogInstance second;
    DeepWidget a;
    DeepWidget b;
    UIBuild::AddDrawnChild(first, a);
    UIBuild::AddDrawnChild(second, b);
    UIBuild::OpenForDrawing(geom.GetUI(), first, gcUIWidgetInstance::kFlagVisible);
    UIBuild::OpenForDrawing(geom.GetUI(), second, gcUIWidgetInstance::kFlagVisible);

    cTestUIWidgetInstance::ClearDrawLog();
    eDrawContext::eInfo info{};
    info.m_fOpacity = 0.5f;
    const eDrawContext::eState state(dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    geom.GetUI().SetDepth(4.0f);
    geom.Draw(dc, camera, info, state);
    ASSERT_EQ(cTestUIWidgetInstance::GetDrawCount(), 2);
    EXPECT_EQ(cTestUIWidgetInstance::GetDrawEntry(0).world.position.y, -3.0f);
    EXPECT_EQ(cTestUIWidgetInstance::GetDrawEntry(1).world.position.y, -9.0f);
    EXPECT_EQ(geom.GetUI().GetDepth(), -12.0f);
    first.Detach();
    second.Detach();
    geom.GetUI().HandleDrawListCmds();
}

} // namespace gcUIGeomTestNs
