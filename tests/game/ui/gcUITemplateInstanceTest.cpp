// UI template instances: the widget tree built and rebuilt from the
// template, the lookup by sub-handle, the flag word, variables, counters,
// timers, relationships, messages and the dynamic creation in the game's
// pool.
#include "core/cManager.h"
#include "core/cMemBlockAllocation.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcState.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcUIGroup.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <gtest/gtest.h>

using UITemplateBuilder::Sub;

namespace
{

class UITemplateInstanceTest : public UIInstanceFixture
{
};

// Every node has its widget, in the nodes' shape; the lookup rules.
TEST_F(UITemplateInstanceTest, ATreeOfThreeLevelsMirrorsTheTemplateAndIsFoundBySubHandle)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    ASSERT_EQ(instance->GetWidgets().GetSize(), t->GetWidgets().GetSize());
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE(i);
        gcUIWidgetInstance* w = W(instance, i);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetNode(), t->FindWidget(Sub(i)));
        EXPECT_EQ(w->GetType(), cTestUIWidgetInstance::Type());
        EXPECT_EQ(w->GetTemplateInstance(), instance);
        ASSERT_NE(w->GetParent(), nullptr);
        const gcUIWidget* parentNode = w->GetNode()->GetParent();
        EXPECT_EQ(w->GetParent()->GetNode(), parentNode);
        // A right index with another serial names nothing.
        EXPECT_EQ(instance->GetWidget((Sub(i) & 0xFFFFu) | 0x30000u), nullptr);
    }
    gcUIWidgetInstance* root = instance->GetRootWidget();
    EXPECT_EQ(instance->GetWidget(0x7FFFFFFF), root);
    EXPECT_EQ(instance->GetWidget(0), nullptr);
    EXPECT_EQ(instance->GetWidget(Sub(40)), nullptr);
    EXPECT_EQ(root->GetNode(), t->GetRootWidget());
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(Kids(root), (std::vector<gcUIWidgetInstance*>{W(instance, 1), W(instance, 2)}));
    EXPECT_EQ(Kids(W(instance, 1)), (std::vector<gcUIWidgetInstance*>{W(instance, 3), W(instance, 4)}));
    EXPECT_EQ(Kids(W(instance, 3)), (std::vector<gcUIWidgetInstance*>{W(instance, 5)}));
    // Reset marks the whole tree for the size pass and the state copy.
    EXPECT_TRUE(W(instance, 5)->HasFlags(0x700));
    EXPECT_TRUE(root->HasFlags(0x700 | 0x3800));
    char name[32];
    W(instance, 5)->GetName(name);
    EXPECT_STREQ(name, "G");
    delete instance;
}

// The flag word after a reset with a template is exactly 1, 3, 5 or 7.
TEST_F(UITemplateInstanceTest, TheFlagWordFollowsTheTemplatesAnswers)
{
    struct Case
    {
        const char* what;
        std::vector<int> messages;
        uint32_t flags;
    };
    const Case cases[] = {
        {"no handler", {}, 1},
        {"update focused", {27}, 3},
        {"update appearance", {26}, 5},
        {"both", {26, 27}, 7},
        {"another message", {22}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcUITemplate* t = Make<gcUITemplate>("Flags");
        for (int m : c.messages)
            Handle(t, Message(m), m);
        gcUITemplateInstance* instance = Instance(t);
        instance->SetTemplateFlag(0x30, true); // bits without meaning go too
        instance->Reset(Pool(), true);
        EXPECT_EQ(instance->GetTemplateFlags(), c.flags);
        EXPECT_TRUE(instance->NeedsInitialUpdate());
        delete instance;
    }
    // Without a template the word is 0 and the tables are empty.
    gcUITemplate* gone = ThreeLevels("Gone");
    gcUITemplateInstance* orphan = Instance(gone);
    Remove(gone);
    orphan->Reset(Pool(), true);
    EXPECT_EQ(orphan->GetTemplateFlags(), 0u);
    EXPECT_EQ(orphan->GetWidgets().GetSize(), 0);
    EXPECT_EQ(orphan->GetRootWidget()->GetFirstChild(), nullptr);
    EXPECT_EQ(orphan->Send(Message(2), gcEventParams(), gcEventStackData()), 0.0f);
    delete orphan;
}

// A locked instance ignores Reset entirely.
TEST_F(UITemplateInstanceTest, AResetLockedInstanceChangesNothing)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* b = W(instance, 2);
    b->Show(false, false);
    instance->SetTemplateFlag(gcUITemplateInstance::kFlagResetLocked, true);
    instance->SetTemplateFlag(gcUITemplateInstance::kFlagNeedsInitialUpdate, false);
    EXPECT_FALSE(instance->AllowReset());
    const uint32_t flags = instance->GetTemplateFlags();
    instance->Reset(Pool(), true);
    EXPECT_EQ(instance->GetTemplateFlags(), flags);
    EXPECT_FALSE(b->HasFlags(gcUIWidgetInstance::kFlagShown));
    instance->SetTemplateFlag(gcUITemplateInstance::kFlagResetLocked, false);
    instance->Reset(Pool(), true);
    EXPECT_EQ(W(instance, 2), b);
    EXPECT_TRUE(b->HasFlags(gcUIWidgetInstance::kFlagShown | gcUIWidgetInstance::kFlagVisible));
    delete instance;
}

