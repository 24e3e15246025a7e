// The stored forms of the UI actions: each class at every version it
// accepts and at the versions beside them (the block is skipped and the node
// dropped); the next block always follows. Trailing empty arguments are
// dropped; version-1 widget blocks give the reference's instance selection
// its defaults; copies take every field.
#include "game/action/gcDoUIFade.h"
#include "game/action/gcDoUIHideDialog.h"
#include "game/action/gcDoUIPlayAnimation.h"
#include "game/action/gcDoUISendMessage.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/action/gcDoUIWidgetForEach.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredUITemplate.h"
#include "engine/material/eMaterial.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace UIActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// Returns a body for later use, so the number is captured by value.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// Two numbers and a trailing empty entry.
ActionWriter::ListOf TwoAndNone()
{
    // The count of 3 includes the empty entry. The actions should end up with two arguments, which
    // shows that the list is trimmed after reading and not merely read short.
    return {3, [](W& w) {
                ValueWriter::NumberNode(w, 1.0f);
                ValueWriter::NumberNode(w, 2.0f);
                ActionWriter::None(w);
            }};
}
void Params(W& w)
{
    // The object is written as its type id followed by its block, so the reader can create the
    // right class before it reads the contents. The parameters themselves are the writer's
    // defaults.
    w.TypeId(gcDesiredEventParams::Type()->GetTypeId());
    StringWriter::ParamsBlock(w, StringWriter::Params());
}
// A handler of no message (its enumeration names nothing).
ActionWriter::ListOf OneHandler()
{
    // The null handle and the zero make up the message part. The tests only count the handlers and
    // compare their addresses, so the message need not name anything real.
    return {1, [](W& w) {
                ActionWriter::MessageHandler(w, [](W& o) {
                    ActionWriter::NoHandle(o);
                    o.U32(0);
                });
            }};
}
// Returns NaN for an empty holder, which keeps empty apart from a stored 0.
float Held(const gcDesiredValue& value)
{
    return value.GetValue() ? value.Evaluate() : __builtin_nanf("");
}
} // namespace

// Adds builders for the two reference blocks that several UI actions share, a camera and a dialog
// instance. Each returns a body that holds its data by value, so it can be stored in a fields
// struct and run later by the writer.
class UIActionReadTest : public ActionReadFixture
{
protected:
    // Only the kind is chosen by the caller; the rest of the camera block is written from
    // defaults.
    ActionWriter::Body Camera(int32_t kind)
    {
        return [kind](W& w) { RefWriter::CameraBlock(w, kind, {}); };
    }
    // Without an explicit instance the handle keeps its default, and the source number alone tells
    // the tests that the reference was read.
    ActionWriter::Body Instance(uint8_t source, const cObject* explicitInstance = nullptr)
    {
        RefWriter::UIInstance i;
        i.source = source;
        if (explicitInstance)
            i.instance = Stored(explicitInstance);
        return [i](W& w) { RefWriter::UIInstanceBlock(w, i); };
    }
};

