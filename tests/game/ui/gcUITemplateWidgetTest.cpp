// Template widgets: the embedded instance's life with the widget's resets,
// its initializers, the messages and per-frame hooks it gets through the
// widget, the wrapping of its content, and templates that embed themselves.
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUIGroupInstance.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/ui/UIEmbedFixture.h"

#include <gtest/gtest.h>

using UITemplateBuilder::Sub;

namespace
{

class UITemplateWidgetTest : public UIEmbedFixture
{
protected:
    // A host template embedding t with the given initializers, reset as a
    // template is after reading.
    gcUITemplate* Host(gcUITemplate* t, std::initializer_list<gcUIPropertyInitializer*> initializers = {},
                       const char* name = "Host")
    {
        gcUITemplate* host = Make<gcUITemplate>(name);
        EmbedNode(host, t, initializers);
        host->Reset(Pool(), false);
        return host;
    }
};

// Initializers apply in order at each reset, with no message; one naming no
// property of the template is dropped by the node's reset; a changed
// template replaces the embedded instance, an unchanged one keeps it.
TEST_F(UITemplateWidgetTest, InitializersApplyOnEveryResetWithoutAMessage)
{
    gcStringTableEntry none;
    gcUIPropertyInitializer* stray = FloatInit(0, 1.0f);
    stray->SetKey(other->Get(0));
    gcUITemplate* host = Host(inner, {FloatInit(0, 7.0f), HandleInit(1, other), StringInit(7, none), stray,
                                      FloatInit(0, 8.0f)});
    const gcUITemplateWidget* node = static_cast<const gcUITemplateWidget*>(host->FindWidget(Sub(1)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetInitializers().GetSize(), 4) << "the stray one is dropped";
    EXPECT_EQ(node->GetInstanceType(), gcUITemplateWidgetInstance::Type());

    gcUITemplateInstance* instance = Instance(host);
    gcUITemplateWidgetInstance* holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    gcUITemplateInstance* embedded = holder->GetEmbeddedInstance();
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->GetTemplate().Get(), inner);
    EXPECT_EQ(embedded->GetOwner(), holder);
    EXPECT_EQ(embedded->GetRootWidget()->GetParent(), holder);
    EXPECT_FALSE(embedded->AllowReset()) << "reset only through its widget";
    EXPECT_EQ(Prop(0)->GetFloat(embedded), 8.0f) << "the later initializer wins";
    EXPECT_EQ(Prop(1)->GetHandle(embedded).Get(), other);
    EXPECT_EQ(Logged(), "");

    Prop(0)->SetFloat(embedded, 3.0f);
    EXPECT_EQ(Logged(), "100") << "a change goes through the widget to the embedded instance";
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, embedded);
    holder->Reset(Pool(), true);
    EXPECT_EQ(holder->GetEmbeddedInstance(), embedded) << "the same template keeps the instance";
    EXPECT_EQ(Prop(0)->GetFloat(embedded), 8.0f) << "reset and initialized again";

    gcUITemplate* second = Make<gcUITemplate>("Second");
    const_cast<gcUITemplateWidget*>(node)->SetTemplateHandle(cHandleT<gcUITemplate>(second));
    holder->Reset(Pool(), true);
    ASSERT_NE(holder->GetEmbeddedInstance(), nullptr);
    EXPECT_EQ(holder->GetEmbeddedInstance()->GetTemplate().Get(), second) << "replaced";
    const_cast<gcUITemplateWidget*>(node)->SetTemplateHandle(cHandleT<gcUITemplate>());
    holder->Reset(Pool(), true);
    EXPECT_EQ(holder->GetEmbeddedInstance(), nullptr);
    delete instance;
}