// A reset after the template changed: a removed node's widget goes, a node
// whose kind changed gets a new widget, the others keep their addresses and
// the children follow the nodes' order.
TEST_F(UITemplateInstanceTest, AResetFollowsRemovedNodesChangedKindsAndTheNodesOrder)
{
    gcUITemplate* t = ThreeLevels();
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* b = W(instance, 2);
    gcUIWidgetInstance* a2 = W(instance, 4);
    gcUIWidgetInstance* g = W(instance, 5);

    // A1 (with G below it) leaves; A2 becomes a group; B moves first.
    gcUIWidget* a1Node = t->FindWidget(Sub(3));
    a1Node->Detach();
    delete a1Node;
    gcUIWidget* a2Node = t->FindWidget(Sub(4));
    gcUIWidget* aNode = a2Node->GetParent();
    a2Node->Detach();
    delete a2Node;
    aNode->AddWidget(Node(t, "A2", Sub(4)));
    gcUIWidget* bNode = t->FindWidget(Sub(2));
    bNode->Detach();
    gcUIWidget* aTop = t->FindWidget(Sub(1));
    aTop->Detach();
    t->GetRootWidget()->AddWidget(bNode);
    t->GetRootWidget()->AddWidget(aTop);

    gcUIWidgetInstance* a = W(instance, 1);
    instance->Reset(Pool(), true);
    EXPECT_EQ(W(instance, 1), a);
    EXPECT_EQ(W(instance, 2), b);
    EXPECT_EQ(W(instance, 3), nullptr);
    EXPECT_EQ(W(instance, 5), nullptr);
    ASSERT_NE(W(instance, 4), nullptr);
    EXPECT_NE(W(instance, 4), a2);
    EXPECT_EQ(W(instance, 4)->GetType(), gcUIGroupInstance::Type());
    EXPECT_EQ(Kids(instance->GetRootWidget()), (std::vector<gcUIWidgetInstance*>{b, a}));
    EXPECT_EQ(Kids(a), (std::vector<gcUIWidgetInstance*>{W(instance, 4)}));
    // The widgets that left are freed once drawing is done; until then the
    // draw links of the last state copy still reach them.
    EXPECT_EQ(g->GetTemplateInstance(), instance);
    gcUITemplateInstance::FreeAllDestroyed();
    instance->UpdateState();
    EXPECT_EQ(instance->GetRootWidget()->GetDrawFirstChild(), b);
    EXPECT_EQ(b->GetDrawNext(), a);
    EXPECT_EQ(a->GetDrawFirstChild(), W(instance, 4));
    delete instance;
}

// More than 256 children losing their nodes at once all go.
TEST_F(UITemplateInstanceTest, AnyNumberOfChildrenWithoutNodesIsDeleted)
{
    gcUITemplate* t = Make<gcUITemplate>("Many");
    constexpr int kCount = 300;
    for (int i = 1; i <= kCount; ++i)
        t->GetRootWidget()->AddWidget(Node(t, "Cell", Sub(i)));
    gcUITemplateInstance* instance = Instance(t);
    ASSERT_EQ(Kids(instance->GetRootWidget()).size(), static_cast<size_t>(kCount));
    while (gcUIWidget* first = t->GetRootWidget()->GetFirstChild())
    {
        first->Detach();
        delete first;
    }
    instance->Reset(Pool(), true);
    EXPECT_EQ(instance->GetRootWidget()->GetFirstChild(), nullptr);
    for (int i = 1; i <= kCount; ++i)
        ASSERT_EQ(W(instance, i), nullptr);
    gcUITemplateInstance::FreeAllDestroyed();
    delete instance;
}

