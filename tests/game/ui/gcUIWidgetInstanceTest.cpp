// Widget instances: show and enable with their messages and reports, the
// per-frame hooks, the state copy, drawing from the draw state, the tree
// operations and copies.
#include "core/cManager.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "math/mFrustum.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <gtest/gtest.h>

using UITemplateBuilder::Sub;

namespace
{

class UIWidgetInstanceTest : public UIInstanceFixture
{
protected:
    // The three-level template with handlers of messages 22 and 23 on every
    // node (tag node index * 100 + message) and of 26 on A2 and G.
    gcUITemplate* Shown()
    {
        gcUITemplate* t = ThreeLevels();
        for (int i = 1; i <= 5; ++i)
            for (int m : {22, 23})
                Handle(t->FindWidget(Sub(i)), Message(m), i * 100 + m);
        Handle(t->FindWidget(Sub(4)), Message(26), 426);
        Handle(t->FindWidget(Sub(5)), Message(26), 526);
        return t;
    }
};

// Show on a tree A -> A1 -> G: the bits, the return, the messages in their
// order and the reports of the visible bit (old>new of the low four bits).
TEST_F(UIWidgetInstanceTest, ShowSendsItsMessagesAfterTheSubtreeAndReportsEachChange)
{
    struct Step
    {
        const char* what;
        int widget; // node index
        bool show, force;
        bool events;
        bool returned;
        const char* messages;
        const char* changes;
        uint32_t a1Flags, gFlags; // bits 0x3 afterwards
    };
    const Step steps[] = {
        {"as it is", 1, true, false, true, false, "", "", 3, 3},
        {"hide the top", 1, false, false, true, true, "123", "A 13>12", 2, 2},
        {"hide again", 1, false, false, true, false, "", "", 2, 2},
        {"child request under a hidden parent", 3, true, false, true, false, "", "", 2, 2},
        {"child hides itself under a hidden parent", 3, false, false, true, false, "", "", 0, 2},
        {"child shows, forced", 3, true, true, true, true, "", "", 2, 2},
        {"show the top", 1, true, false, true, true, "522 322 422 122", "G 14>15 A1 14>15 A2 14>15 A 14>15", 3, 3},
        {"forced without change", 5, true, true, true, true, "522", "G 15>15", 3, 3},
        {"events off", 1, false, false, false, true, "", "", 2, 2},
        {"events off, back", 1, true, false, false, true, "", "", 3, 3},
    };
    gcUITemplate* t = Shown();
    cChangeLogInstance* instance = Instance<cChangeLogInstance>(t);
    const int saved = gcEvent::s_nEnableEvents;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        cTestUIRecordAction::ClearLog();
        instance->changes.clear();
        gcEvent::s_nEnableEvents = s.events ? 1 : 0;
        gcUIWidgetInstance* w = W(instance, s.widget);
        // Clean marks show what the step marked.
        instance->GetRootWidget()->UpdateState();
        EXPECT_EQ(w->Show(s.show, s.force), s.returned);
        gcEvent::s_nEnableEvents = saved;
        EXPECT_EQ(Logged(), s.messages);
        EXPECT_EQ(instance->changes, s.changes);
        EXPECT_EQ(W(instance, 3)->GetFlags() & 3u, s.a1Flags);
        EXPECT_EQ(W(instance, 5)->GetFlags() & 3u, s.gFlags);
        if (s.returned)
        {
            EXPECT_TRUE(w->HasFlags(gcUIWidgetInstance::kFlagDirtyState)) << "marked when applied";
        }
    }
    delete instance;
}

// Enable sends nothing and reports every widget whose enabled bit changed,
// the children reached through OnEnable included, only with events on.
TEST_F(UIWidgetInstanceTest, EnableReportsEveryChangedWidgetAndSendsNothing)
{
    gcUITemplate* t = Shown();
    cChangeLogInstance* instance = Instance<cChangeLogInstance>(t);
    gcUIWidgetInstance* a = W(instance, 1);
    EXPECT_TRUE(a->Enable(false, false));
    EXPECT_EQ(Logged(), "");
    // Each child after its own subtree; the top's old word already lacks
    // its request.
    EXPECT_EQ(instance->changes, "G 15>11 A1 15>11 A2 15>11 A 7>3");
    EXPECT_FALSE(W(instance, 5)->HasFlags(gcUIWidgetInstance::kFlagEnabled));
    EXPECT_TRUE(W(instance, 5)->HasFlags(gcUIWidgetInstance::kFlagEnableRequested));
    EXPECT_FALSE(a->Enable(false, false));
    instance->changes.clear();
    const int saved = gcEvent::s_nEnableEvents;
    gcEvent::s_nEnableEvents = 0;
    EXPECT_TRUE(a->Enable(true, false));
    gcEvent::s_nEnableEvents = saved;
    EXPECT_EQ(instance->changes, "");
    EXPECT_TRUE(W(instance, 5)->HasFlags(gcUIWidgetInstance::kFlagEnabled));
    delete instance;
}

