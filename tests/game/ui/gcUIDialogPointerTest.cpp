// Pointer input of dialogs: a scripted mouse (through the input layer's host
// seam) and controller pointers over a small widget tree give exact enter,
// leave, press and release sequences, confirm and focus; the ray-box test
// agrees with Bullet's btRayAabb.
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "game/entity/gcPlayer.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcViewport.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <BulletCollision/CollisionShapes/btCollisionMargin.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace gcUIDialogPointerTestNs
{
using D = gcUIDialogInstance;
using N = gcUIWidget;
using M = eInputMouse;
using UITemplateBuilder::Sub;

uint8_t s_buttons[M::kNumButtons];
int32_t s_deltaX = 0;
int32_t s_deltaY = 0;

void WriteMouse()
{
    for (int b = 0; b < M::kNumButtons - 1; ++b)
        M::s_state.buttons[b] = s_buttons[b];
    M::s_state.deltaX = s_deltaX;
    M::s_state.deltaY = s_deltaY;
}

constexpr uint32_t kTakes = N::kFlagEnabled | N::kFlagVisible | N::kFlagPointerInput;
constexpr uint32_t kFocusable = N::kFlagFocusable;
// The widgets: P (1) 100 x 60 with children C (2) left and S (3) right, and
// Q (4) beside P, all under the root.
constexpr int kP = 1, kC = 2, kS = 3, kQ = 4;
const mVec2 kOff(-300.0f, -200.0f);

class UIDialogPointerTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        gcViewport::Initialize();
        gcViewport::SetConfiguration(gcViewport::kConfigSingle);
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            m_players[i] = gcPlayer::s_nLocalControllerId[i];
        gcPlayer::s_nLocalControllerId[0] = -1;
        std::fill(std::begin(s_buttons), std::end(s_buttons), 0);
        s_deltaX = s_deltaY = 0;
        eInput::s_curTime = 0;
        M::s_state.Reset();
        M::s_state.supported = true;
        M::s_pHostRawInput = &WriteMouse;
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            s.Reset();
            s.present = false;
            s.pointerEnabled = false;
        }
    }
    void TearDown() override
    {
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        M::s_pHostRawInput = nullptr;
        M::s_state.Reset();
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            s.Reset();
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::s_nLocalControllerId[i] = m_players[i];
        eInput::s_curTime = 0;
        gcViewport::Initialize();
        UIInstanceFixture::TearDown();
    }

    // The tree, each widget logging 47 and 48 as 470 + i and 480 + i, 31
    // and 32 as 310 + i and 320 + i, 20 as 200 + i; the dialog logs 20.
    gcUIDialog* Tree(const char* name, uint32_t flags = kTakes)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        t->SetDialogFlags(0);
        struct Spec
        {
            int i;
            const char* name;
            float w, h;
        };
        const Spec specs[] = {{kP, "P", 100.0f, 60.0f}, {kC, "C", 20.0f, 20.0f}, {kS, "S", 20.0f, 20.0f},
                              {kQ, "Q", 20.0f, 20.0f}};
        for (const Spec& s : specs)
        {
            gcUIWidget* n = TestNode(t, s.name, Sub(s.i), s.w, s.h);
            n->SetFlags(flags);
            for (int m : {47, 48, 31, 32, 20})
                Handle(n, Message(m), m * 10 + s.i);
            if (s.i == kC || s.i == kS)
                t->FindWidget(Sub(kP))->AddWidget(n);
            else
                t->GetRootWidget()->AddWidget(n);
        }
        Handle(t, Message(20), 20);
        return t;
    }
    // Opens t with C left and S right inside P, and Q above P (or at qX, 0
    // inside P's row).
    D* Open(gcUIDialog* t, bool qOverC = false)
    {
        t->Reset(Pool(), true);
        gcEventParams params;
        D* d = ui.OpenDialog(t, nullptr, nullptr, params, gcEventStackData());
        if (!d)
            return nullptr;
        d->GetWidget(Sub(kC))->SetPositionX(-30.0f);
        d->GetWidget(Sub(kS))->SetPositionX(30.0f);
        d->GetWidget(Sub(kQ))->SetPositionX(qOverC ? -30.0f : 0.0f);
        d->GetWidget(Sub(kQ))->SetPositionZ(qOverC ? 0.0f : 100.0f);
        Frame();
        // The mouse starts off every widget.
        Mouse(kOff);
        Mouse(kOff);
        cTestUIRecordAction::ClearLog();
        return d;
    }
    void Frame()
    {
        ui.Update(20, mOCS::Identity(), false);
        gcUI::FreeAllDestroyed();
        ui.CopyUpdateToDrawState();
    }
    // The screen point over the centre of widget i of d.
    static mVec2 Over(D* d, int i)
    {
        const mVec3 p = d->GetWidget(Sub(i))->GetLocalToWorld().position;
        return mVec2(p.x, p.z);
    }
    // One frame with the mouse at point and its primary button as given.
    void Mouse(const mVec2& point, bool down = false)
    {
        s_buttons[M::kButtonPrimary] = down ? 255 : 0;
        s_deltaX = static_cast<int32_t>(std::lround(point.x)) - M::s_state.x;
        s_deltaY = static_cast<int32_t>(std::lround(point.y)) - M::s_state.y;
        eInput::s_curTime += 20;
        M::Update(20, true, true);
        gcViewport::UpdateMouse();
        Frame();
    }
    void PointerFrame()
    {
        gcViewport::UpdateMouse();
        Frame();
    }
    // Moves there and lets the next frame settle what the walk found.
    std::string MoveMouse(const mVec2& point)
    {
        cTestUIRecordAction::ClearLog();
        Mouse(point);
        Mouse(point);
        return Logged();
    }
    static void Pointer(int c, const mVec2& point, bool confirm = false)
    {
        eInputJoystick::eInputState& s = eInputJoystick::s_state[c];
        s.present = true;
        s.pointerEnabled = true;
        s.buttons[eInputJoystick::kPointerScreenX].value = point.x;
        s.buttons[eInputJoystick::kPointerScreenY].value = point.y;
        s.buttons[eInputJoystick::kConfirm].pressed = confirm;
        s.buttons[eInputJoystick::kConfirm].raw = confirm ? 255 : 0;
    }

    gcUI ui;
    int32_t m_players[gcPlayer::kNumPlayers] = {};
};

