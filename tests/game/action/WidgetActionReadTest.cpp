// The stored forms of the widget actions: each class at every version it
// accepts (old widget selection in its oldest ones) and at the versions
// beside them (the block is skipped and the node dropped); the next block
// always follows. Copies take every field. The oldest font action names its
// style through another object of the same GUID.
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoUIEditBoxOp.h"
#include "game/action/gcDoUIListBoxOp.h"
#include "game/action/gcDoUISetFont.h"
#include "game/action/gcDoUISetSprite.h"
#include "game/action/gcDoUISetText.h"
#include "game/action/gcDoUISetTextColor.h"
#include "game/action/gcDoUISetTextSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace WidgetActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// The value is captured by copy because the body runs only later, when the node is written into
// the test file.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// An operand with no value gives NaN, which equals no number, so a comparison such as
// EXPECT_EQ(Held(x), 3.0f) fails when nothing was read. Returning 0 instead could pass for a
// stored 0.
float Held(const gcDesiredValue& value)
{
    return value.GetValue() ? value.Evaluate() : __builtin_nanf("");
}
} // namespace

// Supplies both stored forms of the widget reference, the check that tells them apart after
// reading, and ownership of copied actions. A test puts m_old and m_widget into its form, writes
// one node at a chosen version, reads it back and calls ExpectWidget with whether that version
// uses the old form.
class WidgetActionReadTest : public ActionReadFixture
{
protected:
    void SetUp() override
    {
        ActionReadFixture::SetUp();
        m_template = Make<gcUIDialog>("Named");
        m_instance = Make<gcUIDialogInstance>("Instance");
        // The old selection and the whole reference differ on purpose: source 5 against 7,
        // relation 3 against 4, widget 0x20001 against 0x30001. Only the template is shared, so a
        // reader that takes the wrong form shows up in ExpectWidget. Changing a number here means
        // changing it there too.
        m_old.version = 2;
        m_old.source = 5;
        m_old.relation = 3;
        // Stored is called when this body runs, not here, so m_template has to be alive whenever a
        // test writes the old form. The whole reference below takes its handles at once.
        m_old.templateHandle = [this](W& w) { RefWriter::Handle(w, Stored(m_template)); };
        m_old.widget = 0x20001;
        RefWriter::UIWidget whole;
        whole.source = 7;
        whole.relation = 4;
        whole.widgetTemplate = Stored(m_template);
        whole.widget = 0x30001;
        whole.instanceSource = 11;
        whole.instance = Stored(m_instance);
        // Captured by copy: the reference is a local of SetUp, while the body is run by the tests
        // after SetUp has returned.
        m_widget = [whole](W& w) { RefWriter::UIWidgetBlock(w, whole); };
    }
    // The widget reference as read: the old selection with the instance
    // selection at its defaults, or the whole reference.
    void ExpectWidget(const gcDesiredUIWidget& reference, bool old)
    {
        const gcDesiredUIWidgetHelper& s = reference.GetWidgetSelector();
        EXPECT_EQ(s.m_source, old ? 5 : 7);
        EXPECT_EQ(s.m_relation, old ? 3 : 4);
        EXPECT_EQ(s.m_template.Get(), m_template);
        EXPECT_EQ(s.m_widget, old ? 0x20001u : 0x30001u);
        // The old form carries no instance selection, so source 1 and a null explicit instance are
        // what a freshly made action has as well. With the whole reference the stored 11 and
        // m_instance must come through.
        EXPECT_EQ(reference.GetInstanceSelector().m_source, old ? 1 : 11);
        EXPECT_EQ(reference.GetInstanceSelector().m_parent, 0);
        EXPECT_EQ(reference.GetInstanceSelector().m_explicit.Get(), old ? nullptr : m_instance);
    }
    // The handle is taken at the call and the block copied into the closure, so the returned body
    // does not depend on the local. No type id is written in front, unlike the string table
    // reference of the text action.
    ActionWriter::Body SpriteRef(const cObject* sprite)
    {
        RefWriter::Common c;
        c.object = Stored(sprite);
        return [c](W& w) { RefWriter::CommonBlock(w, c); };
    }
    // Copies the action into the test's pool without an owner and keeps the result for TearDown to
    // delete, so callers must not delete it. Each call makes another copy.
    template <class T>
    T* Copied(T* action)
    {
        auto* copy = static_cast<T*>(action->Copy(Pool(), nullptr));
        EXPECT_NE(copy, nullptr);
        m_copies.push_back(copy);
        return copy;
    }
    // The copies were made from the fixture's pool, so they are deleted before the base class is
    // torn down.
    void TearDown() override
    {
        for (cBase* copy : m_copies)
            delete copy;
        m_copies.clear();
        ActionReadFixture::TearDown();
    }