// The embedded instance answers first; only 0.0 lets the node's handlers
// see the message, with the caller's self object. The widget's own update
// messages stay with its node.
TEST_F(UITemplateWidgetTest, MessagesReachTheEmbeddedInstanceFirst)
{
    gcUITemplate* host = Make<gcUITemplate>("Host");
    gcUITemplateWidget* node = EmbedNode(host, inner);
    const cEnumerationValue ask = other->Get(0);
    Handle(node, P(0), 1, 5.0f);
    Handle(node, Message(26), 2, 0.0f);
    Handle(inner, Message(26), 3, 0.0f);
    host->Reset(Pool(), false);
    gcUITemplateInstance* instance = Instance(host);
    gcUITemplateWidgetInstance* holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    gcUITemplateInstance* embedded = holder->GetEmbeddedInstance();
    ASSERT_NE(embedded, nullptr);
    EXPECT_FALSE(holder->ShouldSendVirtualUpdateFocused());
    EXPECT_FALSE(holder->ShouldSendVirtualUpdateAppearance());

    const gcEventParams params(holder);
    // Inner's handler of P(0) (tag 100) answers 0.0: the node's answers.
    EXPECT_EQ(holder->Send(P(0), params, gcEventStackData()), 5.0f);
    EXPECT_EQ(Logged(), "100 1");
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, embedded);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(1).receiver, holder) << "the unchanged self object";
    cTestUIRecordAction::ClearLog();
    Handle(inner, ask, 4, 2.0f);
    Handle(node, ask, 5, 9.0f);
    EXPECT_EQ(holder->Send(ask, params, gcEventStackData()), 2.0f) << "the embedded answer wins";
    EXPECT_EQ(Logged(), "4");

    cTestUIRecordAction::ClearLog();
    instance->UpdateAppearance(1, gcEventStackData());
    std::string log = Logged();
    EXPECT_NE(log.find('2'), std::string::npos) << log;
    int toInner = 0;
    for (int i = 0; i < cTestUIRecordAction::GetLogCount(); ++i)
    {
        const auto& e = cTestUIRecordAction::GetLogEntry(i);
        if (e.tag == 2)
        {
            EXPECT_EQ(e.receiver, holder);
        }
        if (e.tag == 3)
        {
            ++toInner;
            EXPECT_EQ(e.receiver, embedded) << "from its own appearance step, not through the widget";
        }
    }
    EXPECT_EQ(toInner, 1);
    delete instance;
}

// The first focused update sends the initial update; the appearance step
// runs while the widget is hidden.
TEST_F(UITemplateWidgetTest, InitialUpdateComesWithTheFirstFocusedUpdate)
{
    Handle(inner, Message(12), 12);
    gcUITemplate* host = Host(inner);
    gcUITemplateInstance* instance = Instance(host);
    gcUITemplateWidgetInstance* holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    gcUITemplateInstance* embedded = holder->GetEmbeddedInstance();
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->NeedsInitialUpdate());
    holder->OnUpdateFocused(1, gcEventStackData());
    holder->OnUpdateFocused(1, gcEventStackData());
    EXPECT_EQ(Logged(), "12") << "once";
    EXPECT_FALSE(embedded->NeedsInitialUpdate());

    holder->Show(false, false);
    ASSERT_FALSE(holder->GetFlags() & gcUIWidgetInstance::kFlagVisible);
    const int before = cTestUIRecordAction::GetLogCount();
    Handle(inner, Message(26), 26);
    embedded->SetTemplateFlag(gcUITemplateInstance::kFlagUpdateAppearance, true);
    holder->OnUpdateAppearance(1, gcEventStackData());
    EXPECT_EQ(cTestUIRecordAction::GetLogCount(), before + 1) << "the hidden widget's instance still steps";
    delete instance;
}

// The widget wraps and centres the content; empty content changes nothing.
TEST_F(UITemplateWidgetTest, TheWidgetWrapsAndCentresItsContent)
{
    gcUITemplate* host = Host(inner);
    gcUITemplateInstance* instance = Instance(host);
    gcUITemplateWidgetInstance* holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    gcUIWidgetInstance* root = holder->GetEmbeddedInstance()->GetRootWidget();

    mBox own;
    own.Set(mVec3(-2.0f, 0.0f, -2.0f), mVec3(2.0f, 0.0f, 2.0f));
    holder->SetBounds(own);
    mBox empty;
    empty.SetEmpty();
    root->SetBounds(empty);
    const mVec3 kept = root->GetPosition();
    holder->OnUpdateSize();
    EXPECT_EQ(holder->GetBounds(), own) << "empty content leaves the bounds";
    EXPECT_FALSE(root->GetPosition() != kept) << "and the root";

    mBox content;
    content.Set(mVec3(10.0f, 0.0f, 20.0f), mVec3(30.0f, 0.0f, 30.0f));
    root->SetBounds(content);
    holder->OnUpdateSize();
    const mBox& grown = holder->GetBounds();
    EXPECT_EQ(grown.min.x, -10.0f);
    EXPECT_EQ(grown.max.x, 10.0f);
    EXPECT_EQ(grown.min.z, -5.0f);
    EXPECT_EQ(grown.max.z, 5.0f);
    EXPECT_EQ(root->GetPosition().x, -20.0f) << "the content's centre on the widget's";
    EXPECT_EQ(root->GetPosition().z, -25.0f);
    EXPECT_TRUE(root->GetFlags() & gcUIWidgetInstance::kFlagDirtyXform);
    delete instance;
}