// Parent, child, sibling, off: the parent gets no leave when the pointer
// goes onto its child, the move between siblings touches only them, and
// moving off leaves each widget up to the root.
TEST_F(UIDialogPointerTest, EnterAndLeaveStopAtTheSharedAncestor)
{
    D* d = Open(Tree("Enter"));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->WantsMouse());
    const mVec2 parent(Over(d, kP).x, Over(d, kP).y + 25.0f);

    EXPECT_EQ(MoveMouse(parent), "471");
    EXPECT_EQ(MoveMouse(Over(d, kC)), "472");
    EXPECT_EQ(MoveMouse(Over(d, kS)), "482 473");
    EXPECT_EQ(MoveMouse(parent), "483");
    EXPECT_EQ(MoveMouse(Over(d, kC)), "472");
    EXPECT_EQ(MoveMouse(kOff), "482 481");
    EXPECT_EQ(MoveMouse(Over(d, kQ)), "474");
    EXPECT_EQ(d->GetMouseOver().m_pOver, d->GetWidget(Sub(kQ)));
    EXPECT_EQ(MoveMouse(Over(d, kQ)), "") << "nothing changes, nothing is sent";
}

// Q moved over C: the later widget of the walk wins and C gets no enter; a
// controller pointer over the widget the mouse is over sends no second 47.
TEST_F(UIDialogPointerTest, TheLaterWidgetWinsAndASecondPointerEntersNothingTwice)
{
    D* d = Open(Tree("Overlap"), true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(MoveMouse(Over(d, kC)), "474");
    EXPECT_FALSE(d->IsPointerDriven());

    d->SetControllerId(0);
    Pointer(0, Over(d, kC));
    EXPECT_TRUE(d->IsPointerDriven());
    EXPECT_EQ(MoveMouse(Over(d, kC)), "") << "the mouse is over Q already";
    EXPECT_EQ(d->GetMouseOver(0).m_pOver, d->GetWidget(Sub(kQ)));
    // The mouse leaves: Q stays entered for the controller's pointer.
    EXPECT_EQ(MoveMouse(kOff), "");
    d->SetControllerId(5);
    EXPECT_FALSE(d->IsPointerDriven()) << "an id naming no controller has no pointer";
}

// The mouse confirms on release over the widget it pressed; pressed, dragged
// off and released it confirms nothing, and the release goes to the widget
// under the pointer. Pressing over a widget with no focusable ancestry
// clears the focus.
TEST_F(UIDialogPointerTest, TheMouseConfirmsOnlyOnReleaseOverThePressedWidget)
{
    gcUIDialog* t = Tree("Press");
    t->FindWidget(Sub(kP))->SetFlags(kTakes | kFocusable);
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->FocusWidget(d->GetWidget(Sub(kP))));
    MoveMouse(Over(d, kC));
    cTestUIRecordAction::ClearLog();
    Mouse(Over(d, kC), true);
    EXPECT_EQ(Logged(), "312 311") << "unhandled, the press passes up to P";
    EXPECT_EQ(d->GetFocusedWidget(), d->GetWidget(Sub(kP))) << "C's outermost focusable ancestor";
    Mouse(Over(d, kS), true);
    Mouse(Over(d, kS), true);
    cTestUIRecordAction::ClearLog();
    Mouse(Over(d, kS), false);
    EXPECT_EQ(Logged(), "323 321") << "released elsewhere: no confirm";

    MoveMouse(Over(d, kC));
    Mouse(Over(d, kC), true);
    cTestUIRecordAction::ClearLog();
    Mouse(Over(d, kC), false);
    EXPECT_EQ(Logged(), "322 321 201 20") << "released over the pressed widget: the focused P confirms, then the dialog";

    MoveMouse(Over(d, kQ));
    Mouse(Over(d, kQ), true);
    EXPECT_EQ(d->GetFocusedWidget(), nullptr);
    Mouse(Over(d, kQ), false);
}