// The appearance step: a hidden child still gets message 26, its children
// are not visited; the focused step.
TEST_F(UIWidgetInstanceTest, TheAppearanceStepReachesVisibleSubtreesAndTheirHiddenChildren)
{
    gcUITemplate* t = Shown();
    Handle(t->FindWidget(Sub(3)), Message(26), 326);
    Handle(t->FindWidget(Sub(3)), Message(27), 327);
    gcUITemplateInstance* instance = Instance(t);
    instance->UpdateAppearance(1, gcEventStackData());
    EXPECT_EQ(Logged(), "526 326 426");
    cTestUIRecordAction::ClearLog();
    W(instance, 3)->Show(false, false);
    cTestUIRecordAction::ClearLog();
    instance->UpdateAppearance(1, gcEventStackData());
    EXPECT_EQ(Logged(), "326 426") << "A1 is hidden: G is not visited";

    // Focused update: only a focused widget, message 27 when it handles it.
    cTestUIRecordAction::ClearLog();
    gcUIWidgetInstance* a1 = W(instance, 3);
    EXPECT_FALSE(a1->UpdateFocused(1, gcEventStackData()));
    a1->SetWidgetFlag(gcUIWidgetInstance::kFlagFocused, true);
    EXPECT_TRUE(a1->UpdateFocused(1, gcEventStackData()));
    EXPECT_EQ(Logged(), "327");
    gcUIWidgetInstance* g = W(instance, 5);
    g->SetWidgetFlag(gcUIWidgetInstance::kFlagFocused, true);
    EXPECT_FALSE(g->UpdateFocused(1, gcEventStackData())) << "no update-focused handler";
    delete instance;
}

// The state copy descends only through visible widgets marked below; a
// hidden widget keeps its descendant mark.
TEST_F(UIWidgetInstanceTest, TheStateCopyStopsAtHiddenWidgetsAndKeepsTheirMark)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* a1 = W(instance, 3);
    gcUIWidgetInstance* g = W(instance, 5);
    a1->Show(false, false);
    instance->UpdateState();
    EXPECT_FALSE(a1->HasFlags(gcUIWidgetInstance::kFlagDirtyState));
    EXPECT_TRUE(a1->HasFlags(gcUIWidgetInstance::kFlagDirtyChildState));
    EXPECT_TRUE(g->HasFlags(gcUIWidgetInstance::kFlagDirtyState)) << "not copied below a hidden widget";
    EXPECT_EQ(a1->GetStateFlags() & gcUIWidgetInstance::kFlagVisible, 0u);
    EXPECT_FALSE(instance->GetRootWidget()->HasFlags(gcUIWidgetInstance::kFlagDirtyChildState));
    a1->Show(true, false);
    instance->UpdateState();
    EXPECT_FALSE(g->HasFlags(gcUIWidgetInstance::kFlagDirtyState | gcUIWidgetInstance::kFlagDirtyXform));
    EXPECT_NE(g->GetStateFlags() & gcUIWidgetInstance::kFlagVisible, 0u);
    delete instance;
}

