#pragma once
// Template instances for tests: the templates' fixture with a running game
// (whose "Dynamic Instances" pool CreateDynamicInstance takes), templates
// built in memory from group and test-kind nodes, recording handlers on
// nodes and templates, and instances that log what OnWidgetChanged hears.
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationTrack.h"
#include "game/ui/gcUITemplateInstance.h"
#include "tests/game/ui/UITemplateFixture.h"
#include "tests/support/TestUI.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// An instance that logs each widget change it hears as "name old>new" with
// the visible and shown bits of the two flag words.
class cChangeLogInstance : public gcUITemplateInstance
{
public:
    explicit cChangeLogInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}
    void OnWidgetChanged(gcUIWidgetInstance* widget, unsigned oldFlags, unsigned newFlags) override
    {
        char name[64];
        widget->GetName(name);
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s %u>%u", name, oldFlags & 0xFu, newFlags & 0xFu);
        if (!changes.empty())
            changes += ' ';
        changes += entry;
    }
    std::string changes;
};

class UIInstanceFixture : public UITemplateFixture
{
protected:
    void SetUp() override
    {
        UITemplateFixture::SetUp();
        game = std::make_unique<TestUIGame>(0x80000, m_globals);
        cTestUIRecordAction::ClearLog();
        cTestUIWidgetInstance::ClearDrawLog();
    }
    void TearDown() override
    {
        gcUITemplateInstance::FreeAllDestroyed();
        // Templates and machines hold nodes and handlers made in the pool,
        // which goes before the factory: the factory's objects go now.
        while (!factory.objects.empty())
            Remove(factory.objects.back());
        game.reset();
        UITemplateFixture::TearDown();
    }

    static cEnumerationValue Message(int n)
    {
        return gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n));
    }
    // A test-kind node of t with a name, sub-handle and size.
    cTestUIWidget* TestNode(gcUITemplate* t, const char* name, uint32_t subHandle, float w = 10.0f, float h = 10.0f)
    {
        cTestUIWidget* node = New<cTestUIWidget>(t);
        node->SetName(name);
        node->SetSubHandle(subHandle);
        node->size = mVec2(w, h);
        return node;
    }
    // Appends a recording handler of message (tag, answer) to a node's or a
    // template's handlers.
    template <class Holder>
    void Handle(Holder* holder, const cEnumerationValue& message, int tag, float answer = 0.0f)
    {
        cBaseArrayT<gcMessageHandler>& handlers = holder->GetHandlers();
        handlers.InsertAt(handlers.GetSize(), RecordingHandler(Pool(), holder, message, tag, answer));
    }
    // A template of three levels below the root:
    //   Root -> A (1), B (2); A -> A1 (3), A2 (4); A1 -> G (5)
    // all of the test kind.
    gcUITemplate* ThreeLevels(const char* name = "Three")
    {
        gcUITemplate* t = Make<gcUITemplate>(name);
        gcUIWidget* a = TestNode(t, "A", UITemplateBuilder::Sub(1));
        gcUIWidget* b = TestNode(t, "B", UITemplateBuilder::Sub(2));
        gcUIWidget* a1 = TestNode(t, "A1", UITemplateBuilder::Sub(3));
        gcUIWidget* a2 = TestNode(t, "A2", UITemplateBuilder::Sub(4));
        gcUIWidget* g = TestNode(t, "G", UITemplateBuilder::Sub(5));
        t->GetRootWidget()->AddWidget(a);
        t->GetRootWidget()->AddWidget(b);
        a->AddWidget(a1);
        a->AddWidget(a2);
        a1->AddWidget(g);
        return t;
    }
    // A reset instance of t made in the templates' pool (of type T).
    template <class T = gcUITemplateInstance>
    T* Instance(gcUITemplate* t)
    {
        T* instance = cPoolNew<T>(Pool(), static_cast<cBase*>(nullptr));
        instance->SetTemplate(t);
        instance->Reset(Pool(), true);
        return instance;
    }
    // An animation of the root's opacity from `from` to `to` over 60 ticks,
    // read from its stored form.
    gcUIAnimation* RootOpacity(const char* name, float from, float to)
    {
        gcUIAnimation* a = Make<gcUIAnimation>(name);
        UIFiles::Animation stored;
        UIFiles::AnimationNode node;
        node.widget = UIFiles::kRootSubHandle;
        UIFiles::Track track;
        track.keyType = gcUIAnimationTrack::kOpacity;
        track.xs = {0.0f, 60.0f};
        track.values = {from, to};
        track.curveTypes = {1, 1};
        node.tracks = {track};
        stored.nodes = {node};
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, stored); });
        EXPECT_TRUE(a->Read(*file, Pool()));
        a->Reset(Pool(), false);
        return a;
    }
    // The widget of node index i.
    static gcUIWidgetInstance* W(const gcUITemplateInstance* instance, int i)
    {
        return instance->GetWidget(UITemplateBuilder::Sub(i));
    }
    // The children of a widget in ring order.
    static std::vector<gcUIWidgetInstance*> Kids(const gcUIWidgetInstance* w)
    {
        std::vector<gcUIWidgetInstance*> out;
        for (gcUIWidgetInstance* c = w->GetFirstChild(); c;)
        {
            out.push_back(c);
            c = c->GetNextSibling() != w->GetFirstChild() ? c->GetNextSibling() : nullptr;
        }
        return out;
    }
    // The tags the recording handlers logged, separated by spaces.
    static std::string Logged()
    {
        std::string text;
        for (int i = 0; i < cTestUIRecordAction::GetLogCount(); ++i)
        {
            if (!text.empty())
                text += ' ';
            text += std::to_string(cTestUIRecordAction::GetLogEntry(i).tag);
        }
        return text;
    }

    std::unique_ptr<TestUIGame> game;
};