// A controller pointer confirms in the frame its confirm goes down over a
// widget, after focusing the widget's outermost focusable ancestor.
TEST_F(UIDialogPointerTest, AControllerPointerConfirmsInTheSameFrame)
{
    gcUIDialog* t = Tree("Controller");
    t->FindWidget(Sub(kP))->SetFlags(kTakes | kFocusable);
    D* d = Open(t);
    ASSERT_NE(d, nullptr);
    d->SetControllerId(2);
    Pointer(2, Over(d, kS));
    PointerFrame();
    PointerFrame();
    EXPECT_EQ(d->GetMouseOver(2).m_pOver, d->GetWidget(Sub(kS)));
    cTestUIRecordAction::ClearLog();
    Pointer(2, Over(d, kS), true);
    PointerFrame();
    EXPECT_EQ(Logged(), "313 311 201 20") << "the press, then the confirm of the focused P";
    EXPECT_EQ(d->GetFocusedWidget(), d->GetWidget(Sub(kP)));
}

// A transparent or hidden widget and its subtree are never under a pointer;
// a dialog whose tree takes no pointer runs no walk.
TEST_F(UIDialogPointerTest, TransparentHiddenAndPointerlessTreesAreNeverUnderAPointer)
{
    D* d = Open(Tree("Hidden"));
    ASSERT_NE(d, nullptr);
    d->GetWidget(Sub(kP))->SetOpacity(0.0f);
    EXPECT_EQ(MoveMouse(Over(d, kC)), "");
    EXPECT_EQ(d->GetMouseOver().m_pOver, nullptr);
    d->GetWidget(Sub(kP))->SetOpacity(1.0f);
    d->GetWidget(Sub(kP))->Show(false, false);
    EXPECT_EQ(MoveMouse(Over(d, kS)), "");
    d->GetWidget(Sub(kP))->Show(true, false);
    EXPECT_EQ(MoveMouse(Over(d, kS)), "471 473");

    gcEventParams params;
    ui.CloseDialog(d, nullptr, params, gcEventStackData());
    D* none = Open(Tree("None", N::kFlagEnabled | N::kFlagVisible));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->WantsMouse());
    EXPECT_EQ(MoveMouse(Over(none, kC)), "");
    EXPECT_EQ(none->GetMouseOver().m_pNextOver, nullptr);
    EXPECT_FALSE(none->IsPointerDriven());
}