// Timers fire once when they cross 0, with cleared stack data; counters
// advance; a timer at 0 never fires.
TEST_F(UITemplateInstanceTest, TimersFireOnceAndCountersAdvance)
{
    cEnumeration* timers = MakeEnumeration("Timers", 2);
    cEnumeration* since = MakeEnumeration("Since", 1);
    UIFiles::Template file;
    file.timerSets.refs = {RefTo(timers)};
    file.timeSinceSets.refs = {RefTo(since)};
    gcUITemplate* t = Make<gcUITemplate>("Timed");
    ASSERT_TRUE(ReadTemplate(t, file));
    Handle(t, timers->Get(0), 100, 1.0f);
    Handle(t, timers->Get(1), 101, 1.0f);
    gcUITemplateInstance* instance = Instance(t);
    instance->SetTimer(timers->Get(0), 5);
    EXPECT_EQ(instance->GetTimer(timers->Get(0)), cTimeValue(5));
    EXPECT_EQ(instance->GetTimer(since->Get(0)), cTimeValue(0)) << "not a timer set";

    gcEventStackData data;
    data.m_fArguments[0] = 7.0f;
    for (int frame = 0; frame < 3; ++frame)
        instance->UpdateAppearance(20, data);
    EXPECT_EQ(Logged(), "100") << "timer 1 at 0 never fires";
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, instance);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 0.0f) << "the stack data is cleared";
    EXPECT_EQ(instance->GetTimer(timers->Get(0)), cTimeValue(0));
    EXPECT_EQ(instance->GetTimeSince(since->Get(0)), cTimeValue(60));
    instance->SetTimeSince(since->Get(0), 3);
    EXPECT_EQ(instance->GetTimeSince(since->Get(0)), cTimeValue(3));
    // A reset zeroes both.
    instance->SetTimer(timers->Get(1), 9);
    instance->Reset(Pool(), true);
    EXPECT_EQ(instance->GetTimer(timers->Get(1)), cTimeValue(0));
    EXPECT_EQ(instance->GetTimeSince(since->Get(0)), cTimeValue(0));
    delete instance;
}

// The state timer that reaches exactly 0 sends message 3, then the update
// message 2 goes out; neither reaches the template's own handlers.
TEST_F(UITemplateInstanceTest, AStateTimerOfExactlyTheStepExpires)
{
    gcStateMachine* machine = Make<gcStateMachine>("Machine");
    machine->SetFlags(machine->GetFlags() | cObject::kFlagLoaded);
    gcStatePair idle;
    auto* state = static_cast<gcState*>(machine->CreateSubObject(gcState::Type(), &idle));
    state->SetName("Idle");
    machine->SetDefaultState(idle);
    for (int m : {3, 2})
    {
        auto* handler = static_cast<gcStateHandler*>(gcStateHandler::New(Pool(), state));
        handler->SetMessage(Message(m));
        handler->SetKind(gcStateHandlerBase::kRunActions);
        auto* event = static_cast<gcEvent*>(gcEvent::New(Pool(), handler));
        auto* record = static_cast<cTestUIRecordAction*>(cTestUIRecordAction::New(Pool(), event));
        record->tag = m;
        event->GetActions().Insert(0, record);
        handler->SetActions(event);
        state->GetHandlers().InsertAt(state->GetHandlers().GetSize(), handler);
    }
    machine->Reset(Pool(), false);
    UIFiles::Template file;
    file.stateMachine = RefTo(machine);
    gcUITemplate* t = Make<gcUITemplate>("Stateful");
    ASSERT_TRUE(ReadTemplate(t, file));
    Handle(t, Message(3), 300);
    gcUITemplateInstance* instance = Instance(t);
    EXPECT_EQ(instance->GetTemplateFlags(), 7u) << "a machine may handle both update messages";
    // The first delivery enters the default state.
    instance->Send(Message(40), gcEventParams(instance), gcEventStackData());
    instance->GetStateInfo().SetStateTimer(16);
    instance->UpdateStateMachine(16, gcEventStackData());
    EXPECT_EQ(Logged(), "3 2");
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, instance);
    delete instance;
}