// Drawing: the opacity product, a zero product and a culled box skip the
// subtree; the world transform accumulates the draw transforms.
TEST_F(UIWidgetInstanceTest, DrawingMultipliesOpacitiesAndSkipsTransparentOrCulledSubtrees)
{
    struct Case
    {
        const char* what;
        float aOpacity, a1Opacity;
        float a1X;
        float drawnA1, drawnG;
    };
    const Case cases[] = {
        {"halves", 0.5f, 0.5f, 0.0f, 0.25f, 0.25f},
        {"transparent child", 0.5f, 0.0f, 0.0f, -1.0f, -1.0f},
        {"transparent parent", 0.0f, 1.0f, 0.0f, -1.0f, -1.0f},
        {"culled child", 1.0f, 1.0f, 5000.0f, -1.0f, -1.0f},
    };
    eCamera camera;
    mFrustum frustum;
    frustum.SetOrtho(-100.0f, 100.0f, -320.0f, 320.0f, 240.0f, -240.0f);
    camera.SetFrustum(frustum);
    eDrawContext dc;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The three levels as a file, with the case's attributes.
        auto node = [](const char* name, int i) {
            UIFiles::Node n = UITemplateBuilder::Widget(name, i);
            n.typeId = kTestUIWidgetId;
            n.kindVersion = cTestUIWidget::kVersion;
            return n;
        };
        UIFiles::Node a = node("A", 1), a1 = node("A1", 3);
        a.opacity = c.aOpacity;
        a1.opacity = c.a1Opacity;
        a1.position[0] = c.a1X;
        a1.children = {node("G", 5)};
        a.children = {a1, node("A2", 4)};
        UIFiles::Template file;
        file.widgetCount = 6;
        file.root.children = {a, node("B", 2)};
        gcUITemplate* t = Make<gcUITemplate>("Drawn");
        ASSERT_TRUE(ReadTemplate(t, file));
        gcUITemplateInstance* instance = Instance(t);
        ASSERT_NE(W(instance, 5), nullptr);
        mBox box;
        box.min = mVec3(-5.0f, -1.0f, -5.0f);
        box.max = mVec3(5.0f, 1.0f, 5.0f);
        for (int i = 1; i <= 5; ++i)
            W(instance, i)->SetBounds(box);
        instance->UpdateState();
        cTestUIWidgetInstance::ClearDrawLog();
        instance->GetRootWidget()->OnDraw(dc, camera, mOCS::Identity(), 1.0f);
        EXPECT_EQ(cTestUIWidgetInstance::DrawnOpacity(W(instance, 3)), c.drawnA1);
        EXPECT_EQ(cTestUIWidgetInstance::DrawnOpacity(W(instance, 5)), c.drawnG);
        EXPECT_EQ(cTestUIWidgetInstance::DrawnOpacity(W(instance, 2)), 1.0f) << "B draws in every case";
        delete instance;
    }
}

// A widget taken out during an update stays reachable by a draw walk of the
// last state copy until FreeAllDestroyed; the dialog hears of it.
class RemovalDialog : public gcUIDialogInstance
{
public:
    explicit RemovalDialog(cBase* owner = nullptr) : gcUIDialogInstance(owner) {}
    void OnWidgetRemoved(gcUIWidgetInstance* widget) override { removed.push_back(widget); }
    std::vector<gcUIWidgetInstance*> removed;
};

TEST_F(UIWidgetInstanceTest, AWidgetRemovedDuringAnUpdateIsFreedAfterDrawing)
{
    gcUITemplate* t = ThreeLevels();
    RemovalDialog* dialog = Instance<RemovalDialog>(t);
    gcUIWidgetInstance* a1 = W(dialog, 3);
    gcUIWidgetInstance* g = W(dialog, 5);
    EXPECT_EQ(a1->GetDialog(), dialog);
    EXPECT_EQ(g->GetContainingDialog(), dialog);
    dialog->UpdateState();
    gcUIWidget* a1Node = t->FindWidget(Sub(3));
    a1Node->Detach();
    delete a1Node;
    dialog->Reset(Pool(), true);
    EXPECT_EQ(W(dialog, 3), nullptr);
    EXPECT_EQ(dialog->removed, (std::vector<gcUIWidgetInstance*>{a1, g}));
    // The render side still walks the old links (ASan checks the reads).
    eCamera camera;
    mFrustum frustum;
    frustum.SetOrtho(-100.0f, 100.0f, -320.0f, 320.0f, 240.0f, -240.0f);
    camera.SetFrustum(frustum);
    eDrawContext dc;
    cTestUIWidgetInstance::ClearDrawLog();
    dialog->GetRootWidget()->OnDraw(dc, camera, mOCS::Identity(), 1.0f);
    dialog->GetRootWidget()->OnRefTextures(dc, true);
    gcUI::FreeAllDestroyed();
    dialog->UpdateState();
    EXPECT_EQ(W(dialog, 1)->GetDrawFirstChild(), W(dialog, 4));
    EXPECT_EQ(W(dialog, 4)->GetDrawNext(), nullptr);
    delete dialog;
}