    gcUIDialog* m_template = nullptr;
    gcUIDialogInstance* m_instance = nullptr;
    ActionWriter::UIWidgetSelection m_old;
    ActionWriter::Body m_widget;
    std::vector<cBase*> m_copies;
};

TEST_F(WidgetActionReadTest, SetTextReadsVersions6And7Only)
{
    gcStringTable* table = Make<gcStringTable>("Strings");
    // 6 and 7 are the accepted versions, 5 and 8 their neighbours on either side. The form is
    // filled in the same way in each round, so only the version decides what is expected.
    for (uint32_t version : {5u, 6u, 7u, 8u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UISetText f;
        f.version = version;
        f.source = 2;
        f.paramSwitch = 1;
        f.oldWidget = m_old;
        f.widget = m_widget;
        f.table = [table, this](W& w) { RefWriter::Handle(w, Stored(table)); };
        f.string = 0x50003;
        f.stringValue = [](W& w) { StringWriter::FixedObject(w, true, "text"); };
        f.index = Number(4.0f);
        // This reference is held by pointer in the action, and its type id goes before the common
        // block to name the class to be made.
        f.tableRef = [table, this](W& w) {
            w.TypeId(gcDesiredStringTable::Type()->GetTypeId());
            RefWriter::Common c;
            c.object = Stored(table);
            RefWriter::CommonBlock(w, c);
        };
        f.paramIndex = 3;
        auto* action = Read<gcDoUISetText>([&](W& w) { ActionWriter::UISetTextNode(w, f); });
        if (version != 6 && version != 7)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        // The list is built once, so the original and a single copy go through the same checks; a
        // field left out of Copy fails on the second pass.
        for (gcDoUISetText* a : {action, Copied(action)})
        {
            EXPECT_EQ(a->GetTextSource(), 2);
            EXPECT_EQ(a->GetParamSwitch(), 1);
            ExpectWidget(a->GetWidget(), version == 6);
            EXPECT_EQ(a->GetEntry().Get(), table);
            EXPECT_EQ(uint32_t{a->GetEntry().GetSubHandle()}, 0x50003u);
            ASSERT_NE(a->GetStringValue(), nullptr);
            EXPECT_EQ(ValueText(*a->GetStringValue()), u"text");
            EXPECT_EQ(Held(a->GetIndex()), 4.0f);
            ASSERT_NE(a->GetTableRef(), nullptr);
            EXPECT_EQ(a->GetTableRef()->Get(true), table);
            EXPECT_EQ(a->GetParamIndex(), 3);
            // The slot is worked out from the parameter fields: switch 1 with index 3 gives 3,
            // while the fresh action below gives -1.
            EXPECT_EQ(a->GetSlot(), 3);
        }
        // The copy needs a string value of its own. Equal text alone would not show this, since a
        // shared pointer would pass the checks above.
        EXPECT_NE(Copied(action)->GetStringValue(), action->GetStringValue());
    }
    auto* fresh = New<gcDoUISetText>();
    EXPECT_EQ(fresh->GetTextSource(), 0);
    EXPECT_EQ(fresh->GetSlot(), -1);
    EXPECT_EQ(fresh->GetStringValue(), nullptr);
    EXPECT_EQ(fresh->GetTableRef(), nullptr);
    EXPECT_EQ(fresh->GetWidget().GetWidgetSelector().m_source, 1);
    EXPECT_EQ(fresh->GetWidget().GetInstanceSelector().m_source, 1);
    delete fresh;
}

TEST_F(WidgetActionReadTest, TextSpriteColorAndSpriteReadVersions1And2)
{
    eSpriteSimple* sprite = Make<eSpriteSimple>("Arrow");
    ASSERT_NE(sprite, nullptr);
    // The three classes accept the same versions, 1 and 2, so one loop covers them, with 0 and 3
    // as the rejected neighbours.
    for (uint32_t version : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UISetTextSprite ts;
        ts.version = version;
        ts.oldWidget = m_old;
        ts.widget = m_widget;
        ts.spriteIndex = Number(2.0f);
        ts.sprite = SpriteRef(sprite);
        auto* textSprite = Read<gcDoUISetTextSprite>([&](W& w) { ActionWriter::UISetTextSpriteNode(w, ts); });

        ActionWriter::UISetTextColor tc;
        tc.version = version;
        tc.oldWidget = m_old;
        tc.widget = m_widget;
        tc.slot = 3;
        // The four bytes 80, FF, 40 and 20 all differ, so swapped channels cannot go unnoticed.
        tc.color = 0x80FF4020;
        auto* color = Read<gcDoUISetTextColor>([&](W& w) { ActionWriter::UISetTextColorNode(w, tc); });

        ActionWriter::UISetSprite s;
        s.version = version;
        s.oldWidget = m_old;
        s.widget = m_widget;
        s.oldWord = 0xDEADBEEF;
        s.sprite = SpriteRef(sprite);
        auto* setSprite = Read<gcDoUISetSprite>([&](W& w) { ActionWriter::UISetSpriteNode(w, s); });
        if (version != 1 && version != 2)
        {
            EXPECT_EQ(textSprite, nullptr);
            EXPECT_EQ(color, nullptr);
            EXPECT_EQ(setSprite, nullptr);
            continue;
        }
        ASSERT_TRUE(textSprite && color && setSprite);
        const bool old = version == 1;
        for (gcDoUISetTextSprite* a : {textSprite, Copied(textSprite)})
        {
            ExpectWidget(a->GetWidget(), old);
            EXPECT_EQ(Held(a->GetSpriteIndex()), 2.0f);
            EXPECT_EQ(a->GetSprite().Get(false), sprite);
        }
        for (gcDoUISetTextColor* a : {color, Copied(color)})
        {
            ExpectWidget(a->GetWidget(), old);
            EXPECT_EQ(a->GetColorSlot(), 3);
            EXPECT_EQ(a->GetColor().GetARGB(), 0x80FF4020u);
        }
        // Version 1's extra word is passed over: the sprite still reads.
        for (gcDoUISetSprite* a : {setSprite, Copied(setSprite)})
        {
            ExpectWidget(a->GetWidget(), old);
            EXPECT_EQ(a->GetSprite().Get(false), sprite);
        }
    }
    auto* color = New<gcDoUISetTextColor>();
    EXPECT_EQ(color->GetColorSlot(), 0);
    EXPECT_EQ(color->GetColor().GetARGB(), 0xFFFFFFFFu);
    delete color;
    auto* setSprite = New<gcDoUISetSprite>();
    // A fresh action already selects its sprite explicitly but names none, which is why Get
    // answers null.
    EXPECT_EQ(setSprite->GetSprite().GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
    EXPECT_EQ(setSprite->GetSprite().Get(false), nullptr);
    delete setSprite;
}

TEST_F(WidgetActionReadTest, SetFontVersion2ReadsTheStyleAndVersion1MapsTheObjectByGUID)
{
    eFontStyle* style = Make<eFontStyle>("Title");
    // Another object of the style's GUID, and one whose GUID no style has.
    cTestThing* standIn = factory.Make<cTestThing>(style->GetGUID(), "Stand-in");
    // It plays two parts: at version 2 an object of the wrong class, at version 1 one whose GUID
    // leads to no style. Both must give a null style.
    cTestThing* lone = Make<cTestThing>("Lone");
    struct Case
    {
        const char* what;
        uint32_t version;
        const cObject* stored;
        const eFontStyle* expected;
    };
    const Case cases[] = {
        {"version 2, the style", 2, style, style},
        {"version 2, not a style", 2, lone, nullptr},
        {"version 1, an object with a style of its GUID", 1, standIn, style},
        {"version 1, an object without one", 1, lone, nullptr},
        {"version 1, nothing stored", 1, nullptr, nullptr},
        {"version 0", 0, style, nullptr},
        {"version 3", 3, style, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ActionWriter::UISetFont f;
        f.version = k.version;
        f.oldWidget = m_old;
        f.widget = m_widget;
        if (k.stored)
            f.style = [k, this](W& w) { RefWriter::Handle(w, Stored(k.stored)); };
        auto* action = Read<gcDoUISetFont>([&](W& w) { ActionWriter::UISetFontNode(w, f); });
        if (k.version != 1 && k.version != 2)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        // A style that cannot be found does not drop the action: it is still read, with its widget
        // intact and the style null.
        ASSERT_NE(action, nullptr);
        ExpectWidget(action->GetWidget(), k.version == 1);
        EXPECT_EQ(action->GetFontStyle().Get(), k.expected);
        EXPECT_EQ(Copied(action)->GetFontStyle().Get(), k.expected);
    }
}

// The one word the version-1 reader takes for the stored handle goes back
// to the pool before the read returns.
TEST_F(WidgetActionReadTest, SetFontVersion1GivesItsWordBack)
{
    eFontStyle* style = Make<eFontStyle>("Body");
    cTestThing* standIn = factory.Make<cTestThing>(style->GetGUID(), "Stand-in");
    ActionWriter::UISetFont f;
    f.version = 1;
    f.oldWidget = m_old;
    f.style = [standIn, this](W& w) { RefWriter::Handle(w, Stored(standIn)); };
    // The file is written and opened by hand here, because the pool has to be measured directly
    // around the action's own Read.
    ObjectFileWriter w;
    w.BeginBlock(1);
    ActionWriter::UISetFontNode(w, f);
    w.EndBlock();
    auto file = Open(w);
    ASSERT_TRUE(file);
    // Made before the measurement, so the action's own memory is not counted as something Read
    // left behind.
    auto* action = New<gcDoUISetFont>();
    {
        cReadBlock scope(*file, 0, false);
        uint32_t typeId = 0;
        // The type id stands before the action's data and has to be consumed first, or Read would
        // start on the wrong word.
        ASSERT_TRUE(scope.Read(typeId));
        EXPECT_EQ(typeId, gcDoUISetFont::Type()->GetTypeId());
        const unsigned before = Pool()->GetAllocator()->GetUsedSize();
        EXPECT_TRUE(action->Read(*file, Pool()));
        EXPECT_EQ(Pool()->GetAllocator()->GetUsedSize(), before);
        scope.Skip();
    }
    // Shows that the stored handle really was read and mapped; an unchanged pool size alone would
    // also fit a read that took nothing.
    EXPECT_EQ(action->GetFontStyle().Get(), style);
    delete action;
}

TEST_F(WidgetActionReadTest, ListBoxOpReadsVersions2To4WithOperandBIn4)
{
    // Two changes fall inside the accepted range: the whole widget reference starts at 3, operand
    // B at 4. Version 3 is therefore the one with the new widget but no operand B.
    for (uint32_t version : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIListBoxOp f;
        f.version = version;
        f.oldWidget = m_old;
        f.widget = m_widget;
        f.a = Number(3.0f);
        f.b = Number(7.5f);
        f.op = 6;
        auto* action = Read<gcDoUIListBoxOp>([&](W& w) { ActionWriter::UIListBoxOpNode(w, f); });
        if (version < 2 || version > 4)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        for (gcDoUIListBoxOp* a : {action, Copied(action)})
        {
            ExpectWidget(a->GetWidget(), version == 2);
            EXPECT_EQ(Held(a->GetOperandA()), 3.0f);
            // The form offers 7.5 at each version, but only version 4 brings it back. For 2 and 3
            // the pointer itself is tested, because Held would answer NaN, which cannot be
            // compared for equality.
            if (version == 4)
                EXPECT_EQ(Held(a->GetOperandB()), 7.5f);
            else
                EXPECT_EQ(a->GetOperandB().GetValue(), nullptr);
            EXPECT_EQ(a->GetOp(), 6);
        }
    }
    auto* fresh = New<gcDoUIListBoxOp>();
    EXPECT_EQ(fresh->GetOp(), 0);
    delete fresh;
}

TEST_F(WidgetActionReadTest, EditBoxOpReadsVersions2And3)
{
    // Versions 2 and 3 differ only in the widget form; operation, string and operand must read the
    // same in both.
    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(version);
        ActionWriter::UIEditBoxOp f;
        f.version = version;
        f.oldWidget = m_old;
        f.widget = m_widget;
        f.op = 1;
        f.string = [](W& w) { StringWriter::FixedObject(w, true, "abc"); };
        f.operand = Number(-2.0f);
        auto* action = Read<gcDoUIEditBoxOp>([&](W& w) { ActionWriter::UIEditBoxOpNode(w, f); });
        if (version != 2 && version != 3)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        for (gcDoUIEditBoxOp* a : {action, Copied(action)})
        {
            ExpectWidget(a->GetWidget(), version == 2);
            EXPECT_EQ(a->GetOp(), 1);
            ASSERT_NE(a->GetString(), nullptr);
            EXPECT_EQ(ValueText(*a->GetString()), u"abc");
            EXPECT_EQ(Held(a->GetOperand()), -2.0f);
        }
    }
    auto* fresh = New<gcDoUIEditBoxOp>();
    EXPECT_EQ(fresh->GetOp(), gcDoUIEditBoxOp::kBackspace);
    EXPECT_EQ(fresh->GetString(), nullptr);
    delete fresh;
}

// What the walk reaches: the widget reference and, per class, the string
// table of the entry, the string value, the table reference, the operands
// and the sprite references; the font style only while it resolves.
TEST_F(WidgetActionReadTest, WalksReachTheOwnedAndNamedObjects)
{
    gcStringTable* table = Make<gcStringTable>("Walked");
    eFontStyle* style = Make<eFontStyle>("Walked style");
    auto* text = New<gcDoUISetText>();
    // The entry names sub-handle 0, and the walk must reach the table all the same.
    text->SetEntry(gcStringTableEntry(table, cSubHandleT<gcString>(0)));
    text->SetStringValue(RefBuild::FixedString(Pool(), u"x"));
    text->SetTableRef(New<gcDesiredStringTable>());
    text->GetIndex().SetValue(RefBuild::Constant(Pool(), 1.0f));
    auto* font = New<gcDoUISetFont>();
    font->SetFontStyle(style);
    std::vector<cBase*> seen;
    // The lambda captures nothing and gets the vector through the user pointer. It stores whatever
    // node it is given, null included, so a null reported for a missing object would still add to
    // the count.
    const auto record = [](cBase*, cBase* node, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(node); };
    text->VisitReferences(0x40001, nullptr, record, &seen, 0);
    const auto has = [&](const cBase* object) { return std::find(seen.begin(), seen.end(), object) != seen.end(); };
    EXPECT_TRUE(has(text));
    EXPECT_TRUE(has(&text->GetWidget()));
    EXPECT_TRUE(has(table));
    EXPECT_TRUE(has(text->GetStringValue()));
    EXPECT_TRUE(has(text->GetTableRef()));
    EXPECT_TRUE(has(text->GetIndex().GetValue()));
    seen.clear();
    font->VisitReferences(0x40001, nullptr, record, &seen, 0);
    EXPECT_TRUE(has(style));
    // The count with a live style is the baseline for the walk after the delete.
    const size_t withStyle = seen.size();
    seen.clear();
    Forget(style);
    delete style;
    // The action still holds its handle, but the style is gone. Exactly one entry fewer means that
    // the style alone dropped out and that no null was reported in its place.
    font->VisitReferences(0x40001, nullptr, record, &seen, 0);
    EXPECT_EQ(seen.size(), withStyle - 1) << "nothing for the stale style";
    delete text;
    delete font;
}

} // namespace WidgetActionReadTestNs