// References equal to the template's defaults are cleared by a reset; the
// template's default still answers; lookups past the rows.
TEST_F(UITemplateInstanceTest, RelationshipsKeepOnlyWhatDiffersFromTheDefaults)
{
    cEnumeration* links = MakeEnumeration("Links", 3);
    cEnumeration* absent = MakeEnumeration("Absent", 2);
    cEnumeration* target = MakeEnumeration("Target", 1);
    cEnumeration* other = MakeEnumeration("Other", 1);
    UIFiles::Template file;
    file.flags = 1;
    file.relationshipSets.refs = {RefTo(links)};
    file.defaultRelationships = {UIFiles::Refs{{RefTo(target)}, std::nullopt}};
    gcUITemplate* t = Make<gcUITemplate>("Related");
    ASSERT_TRUE(ReadTemplate(t, file));
    ASSERT_EQ(t->GetRelationship(0, 0), target);
    gcUITemplateInstance* instance = Instance(t);
    instance->SetRelationship(0, 0, target);
    instance->SetRelationship(0, 1, other);
    instance->Reset(Pool(), true);
    EXPECT_EQ(instance->GetRelationship(0, 0), target) << "through the default";
    EXPECT_EQ(instance->GetRelationship(0, 1), other);
    EXPECT_EQ(instance->GetRelationship(links->Get(1), false), other);
    EXPECT_EQ(instance->GetRelationship(0, 2), nullptr);
    EXPECT_EQ(instance->GetRelationship(-1, 0), nullptr);
    instance->SetRelationship(0, 0, other);
    EXPECT_EQ(instance->GetRelationship(0, 0), other);
    instance->SetRelationship(0, 0, target);
    instance->Reset(Pool(), true);
    instance->SetRelationship(0, 1, nullptr);

    cObject* out[5] = {other, other, other, other, other};
    EXPECT_EQ(instance->GetRelationships(cHandleT<cEnumeration>(links), 5, out), 3);
    EXPECT_EQ(out[0], target);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], other) << "nothing past the row";
    EXPECT_EQ(instance->GetRelationships(cHandleT<cEnumeration>(links), 1, out), 1);
    out[0] = other;
    EXPECT_EQ(instance->GetRelationships(cHandleT<cEnumeration>(absent), 5, out), 0);
    EXPECT_EQ(out[0], other) << "nothing written for a set the template lacks";
    delete instance;
}

// Send runs the first matching handler only; a message no widget takes
// bubbles up to the instance, naming each receiver in the first slot.
TEST_F(UITemplateInstanceTest, MessagesRunTheFirstHandlerAndBubbleToTheInstance)
{
    gcUITemplate* t = ThreeLevels();
    const cEnumerationValue ping = Message(20);
    Handle(t->FindWidget(Sub(5)), ping, 1, 2.0f);
    Handle(t->FindWidget(Sub(5)), ping, 2, 3.0f);
    Handle(t, Message(21), 9, 4.0f);
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* g = W(instance, 5);

    gcEventParams params(g);
    EXPECT_EQ(g->SendRecursive(ping, params, gcEventStackData()), 2.0f);
    EXPECT_EQ(Logged(), "1");
    EXPECT_EQ(params.m_pObjects[0], g) << "handled at once: the slot is unchanged";

    cTestUIRecordAction::ClearLog();
    EXPECT_EQ(g->SendRecursive(Message(21), params, gcEventStackData()), 4.0f);
    EXPECT_EQ(Logged(), "9");
    EXPECT_EQ(params.m_pObjects[0], instance);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, instance);

    // Nobody takes it: 0, and the slot names the last one asked.
    params.m_pObjects[0] = g;
    EXPECT_EQ(g->SendRecursive(Message(22), params, gcEventStackData()), 0.0f);
    EXPECT_EQ(params.m_pObjects[0], instance);
    EXPECT_EQ(instance->Send(Message(22), params, gcEventStackData()), 0.0f);
    delete instance;
}

// OnAnimationEvent delivers with n as the first float argument.
TEST_F(UITemplateInstanceTest, AnAnimationEventCarriesItsNumber)
{
    gcUITemplate* t = Make<gcUITemplate>("Animated");
    Handle(t, Message(14), 14);
    gcUITemplateInstance* instance = Instance(t);
    instance->OnAnimationEvent(cHandleT<gcUIAnimation>(), 3, Message(14));
    ASSERT_EQ(Logged(), "14");
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 3.0f);
    delete instance;
}