// Tree operations: AddWidget keeps a child's place; Detach leaves a table
// entry that holds another widget alone; the root does not detach.
TEST_F(UIWidgetInstanceTest, DetachClearsOnlyTheTableEntryThatHoldsTheWidget)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* root = instance->GetRootWidget();
    gcUIWidgetInstance* a = W(instance, 1);
    gcUIWidgetInstance* b = W(instance, 2);
    root->AddWidget(a);
    EXPECT_EQ(Kids(root), (std::vector<gcUIWidgetInstance*>{a, b}));
    root->Detach();
    EXPECT_EQ(root->GetTemplateInstance(), instance);

    // A stray widget with B's sub-handle takes B's entry; B leaving then
    // keeps the stray's entry.
    auto* stray = cPoolNew<cTestUIWidgetInstance>(Pool(), static_cast<cBase*>(nullptr));
    stray->SetSubHandle(Sub(2));
    a->AddWidget(stray);
    EXPECT_EQ(W(instance, 2), stray);
    b->Detach();
    EXPECT_EQ(W(instance, 2), stray) << "the entry held the stray, not B";
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(b->GetSubHandle(), Sub(2));
    EXPECT_EQ(Kids(root), (std::vector<gcUIWidgetInstance*>{a}));
    stray->Detach();
    EXPECT_EQ(W(instance, 2), nullptr);
    delete stray;
    delete b;

    // Only children: ring of one, and the parent left empty.
    gcUIWidgetInstance* g = W(instance, 5);
    gcUIWidgetInstance* a1 = W(instance, 3);
    EXPECT_EQ(g->GetNextSibling(), g);
    g->Detach();
    EXPECT_EQ(a1->GetFirstChild(), nullptr);
    EXPECT_EQ(W(instance, 5), nullptr);
    delete g;
    delete instance;
}

// A copy takes attributes, flags, node, sub-handle and draw state, never
// links, owner or children.
TEST_F(UIWidgetInstanceTest, ACopyStartsOutsideEveryRing)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* a1 = W(instance, 3);
    mBox box;
    box.min = mVec3(-1.0f, -2.0f, -3.0f);
    box.max = mVec3(1.0f, 2.0f, 3.0f);
    a1->SetBounds(box);
    instance->UpdateState();
    cTestUIWidgetInstance copy;
    copy.AssignCopy(a1);
    EXPECT_EQ(copy.GetNode(), a1->GetNode());
    EXPECT_EQ(copy.GetSubHandle(), Sub(3));
    EXPECT_EQ(copy.GetFlags(), a1->GetFlags());
    EXPECT_EQ(copy.GetBounds().max.z, 3.0f);
    EXPECT_EQ(copy.GetStateBounds().min.y, -2.0f);
    EXPECT_EQ(copy.GetLocalSize().x, 10.0f);
    EXPECT_EQ(copy.GetFirstChild(), nullptr);
    EXPECT_EQ(copy.GetNextSibling(), nullptr);
    EXPECT_EQ(copy.GetPrevSibling(), nullptr);
    EXPECT_EQ(copy.GetDrawFirstChild(), nullptr);
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_EQ(W(instance, 3), a1) << "the copy does not take the table entry";
    delete instance;
    // The copy is destroyed outside any ring: nothing of the freed tree is
    // touched.
    copy.SetTemplateInstance(nullptr);
}

// A widget's animation sound stops when the widget is hidden, with its
// parent too, and when the widget goes.
TEST_F(UIWidgetInstanceTest, TheAnimationSoundStopsWhenTheWidgetIsHiddenOrGoes)
{
    eSound slots[3];
    eSound* const savedSlots = eSound::s_sounds2D;
    const int savedCount = eSound::s_nSounds2D;
    eSound::s_sounds2D = slots;
    eSound::s_nSounds2D = 3;
    eSoundEffect effect;
    effect.SetGUID(cGUID(0xE5, 0x0001));
    ASSERT_TRUE(cManager::Add(&effect));
    auto play = [&] { return eSound::Play2D(&effect, 0, nullptr, nullptr, 0, -1, -1); };

    gcUITemplateInstance* instance = Instance(ThreeLevels());
    const eSound2DHandle onA1 = play(), onG = play(), onB = play();
    ASSERT_NE(onA1.Get(), nullptr);
    ASSERT_NE(onB.Get(), nullptr);
    W(instance, 3)->SetAnimationSound(onA1);
    W(instance, 5)->SetAnimationSound(onG);
    W(instance, 2)->SetAnimationSound(onB);
    // A stopped play's handle still names its slot until the slot is
    // reused; the slot no longer plays.
    W(instance, 1)->Show(false, false);
    EXPECT_FALSE(onA1.Get()->IsPlaying());
    EXPECT_FALSE(onG.Get()->IsPlaying());
    EXPECT_TRUE(W(instance, 5)->GetAnimationSound().IsEmpty());
    EXPECT_TRUE(onB.Get()->IsPlaying()) << "B stays shown";
    delete instance;
    EXPECT_FALSE(onB.Get()->IsPlaying());

    eSound::s_sounds2D = savedSlots;
    eSound::s_nSounds2D = savedCount;
}

} // namespace
