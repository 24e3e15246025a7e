// Buttons: the pressed bit from the pointers (the mouse, then the live
// controller pointers, the last one asked deciding) against the dialog's
// record of the widget each pointer went down on; the stored block in both
// versions, with the version-1 sprite list.
#include "game/ui/gcUIButton.h"
#include "game/ui/gcUIButtonInstance.h"

#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIDialogInstance.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
using W = gcUIWidgetInstance;
// Checks when a button counts as pressed and what its stored block loads. In the press tests a
// button's flags, the global input state and the dialog's record of the pressed widget are set by
// hand, then Update runs OnUpdateAppearance, which works out the bit from all three. The flags
// here are the ones a press needs, all at once. The input state is static and shared by all tests,
// so the fixture resets it around each one. The last test writes blocks and reads them back.
constexpr uint32_t kReady = W::kFlagPointerOver | W::kFlagFocusable | W::kFlagEnabled | W::kFlagVisible;

class UIButtonTest : public UIWidgetKindsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so input is reset only while the
        // base is in place.
        UIWidgetKindsFixture::SetUp();
        ResetInput();
    }
    void TearDown() override
    {
        ResetInput();
        UIWidgetKindsFixture::TearDown();
    }
    static void ResetInput()
    {
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            // Presence and the pointer are switched off explicitly after the reset, so no
            // controller takes part until a test calls Controller.
            s.Reset();
            s.present = false;
            s.pointerEnabled = false;
        }
    }
    static void Controller(int c, bool confirm)
    {
        // Both switches are needed for the controller's pointer to be asked; confirm only decides
        // whether its button is down.
        eInputJoystick::s_state[c].present = true;
        eInputJoystick::s_state[c].pointerEnabled = true;
        eInputJoystick::s_state[c].buttons[eInputJoystick::kConfirm] = confirm ? 1 : 0;
    }
    static void Update(gcUIButtonInstance* b) { b->OnUpdateAppearance(cTimeValue(), gcEventStackData()); }
    static void Flags(gcUIButtonInstance* b, uint32_t flags)
    {
        // Setting a flag does not remove others, so all four are cleared first and the button ends
        // up with exactly the given ones.
        b->SetWidgetFlag(static_cast<int>(kReady), false);
        b->SetWidgetFlag(static_cast<int>(flags), true);
    }
};