// Dynamic instances: the game's pool, the recorded size, the GUID rules and
// the failures leaving nothing behind.
class DynamicInstanceTest : public UITemplateInstanceTest
{
protected:
    gcUITemplate* Sized(unsigned memorySize)
    {
        UIFiles::Template file;
        file.memorySize = memorySize;
        file.widgetCount = 3;
        for (int i = 1; i <= 2; ++i)
            file.root.children.push_back(UITemplateBuilder::Widget("Cell", i));
        gcUITemplate* t = Make<gcUITemplate>("Sized");
        EXPECT_TRUE(ReadTemplate(t, file));
        return t;
    }
};

TEST_F(DynamicInstanceTest, InstancesComeFromTheDynamicPoolWithTheirGUIDAndSize)
{
    cMemPool* pool = game->GetDynamicPool();
    for (unsigned size : {0u, 16u, 0x4000u})
    {
        SCOPED_TRACE(size);
        gcUITemplate* t = Sized(size);
        const unsigned before = pool->GetAllocator()->GetUsedSize();
        gcUITemplateInstance* instance = t->CreateDynamicInstance(cGUID());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(instance), pool);
        EXPECT_EQ(instance->GetOwner(), t);
        EXPECT_EQ(instance->GetMemorySize(), size) << "the recorded value, not the reserve";
        EXPECT_TRUE(instance->IsLoaded());
        EXPECT_EQ(instance->GetTemplate().Get(), t);
        EXPECT_EQ(std::string(instance->GetName()).rfind(t->GetName(), 0), 0u) << "named after the template";
        const cGUID guid = instance->GetGUID();
        EXPECT_TRUE(guid.IsValid());
        EXPECT_EQ(cManager::Find(cObjectKey(guid)), instance);
        EXPECT_NE(W(instance, 2), nullptr);
        EXPECT_EQ(instance->GetTemplateFlags(), 1u);
        delete instance;
        EXPECT_EQ(cManager::Find(cObjectKey(guid)), nullptr);
        EXPECT_EQ(pool->GetAllocator()->GetUsedSize(), before) << "everything went back";
    }
    gcUITemplate* t = Sized(0x1000);
    gcUITemplateInstance* given = t->CreateDynamicInstance(cGUID(0x1234, 0x5678));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->GetGUID(), cGUID(0x1234, 0x5678));
    delete given;
}

// A random GUID whose key a live object holds is drawn again; the draws are
// bounded.
TEST_F(DynamicInstanceTest, ARandomGUIDWithATakenKeyIsDrawnAgain)
{
    gcUITemplate* taken = Make<gcUITemplate>("Taken");
    const cGUID held = taken->GetGUID();
    static unsigned draws[] = {0, 0, 0, 0, 0, 0};
    draws[0] = held.m_high ^ 0x11;
    draws[1] = held.m_low ^ 0x11; // the same key as held
    draws[2] = 5;
    draws[3] = 5; // key 0
    draws[4] = 0xABC;
    draws[5] = 0xDEF;
    static int next = 0;
    next = 0;
    const cGUID drawn = gcUITemplate::DrawInstanceGUID([] { return draws[next++ % 6]; });
    EXPECT_EQ(drawn, cGUID(0xABC, 0xDEF));
    next = 0;
    const cGUID bounded = gcUITemplate::DrawInstanceGUID([] { return draws[next++ % 2]; });
    EXPECT_EQ(bounded, cGUID(draws[0], draws[1])) << "kept after the last draw";
}

// A full instance manager refuses the instance: null, and the pool holds
// what it held before.
TEST_F(DynamicInstanceTest, ARefusedRegistrationLeavesNothingAllocated)
{
    gcUITemplate* t = Sized(0x2000);
    cMemPool* pool = game->GetDynamicPool();
    const unsigned before = pool->GetAllocator()->GetUsedSize();
    // Every free slot of the manager taken by a stand-in for the test.
    std::vector<int> filled;
    cObject* standIn = t;
    for (int i = 0; i < cManager::kMaxInstances; ++i)
        if (!cManager::s_pInstances[i])
        {
            cManager::s_pInstances[i] = standIn;
            filled.push_back(i);
        }
    gcUITemplateInstance* refused = t->CreateDynamicInstance(cGUID(7, 8));
    for (int i : filled)
        cManager::s_pInstances[i] = nullptr;
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(pool->GetAllocator()->GetUsedSize(), before);
    // And no game: no instance.
    game.reset();
    EXPECT_EQ(t->CreateDynamicInstance(cGUID()), nullptr);
}

} // namespace