// Random boxes, frames (rigid and scaled) and rays: the widget's test and
// btRayAabb agree on hit or miss and on the entry point. A point or frame
// that is not finite hits nothing.
TEST_F(UIDialogPointerTest, TheRayBoxTestAgreesWithBullet)
{
    gcViewport* viewport = gcViewport::Get(0);
    ASSERT_NE(viewport, nullptr);
    cTestUIWidgetInstance widget;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.5f, 30.0f);
    std::uniform_real_distribution<float> scale(0.3f, 3.0f);
    int hits = 0;
    int misses = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const mVec3 low(u(rng), u(rng), u(rng));
        const mVec3 high(low.x + size(rng), low.y + size(rng), low.z + size(rng));
        widget.SetBounds(mBox(low, high));
        // A random orthonormal basis, then scaled rows for every other case.
        mBasis basis;
        basis.right = mVec3(u(rng), u(rng), u(rng));
        basis.right.Normalize();
        mVec3 f(u(rng), u(rng), u(rng));
        f.AddScaled(basis.right, -basis.right.Dot(f));
        f.Normalize();
        basis.forward = f;
        basis.up.Cross(basis.right, basis.forward);
        if (i % 2)
        {
            basis.right.Scale(scale(rng));
            basis.forward.Scale(scale(rng));
            basis.up.Scale(scale(rng));
        }
        const mOCS world(mVec3(u(rng), u(rng), u(rng)), basis);
        const mVec3 point(u(rng), u(rng), u(rng));
        // A screen layer: the ray runs along +Y from far behind the point.
        mVec3 at;
        const bool ours = widget.MouseIntersectsBounds(point, viewport, world, &at);

        mOCS inverse;
        inverse.AffineInverse(world);
        mVec3 from, to;
        from.Xform(gcUIDialogInstance::GetPointerEye(point, *viewport, false), inverse);
        to.Xform(point, inverse);
        mVec3 dir;
        dir.Sub(to, from);
        dir.Normalize();
        mVec3 far = from;
        far.AddScaled(dir, 1000000.0f);
        const btVector3 source(from.x, from.y, from.z);
        const btVector3 target(far.x, far.y, far.z);
        // The eye lies far behind the point: a ray that grazes an edge may
        // fall either way in single precision, so Bullet is asked about the
        // box grown and shrunk by a hundredth.
        const bool inside = low.x <= from.x && from.x <= high.x && low.y <= from.y && from.y <= high.y &&
                            low.z <= from.z && from.z <= high.z;
        auto theirs = [&](float grow, btScalar* lambda) {
            btVector3 normal;
            *lambda = 1.0f;
            return !inside && btRayAabb(source, target, btVector3(low.x - grow, low.y - grow, low.z - grow),
                                        btVector3(high.x + grow, high.y + grow, high.z + grow), *lambda, normal);
        };
        btScalar lambda = 1.0f;
        btScalar grownLambda = 1.0f;
        const bool surely = theirs(-0.01f, &lambda);
        const bool maybe = theirs(0.01f, &grownLambda);
        if (surely)
        {
            ASSERT_TRUE(ours) << i;
        }
        if (!maybe)
        {
            ASSERT_FALSE(ours) << i;
        }
        if (!surely || !ours)
        {
            ++misses;
            continue;
        }
        ++hits;
        theirs(0.0f, &lambda);
        const float distance = lambda * 1000000.0f;
        mVec3 expected = from;
        expected.AddScaled(dir, distance);
        mVec3 d;
        d.Sub(at, expected);
        EXPECT_LT(d.Length(), 1e-4f * std::max(1.0f, distance)) << i;
    }
    EXPECT_GT(hits, 20);
    EXPECT_GT(misses, 20);

    // Not finite: no hit, whatever the box.
    widget.SetBounds(mBox(mVec3(-1e30f, -1e30f, -1e30f), mVec3(1e30f, 1e30f, 1e30f)));
    const float nan = std::nanf("");
    mOCS bad = mOCS::Identity();
    bad.basis.up.z = nan;
    EXPECT_FALSE(widget.MouseIntersectsBounds(mVec3(nan, 0.0f, 0.0f), viewport, mOCS::Identity(), nullptr));
    EXPECT_FALSE(widget.MouseIntersectsBounds(mVec3(0.0f, 0.0f, 0.0f), viewport, bad, nullptr));
    EXPECT_FALSE(widget.MouseIntersectsBounds(mVec3(0.0f, 0.0f, 0.0f), nullptr, mOCS::Identity(), nullptr));
}
// Pinned cases of the ray-box test on a screen layer (the ray starts 100,000
// behind the point and runs along +Y): the entry point, an eye inside the box,
// the reach of 1,000,000 local units (under a scaled frame too) and inputs
// that are not finite, on both the rotation and the general inverse.
TEST_F(UIDialogPointerTest, TheRayBoxTestKeepsItsEdges)
{
    gcViewport* viewport = gcViewport::Get(0);
    ASSERT_NE(viewport, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    mOCS doubled = mOCS::Identity();
    doubled.basis.forward = mVec3(0.0f, 2.0f, 0.0f);
    mOCS farAway = mOCS::Identity();
    farAway.position.x = inf;
    mOCS farAwayDoubled = doubled;
    farAwayDoubled.position.z = -inf;
    mOCS infiniteBasis = doubled;
    infiniteBasis.basis.right.x = inf;
    const struct
    {
        const char* name;
        mVec3 point;
        mOCS world;
        mBox box;
        bool hits;
        mVec3 at;
    } cases[] = {
        {"entry", mVec3(3.0f, 0.0f, 4.0f), mOCS::Identity(), mBox(mVec3(0, 10, 0), mVec3(10, 20, 10)), true,
         mVec3(3.0f, 10.0f, 4.0f)},
        {"moved frame", mVec3(3.0f, 0.0f, 4.0f), mOCS(mVec3(5, 0, 0), mOCS::Identity().basis),
         mBox(mVec3(-5, 10, 0), mVec3(5, 20, 10)), true, mVec3(-2.0f, 10.0f, 4.0f)},
        {"beside", mVec3(12.0f, 0.0f, 4.0f), mOCS::Identity(), mBox(mVec3(0, 10, 0), mVec3(10, 20, 10)), false,
         mVec3()},
        {"eye inside", mVec3(0.0f, 0.0f, 0.0f), mOCS::Identity(),
         mBox(mVec3(-1, -100001, -1), mVec3(1, -99990, 1)), false, mVec3()},
        {"behind the eye", mVec3(0.0f, 0.0f, 0.0f), mOCS::Identity(),
         mBox(mVec3(-1, -100100, -1), mVec3(1, -100001, 1)), false, mVec3()},
        {"within reach", mVec3(0.0f, 0.0f, 0.0f), mOCS::Identity(), mBox(mVec3(-1, 899000, -1), mVec3(1, 899100, 1)),
         true, mVec3(0.0f, 899000.0f, 0.0f)},
        {"out of reach", mVec3(0.0f, 0.0f, 0.0f), mOCS::Identity(),
         mBox(mVec3(-1, 900001, -1), mVec3(1, 900100, 1)), false, mVec3()},
        {"scaled within reach", mVec3(0.0f, 0.0f, 0.0f), doubled, mBox(mVec3(-1, 949000, -1), mVec3(1, 949100, 1)),
         true, mVec3(0.0f, 949000.0f, 0.0f)},
        {"scaled out of reach", mVec3(0.0f, 0.0f, 0.0f), doubled, mBox(mVec3(-1, 950001, -1), mVec3(1, 950100, 1)),
         false, mVec3()},
        {"infinite point", mVec3(inf, 0.0f, 0.0f), mOCS::Identity(), mBox(mVec3(-1e30f), mVec3(1e30f)), false,
         mVec3()},
        {"infinite position", mVec3(0.0f, 0.0f, 0.0f), farAway, mBox(mVec3(-1e30f), mVec3(1e30f)), false, mVec3()},
        {"infinite position, scaled", mVec3(0.0f, 0.0f, 0.0f), farAwayDoubled, mBox(mVec3(-1e30f), mVec3(1e30f)),
         false, mVec3()},
        {"infinite basis", mVec3(0.0f, 0.0f, 0.0f), infiniteBasis, mBox(mVec3(-1e30f), mVec3(1e30f)), false,
         mVec3()},
    };
    cTestUIWidgetInstance widget;
    for (const auto& c : cases)
    {
        widget.SetBounds(c.box);
        mVec3 at(-7.0f, -7.0f, -7.0f);
        EXPECT_EQ(widget.MouseIntersectsBounds(c.point, viewport, c.world, &at), c.hits) << c.name;
        EXPECT_EQ(widget.MouseIntersectsBounds(c.point, viewport, c.world, nullptr), c.hits) << c.name;
        if (c.hits)
        {
            mVec3 d;
            d.Sub(at, c.at);
            EXPECT_LT(d.Length(), 1e-3f + 1e-6f * c.at.Length()) << c.name;
        }
    }
}
} // namespace gcUIDialogPointerTestNs