TEST_F(UIButtonTest, TheMouseTheFocusableFlagsAndTheDialogsRecordAllPress)
{
    Add<gcUIButton>(1);
    gcUITemplateInstance* instance = Instance(t);
    auto* b = As<gcUIButtonInstance>(W(instance, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetButtonState(), 0u);
    gcUIDialogInstance* dialog = cPoolNew<gcUIDialogInstance>(Pool(), static_cast<cBase*>(nullptr));
    b->SetDialog(dialog);

    // A press needs every condition together: the four flags, the button held, and the dialog's
    // record naming this widget. Each row after the first takes away one of them.
    struct Row
    {
        const char* what;
        uint32_t flags;
        bool held;
        bool recorded;
        bool pressed;
    };
    const Row rows[] = {
        {"all four", kReady, true, true, true},
        {"not under the pointer", kReady & ~W::kFlagPointerOver, true, true, false},
        {"button up", kReady, false, true, false},
        {"unfocusable", kReady & ~W::kFlagFocusable, true, true, false},
        {"disabled", kReady & ~W::kFlagEnabled, true, true, false},
        {"hidden", kReady & ~W::kFlagVisible, true, true, false},
        {"slid on with the button held", kReady, true, false, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // Set first, so that every row shows the bit being cleared.
        Flags(b, kReady);
        eInputMouse::s_state.buttons[eInputMouse::kButtonPrimary] = 1;
        // The record names the widget the mouse went down on. In the last row the pointer is over
        // the button and held, but the record is null, so sliding onto a button does not press it.
        dialog->GetMouseOver().m_pPressed = b;
        Update(b);
        ASSERT_TRUE(b->IsPressed());

        Flags(b, r.flags);
        eInputMouse::s_state.buttons[eInputMouse::kButtonPrimary] = r.held ? 1 : 0;
        dialog->GetMouseOver().m_pPressed = r.recorded ? b : nullptr;
        Update(b);
        EXPECT_EQ(b->IsPressed(), r.pressed);
    }

    // Outside a dialog the bit keeps its value.
    Flags(b, kReady);
    eInputMouse::s_state.buttons[eInputMouse::kButtonPrimary] = 1;
    dialog->GetMouseOver().m_pPressed = b;
    Update(b);
    b->SetDialog(nullptr);
    // With a dialog this released button would clear the bit, as the "button up" row shows, so the
    // bit staying set comes from the missing dialog.
    eInputMouse::s_state.buttons[eInputMouse::kButtonPrimary] = 0;
    Update(b);
    EXPECT_TRUE(b->IsPressed());

    // Copies carry it; a reset clears it, with or without the base.
    gcUITemplateInstance* other = Instance(t);
    auto* o = As<gcUIButtonInstance>(W(other, 1));
    // The other instance was built from the same template and starts unpressed, so its bit can
    // only come from the copy.
    o->AssignCopy(b);
    EXPECT_TRUE(o->IsPressed());
    o->Reset(Pool(), false);
    EXPECT_FALSE(o->IsPressed());
    b->Reset(Pool(), true);
    EXPECT_FALSE(b->IsPressed());
    delete other;
    delete instance;
    delete dialog;
}

TEST_F(UIButtonTest, TheLastControllerPointerAskedDecides)
{
    Add<gcUIButton>(1);
    gcUITemplateInstance* instance = Instance(t);
    auto* b = As<gcUIButtonInstance>(W(instance, 1));
    ASSERT_NE(b, nullptr);
    gcUIDialogInstance* dialog = cPoolNew<gcUIDialogInstance>(Pool(), static_cast<cBase*>(nullptr));
    b->SetDialog(dialog);
    Flags(b, kReady);

    // Controller 0 holds the button down on it; controller 1 is live but up.
    Controller(0, true);
    dialog->GetMouseOver(0).m_pPressed = b;
    Controller(1, false);
    // The mouse is up and says no, controller 0 says yes, controller 1 says no. The answers are
    // not combined; each replaces the one before, so the last no stands.
    Update(b);
    EXPECT_FALSE(b->IsPressed()) << "controller 1 overwrites controller 0";

    // Without controller 1's pointer, controller 0 decides.
    eInputJoystick::s_state[1].pointerEnabled = false;
    // Now the order is the mouse's no, then controller 0's yes, and the bit is set.
    Update(b);
    EXPECT_TRUE(b->IsPressed());
    // A controller that is not present is not asked.
    eInputJoystick::s_state[0].present = false;
    // Controller 0 still has its pointer enabled and confirm down, but without presence it is
    // skipped, which leaves the mouse's no.
    Update(b);
    EXPECT_FALSE(b->IsPressed()) << "the mouse decides";
    // The instance goes before the dialog because its button still points to that dialog.
    delete instance;
    delete dialog;
}

TEST_F(UIButtonTest, Version1TakesTheFirstOfItsSprites)
{
    eSprite* first = Make<eSpriteSimple>("first");
    eSprite* second = Make<eSpriteSimple>("second");
    eSprite* own = Make<eSpriteSimple>("own");
    auto ref = [](eSprite* s) { return RefTo(s); };
    UIFiles::Node n = UITemplateBuilder::Widget("B", 1);
    n.typeId = UIFiles::kButtonTypeId;
    n.button = UIFiles::Button{};
    // The version-2 sprite. The version-1 rows keep it set too, and the empty list still expects
    // no sprite, so version 1 must take its sprite from the list alone.
    n.button->sprite.sprite = ref(own);
    n.button->sprite.size[0] = 20.0f;

    struct Row
    {
        const char* seed;
        uint32_t version;
        std::vector<UIFiles::Ref> sprites;
        std::optional<int32_t> count;
        bool reads;
        eSprite* sprite;
    };
    // A count replaces the one matching the list. A negative count such as -2 reads as an empty
    // list, while 2 with a single entry, or 0x40000000, asks for more than the block holds and
    // fails the read.
    const Row rows[] = {
        {"button", 2, {}, std::nullopt, true, own},
        {"button_v1", 1, {ref(first), ref(second), ref(own)}, std::nullopt, true, first},
        {nullptr, 1, {}, std::nullopt, true, nullptr},
        {nullptr, 1, {}, -2, true, nullptr},
        {"button_v1_count_past_block", 1, {ref(first)}, 0x40000000, false, nullptr},
        {nullptr, 1, {ref(first)}, 2, false, nullptr},
        {nullptr, 3, {}, std::nullopt, false, nullptr},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.version << " " << r.sprites.size());
        n.button->version = r.version;
        n.button->sprites = r.sprites;
        n.button->spriteCount = r.count;
        auto body = [&](ObjectFileWriter& w) { UIFiles::ButtonBlock(w, n, *n.button); };
        // Named rows, including one that must fail, also give a fuzz seed. The seed wraps the
        // whole widget in an outer block, whereas the read below gets the button's block alone.
        if (r.seed)
        {
            ObjectFileWriter w;
            w.BeginBlock(1);
            UIFiles::Widget(w, n);
            w.EndBlock();
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / r.seed, w.Finish());
        }
        auto file = Written(body);
        gcUIButton* b = New<gcUIButton>();
        EXPECT_EQ(b->Read(*file, Pool()), r.reads);
        // Checked for failed reads too: a bad version or count must not leave the file in the
        // middle of the block.
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader ends at the block's end";
        if (r.reads)
        {
            EXPECT_EQ(b->m_sprite.Get(), r.sprite);
            // Only the width was set above; -4 is the height's default and must survive the read
            // in both versions.
            EXPECT_EQ(b->m_size, mVec2(20.0f, -4.0f));
            EXPECT_EQ(b->GetInstanceType(), gcUIButtonInstance::Type());
            gcUIButton* copy = New<gcUIButton>();
            copy->AssignCopy(b);
            EXPECT_EQ(copy->m_sprite.Get(), r.sprite);
            delete copy;
        }
        delete b;
    }
}
} // namespace