TEST_F(UIActionReadTest, ShowDialog)
{
    // Made before any record is written, since the template reference stores this dialog's handle
    // and must resolve to the same object after reading.
    gcUIDialog* t = Make<gcUIDialog>("Shown");
    for (uint32_t version : {13u, 14u, 15u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIShowDialog f;
        f.version = version;
        // Flags 0x11, selector 3 and parent source 9 all differ from the defaults checked at the
        // end of the test (0, 1 and 1), so a reader that skipped them would be noticed.
        f.flags = 0x11;
        f.selector = 3;
        f.camera = Camera(5);
        f.dialogTemplate = [t](W& w) {
            RefWriter::Common c;
            c.object = Stored(t);
            RefWriter::CommonBlock(w, c);
        };
        f.parent = Instance(9);
        f.slot = 4;
        f.arguments = TwoAndNone();
        f.params = Params;
        f.handlers = OneHandler();
        auto* show = Read<gcDoUIShowDialog>([&](W& w) { ActionWriter::UIShowDialogNode(w, f); });
        // Version 14 is the only one accepted; for 13 and 15 the test checks for null and goes on,
        // so nothing below touches a missing action.
        if (version != 14)
        {
            EXPECT_EQ(show, nullptr);
            continue;
        }
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(show->GetFlags(), 0x11u);
        EXPECT_EQ(show->GetSelector(), 3);
        EXPECT_EQ(show->GetCamera().GetKind(), 5);
        EXPECT_EQ(show->GetTemplate().Get(true), t);
        EXPECT_EQ(show->GetParent().GetSelector().m_source, 9);
        EXPECT_EQ(show->GetSlot(), 4);
        EXPECT_EQ(show->GetArguments().GetSize(), 2) << "the trailing empty argument is dropped";
        EXPECT_NE(show->GetParams(), nullptr);
        EXPECT_EQ(show->GetHandlers().GetSize(), 1);

        // A copy takes every field, its handlers and arguments its own.
        auto* copy = static_cast<gcDoUIShowDialog*>(show->Copy(Pool(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetFlags(), 0x11u);
        EXPECT_EQ(copy->GetCamera().GetKind(), 5);
        EXPECT_EQ(copy->GetTemplate().Get(true), t);
        EXPECT_EQ(copy->GetParent().GetSelector().m_source, 9);
        EXPECT_EQ(copy->GetSlot(), 4);
        ASSERT_EQ(copy->GetArguments().GetSize(), 2);
        EXPECT_NE(copy->GetArguments()[0], show->GetArguments()[0]);
        ASSERT_EQ(copy->GetHandlers().GetSize(), 1);
        EXPECT_NE(copy->GetHandlers()[0], show->GetHandlers()[0]);
        EXPECT_NE(copy->GetParams(), nullptr);
        delete copy;
    }
    // The defaults of a new action.
    auto* fresh = New<gcDoUIShowDialog>();
    EXPECT_EQ(fresh->GetFlags(), 0u);
    EXPECT_EQ(fresh->GetSelector(), 1);
    EXPECT_EQ(fresh->GetTemplate().GetHelper().m_primary, 1);
    EXPECT_EQ(fresh->GetParent().GetSelector().m_source, 1);
    delete fresh;
}

TEST_F(UIActionReadTest, HideDialog)
{
    for (uint32_t version : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIHideDialog f;
        f.version = version;
        f.mode = 2;
        f.camera = Camera(4);
        f.dialog = Instance(3);
        f.handlers = OneHandler();
        // Arguments and parameters are handed to the writer at each version, but only version 2
        // gives them back; version 1 must leave the list at size 0 and the parameters null.
        f.arguments = TwoAndNone();
        f.params = Params;
        auto* hide = Read<gcDoUIHideDialog>([&](W& w) { ActionWriter::UIHideDialogNode(w, f); });
        // Both neighbours of the accepted range 1 to 2 are refused, and nothing further is checked
        // for them.
        if (version != 1 && version != 2)
        {
            EXPECT_EQ(hide, nullptr);
            continue;
        }
        ASSERT_NE(hide, nullptr);
        EXPECT_EQ(hide->GetMode(), 2);
        EXPECT_EQ(hide->GetCamera().GetKind(), 4);
        EXPECT_EQ(hide->GetDialog().GetSelector().m_source, 3);
        EXPECT_EQ(hide->GetHandlers().GetSize(), 1);
        EXPECT_EQ(hide->GetArguments().GetSize(), version == 2 ? 2 : 0);
        EXPECT_EQ(hide->GetParams() != nullptr, version == 2);
    }
}

// Send Message and For Each: version 1 holds the old widget selection (of
// either of its own versions), version 2 the whole reference.
TEST_F(UIActionReadTest, WidgetActionsTakeTheOldWidgetFormAtVersion1)
{
    gcUIDialog* t = Make<gcUIDialog>("Named");
    gcUIDialogInstance* instance = Make<gcUIDialogInstance>("Instance");
    // One row covers both actions. The version belongs to the action's own block and
    // selectionVersion to the old widget block inside it. When reads is false the remaining
    // expectations are not used.
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t selectionVersion;
        bool reads;
        int source;
        int relation;
        int instanceSource;
        const cObject* explicitInstance;
    };
    const Case cases[] = {
        {"version 1, selection 1", 1, 1, true, 5, 0, 1, nullptr},
        {"version 1, selection 2", 1, 2, true, 5, 3, 1, nullptr},
        {"version 2", 2, 2, true, 7, 4, 11, instance},
        {"version 0", 0, 2, false, 1, 0, 1, nullptr},
        {"version 3", 3, 2, false, 1, 0, 1, nullptr},
    };
    // The new form uses source 7, relation 4 and instance source 11, while the old form uses 5 and
    // 3. The numbers that come back therefore show which of the two was read.
    RefWriter::UIWidget whole;
    whole.source = 7;
    whole.relation = 4;
    whole.widgetTemplate = Stored(t);
    whole.widget = 0x20001;
    whole.instanceSource = 11;
    whole.instance = Stored(instance);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ActionWriter::UIWidgetSelection old;
        old.version = k.selectionVersion;
        old.source = 5;
        old.relation = 3;
        // The same template and widget number go into both forms, so the checks on them need no
        // columns in the table.
        old.templateHandle = [t, this](W& w) { RefWriter::Handle(w, Stored(t)); };
        old.widget = 0x20001;
        const ActionWriter::Body widget = [whole](W& w) { RefWriter::UIWidgetBlock(w, whole); };

        // Old and new widget are both filled in, and the version decides which of them the record
        // uses.
        ActionWriter::UISendMessage m;
        m.version = k.version;
        m.oldWidget = old;
        m.widget = widget;
        m.message = [](W& w) {
            RefWriter::Entry entry;
            entry.source = 2;
            RefWriter::EntryBlock(w, entry);
        };
        m.arguments = TwoAndNone();
        m.params = Params;
        m.toTemplateInstance = true;
        auto* send = Read<gcDoUISendMessage>([&](W& w) { ActionWriter::UISendMessageNode(w, m); });
        ActionWriter::UIWidgetForEach e;
        e.version = k.version;
        e.oldWidget = old;
        e.widget = widget;
        // The count must match the number of actions the lambda writes. Break and Continue serve
        // as simple contents; the loop is read here but not run.
        e.body = {2, [](W& w) {
                      ActionWriter::Break(w);
                      ActionWriter::Continue(w);
                  }};
        auto* loop = Read<gcDoUIWidgetForEach>([&](W& w) { ActionWriter::UIWidgetForEachNode(w, e); });
        // Both nodes are read before either is judged, so a refused version is checked for each
        // action in the row.
        if (!k.reads)
        {
            EXPECT_EQ(send, nullptr);
            EXPECT_EQ(loop, nullptr);
            continue;
        }
        ASSERT_TRUE(send && loop);
        // The two actions hold the same kind of reference, and one set of checks is applied to
        // each. For version 1 this includes the instance part, which the old form does not store.
        for (gcDesiredUIWidget* reference : {&send->GetWidget(), &loop->GetWidget()})
        {
            const gcDesiredUIWidgetHelper& s = reference->GetWidgetSelector();
            EXPECT_EQ(s.m_source, k.source);
            EXPECT_EQ(s.m_relation, k.relation);
            EXPECT_EQ(s.m_template.Get(), t);
            EXPECT_EQ(s.m_widget, 0x20001u);
            EXPECT_EQ(reference->GetInstanceSelector().m_source, k.instanceSource);
            EXPECT_EQ(reference->GetInstanceSelector().m_parent, 0);
            EXPECT_EQ(reference->GetInstanceSelector().m_explicit.Get(), k.explicitInstance);
        }
        EXPECT_EQ(send->GetMessage().GetSelector().m_source, 2);
        EXPECT_EQ(send->GetArguments().GetSize(), 2);
        EXPECT_NE(send->GetParams(), nullptr);
        EXPECT_TRUE(send->GetToTemplateInstance());
        EXPECT_EQ(loop->GetBody().GetSize(), 2);

        // Checks both halves of the widget reference, since the widget selection and the instance
        // selection are separate and a copy could take one and miss the other.
        auto* copy = static_cast<gcDoUISendMessage*>(send->Copy(Pool(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetWidget().GetWidgetSelector().m_source, k.source);
        EXPECT_EQ(copy->GetWidget().GetInstanceSelector().m_source, k.instanceSource);
        EXPECT_TRUE(copy->GetToTemplateInstance());
        delete copy;
    }
}

TEST_F(UIActionReadTest, PlayAnimation)
{
    gcUIAnimation* animation = Make<gcUIAnimation>("Pulse");
    for (uint32_t version : {3u, 4u, 5u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIPlayAnimation f;
        f.version = version;
        f.instance = Instance(2);
        f.animation = [animation, this](W& w) { RefWriter::Handle(w, Stored(animation)); };
        f.priority = Number(2.0f);
        // False is the opposite of a new action's value, which is checked at the end, so it can
        // only have come from the record.
        f.blend = false;
        auto* play = Read<gcDoUIPlayAnimation>([&](W& w) { ActionWriter::UIPlayAnimationNode(w, f); });
        // Versions 3 and 5 lie on either side of the single accepted version 4.
        if (version != 4)
        {
            EXPECT_EQ(play, nullptr);
            continue;
        }
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->GetInstance().GetSelector().m_source, 2);
        EXPECT_EQ(play->GetAnimation().Get(), animation);
        EXPECT_EQ(Held(play->GetPriority()), 2.0f);
        // No blend time is set, so its holder must come back empty even though the priority,
        // another number, is filled.
        EXPECT_EQ(play->GetBlendTime().GetValue(), nullptr);
        EXPECT_FALSE(play->GetBlend());
    }
    auto* fresh = New<gcDoUIPlayAnimation>();
    EXPECT_TRUE(fresh->GetBlend());
    delete fresh;
}

TEST_F(UIActionReadTest, Fade)
{
    eMaterial* material = Make<eMaterial>("Black");
    for (uint32_t version : {2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIFade f;
        f.version = version;
        // Fader 1 and flags 0xC differ from a new action's 0 and 3. The two flag values share no
        // bits, so merging the stored flags into the default would give 0xF and fail.
        f.fader = 1;
        f.flags = 0xC;
        f.camera = Camera(6);
        f.material = [material, this](W& w) { RefWriter::Handle(w, Stored(material)); };
        f.duration = Number(1.5f);
        f.barHeight = Number(20.0f);
        f.completion.count = 1;
        f.completion.actions = [](W& w) { ActionWriter::Break(w); };
        // This reference is written with its type id in front, unlike the material, which is a
        // bare handle. The check further down asks only that some object was created, not what it
        // refers to.
        f.object = [material](W& w) {
            w.TypeId(gcDesiredUITemplate::Type()->GetTypeId());
            RefWriter::Common c;
            c.object = Stored(material);
            RefWriter::CommonBlock(w, c);
        };
        f.arguments = TwoAndNone();
        auto* fade = Read<gcDoUIFade>([&](W& w) { ActionWriter::UIFadeNode(w, f); });
        // Versions 3 and 4 are accepted; 2 and 5 are the neighbours that must give no action.
        if (version != 3 && version != 4)
        {
            EXPECT_EQ(fade, nullptr);
            continue;
        }
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->GetFader(), 1);
        EXPECT_EQ(fade->GetFlags(), 0xCu);
        EXPECT_EQ(fade->GetCamera().GetKind(), 6);
        EXPECT_EQ(fade->GetMaterial().Get(), material);
        EXPECT_EQ(Held(fade->GetDuration()), 1.5f);
        const float bar = Held(fade->GetBarHeight());
        // The writer is given 20 at both versions. At version 3 the holder must be empty, which
        // Held reports as NaN, and an equality check could not test for that.
        EXPECT_TRUE(version == 3 ? std::isnan(bar) : bar == 20.0f) << "version 3 holds no bar height: " << bar;
        EXPECT_EQ(fade->GetCompletionEvent().GetActions().GetSize(), 1);
        // The test supplies only the count and the actions of the event, not its name, so reading
        // must leave the name in place.
        EXPECT_STREQ(fade->GetCompletionEvent().GetEventName(), "OnCompleted");
        EXPECT_EQ(fade->GetArguments().GetSize(), 2);
        EXPECT_NE(fade->GetObject(), nullptr);

        // The event lives inside the action, so its list of actions has to be copied along with
        // it; the material handle must still resolve to the same object.
        auto* copy = static_cast<gcDoUIFade*>(fade->Copy(Pool(), nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetCompletionEvent().GetActions().GetSize(), 1);
        EXPECT_EQ(copy->GetMaterial().Get(), material);
        delete copy;
    }
    // A newly created action fixes the defaults that the stored values above are chosen to differ
    // from.
    auto* fresh = New<gcDoUIFade>();
    EXPECT_EQ(fresh->GetFader(), 0);
    EXPECT_EQ(fresh->GetFlags(), 3u);
    delete fresh;
}

} // namespace UIActionReadTestNs