// A template that embeds itself, and two that embed each other, reset to a
// widget without content.
TEST_F(UITemplateWidgetTest, TemplatesThatEmbedThemselvesEndWithoutContent)
{
    gcUITemplate* self = Make<gcUITemplate>("Self");
    EmbedNode(self, self);
    self->Reset(Pool(), false);
    gcUITemplateInstance* instance = Instance(self);
    ASSERT_NE(Holder(instance), nullptr);
    EXPECT_EQ(Holder(instance)->GetEmbeddedInstance(), nullptr);
    delete instance;

    gcUITemplate* a = Make<gcUITemplate>("A");
    gcUITemplate* b = Make<gcUITemplate>("B");
    EmbedNode(a, b);
    EmbedNode(b, a);
    a->Reset(Pool(), false);
    b->Reset(Pool(), false);
    instance = Instance(a);
    gcUITemplateWidgetInstance* outer = Holder(instance);
    ASSERT_NE(outer, nullptr);
    gcUITemplateInstance* inB = outer->GetEmbeddedInstance();
    ASSERT_NE(inB, nullptr);
    ASSERT_NE(Holder(inB), nullptr);
    EXPECT_EQ(Holder(inB)->GetEmbeddedInstance(), nullptr) << "A is already around it";
    EXPECT_EQ(Holder(inB)->GetContainingDialog(), nullptr);
    delete instance;
}

// A copy of a template widget never shares the embedded instance.
TEST_F(UITemplateWidgetTest, ACopyHasNoEmbeddedInstanceUntilItsOwnReset)
{
    gcUITemplate* host = Host(inner);
    gcUITemplateInstance* instance = Instance(host);
    gcUITemplateWidgetInstance* holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    auto* copy = cPoolNew<gcUITemplateWidgetInstance>(Pool(), static_cast<cBase*>(nullptr));
    copy->AssignCopy(holder);
    EXPECT_EQ(copy->GetEmbeddedInstance(), nullptr);
    EXPECT_EQ(copy->GetNode(), holder->GetNode());
    copy->SetTemplateInstance(nullptr);
    copy->Reset(Pool(), false);
    ASSERT_NE(copy->GetEmbeddedInstance(), nullptr);
    EXPECT_NE(copy->GetEmbeddedInstance(), holder->GetEmbeddedInstance());
    delete copy;
    delete instance;
}

// A script of the embedded instance that has its own widget replace it (a
// changed template, then a reset: here from the instance's timer message)
// runs to its end on the instance that runs it: the replaced instance is
// given up whole and freed by the next FreeAllDestroyed, never under the
// script (ASan). An embedded instance goes with its widget; nothing of
// either is left in the pool.
TEST_F(UITemplateWidgetTest, AnEmbeddedInstanceReplacedByItsOwnScriptIsFreedBetweenFrames)
{
    cEnumeration* beats = MakeEnumeration("Beats", 1);
    inner->GetTimerSets().SetSize(1);
    inner->GetTimerSets()[0] = cHandleT<cEnumeration>(beats);
    gcUITemplate* second = Make<gcUITemplate>("Second");
    gcUITemplate* host = Make<gcUITemplate>("Host");
    gcUITemplateWidget* node = EmbedNode(host, inner);
    host->Reset(Pool(), false);
    // The timer's handler: a probe whose hook replaces the instance.
    auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(Pool(), inner));
    handler->SetMessage(beats->Get(0));
    handler->SetKind(gcMessageHandler::kRunEvent);
    handler->SetEvent(static_cast<gcEvent*>(gcEvent::New(Pool(), handler)));
    inner->GetHandlers().InsertAt(inner->GetHandlers().GetSize(), handler);
    gcUITemplateWidgetInstance* holder = nullptr;
    EventProbe::Attach(*handler->GetEvent(), "replace", [&] {
        node->SetTemplateHandle(cHandleT<gcUITemplate>(second));
        holder->Reset(Pool(), true);
    });
    const unsigned empty = Pool()->GetAllocator()->GetUsedSize();

    gcUITemplateInstance* instance = Instance(host);
    holder = Holder(instance);
    ASSERT_NE(holder, nullptr);
    gcUITemplateInstance* first = holder->GetEmbeddedInstance();
    ASSERT_NE(first, nullptr);
    first->SetTimer(beats->Get(0), 1);
    cEventProbeAction::s_log.clear();
    holder->OnUpdateAppearance(1, gcEventStackData());
    EXPECT_EQ(cEventProbeAction::s_log.size(), 1u);
    cEventProbeAction::s_log.clear(); // the log is the next tests' too
    gcUITemplateInstance* replacement = holder->GetEmbeddedInstance();
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, first);
    EXPECT_EQ(replacement->GetTemplate().Get(), second);
    EXPECT_EQ(first->GetOwner(), nullptr) << "given up";
    EXPECT_EQ(first->GetRootWidget()->GetParent(), nullptr);

    const unsigned beforeFree = Pool()->GetAllocator()->GetUsedSize();
    gcUITemplateInstance::FreeAllDestroyed();
    EXPECT_LT(Pool()->GetAllocator()->GetUsedSize(), beforeFree) << "freed between frames";
    delete instance;
    EXPECT_EQ(Pool()->GetAllocator()->GetUsedSize(), empty) << "the widget took its embedded instance along";
}

} // namespace
