// The demo disc's list dialog read back through the runtime's own readers:
// the map's started event opens it on viewport 0's interface; its template
// holds a bordered panel around a title and a list box of four rows over a
// generic source without slots, the list box its initial focus, which sets
// its own count when shown; the rows' texts, the style's colours, the font's
// page and the frame's grid resolve.
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTextureMap.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoUIListBoxOp.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/ref/gcString.h"
#include "game/ref/gcStringTable.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcUIBorder.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUITextBox.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tools/demodisc/DemoDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DemoDialogReadBackTestNs
{
// Lists a widget's direct children in sibling order. Siblings form a ring, the last one's next
// being the first, so the walk ends on coming back to the first child: A, B, C are each listed
// once, and an only child that is its own next gives one entry. A null node or one without
// children gives an empty list.
std::vector<const gcUIWidget*> Children(const gcUIWidget* node)
{
    std::vector<const gcUIWidget*> out;
    for (const gcUIWidget* c = node ? node->GetFirstChild() : nullptr; c;)
    {
        out.push_back(c);
        c = c->GetNextSibling() != node->GetFirstChild() ? c->GetNextSibling() : nullptr;
    }
    return out;
}

// The text a text box template shows from its table entry ("" when none).
std::u16string TextOf(const gcUIWidget* widget)
{
    // Null, another widget type, an entry without a string and a string without text all end as
    // "", so a caller comparing with a real text gets a failed check, not a crash.
    if (!widget || !widget->IsA(gcUITextBox::Type()))
        return u"";
    const gcString* string = static_cast<const gcUITextBox*>(widget)->m_textEntry.GetSubObject(0);
    return string && string->Get() ? std::u16string(string->Get()) : u"";
}

class DemoDialogReadBack : public DemoReadBackFixture
{
};

TEST_F(DemoDialogReadBack, TheMapsStartOpensTheDialogOnViewportZero)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    const gcExpressionList& started = map->GetEvent(gcMap::kStarted).GetActions();
    const gcExpression* shown = nullptr;
    // Scans the whole list instead of stopping at the first match, so a second dialog action is
    // caught: shown is already set by then and the check fails. Null entries and other actions are
    // passed over, so the started event may carry more than the dialog.
    for (int i = 0; i < started.GetSize(); ++i)
        if (started[i] && started[i]->IsA(gcDoUIShowDialog::Type()))
        {
            EXPECT_EQ(shown, nullptr) << "one dialog is shown";
            shown = started[i];
        }
    ASSERT_NE(shown, nullptr);
    auto* show = const_cast<gcDoUIShowDialog*>(static_cast<const gcDoUIShowDialog*>(shown));
    EXPECT_EQ(show->GetSelector(), 3) << "the interface of the viewport the camera reference finds";
    EXPECT_EQ(show->GetCamera().GetKind(), 1) << "viewport 0's camera";
}

TEST_F(DemoDialogReadBack, TheTemplateHoldsAFramedTitleOverAListOfFourRows)
{
    const gcUIDialog* dialog = Load<gcUIDialog>(kDemoListDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDialogFlags(), 0u) << "not modal: the map runs on";
    EXPECT_EQ(dialog->GetInitialFocus(), kDemoListWidget);

    // Each level is asserted before the next is entered, since a failed ASSERT leaves the test
    // while a failed EXPECT would run on into the index or cast below it.
    const std::vector<const gcUIWidget*> root = Children(dialog->GetRootWidget());
    ASSERT_EQ(root.size(), 1u);
    ASSERT_TRUE(root[0]->IsA(gcUIBorder::Type()));
    const auto* panel = static_cast<const gcUIBorder*>(root[0]);
    const eSprite* frame = panel->m_sprite.Get();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsA(eSpriteGrid::Type()));
    const auto* grid = static_cast<const eSpriteGrid*>(frame);
    ASSERT_EQ(grid->m_cells.GetSize(), 9);
    for (int i = 0; i < 9; ++i)
    {
        const eSprite* cell = grid->m_cells[i].Get();
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_TRUE(cell->IsA(eSpriteSimple::Type())) << i;
        const eMaterial* material = static_cast<const eSpriteSimple*>(cell)->m_material.Get();
        ASSERT_NE(material, nullptr) << i;
        // Only index 4 of the nine has the panel's material; in three rows of three that is the
        // middle, 1 * 3 + 1. The other eight share the frame's.
        EXPECT_EQ(material->GetGUID(), i == 4 ? kDemoPanelMaterial : kDemoFrameMaterial) << i;
    }

    const std::vector<const gcUIWidget*> inside = Children(panel);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0]->GetSubHandle(), kDemoTitleWidget);
    EXPECT_EQ(TextOf(inside[0]), u"Demo");
    ASSERT_TRUE(inside[1]->IsA(gcUIListBox::Type()));
    const auto* list = static_cast<const gcUIListBox*>(inside[1]);
    EXPECT_EQ(list->GetSubHandle(), kDemoListWidget);
    EXPECT_EQ(list->m_listFlags, gcUIListBox::kFlagNavigable);
    const cListSubscriber* source = list->m_source.Get();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetType(), gcGenericSubscriber::Type());
    EXPECT_EQ(static_cast<const gcGenericSubscriber*>(source)->GetNumSlots(), 0) << "rows without value slots";
    EXPECT_EQ(list->GetNumRows(), kDemoListItems);

    const std::vector<const gcUIWidget*> rows = Children(list);
    // The child widgets are counted apart from GetNumRows, because the loop below indexes them.
    ASSERT_EQ(rows.size(), size_t(kDemoListItems));
    for (int i = 0; i < kDemoListItems; ++i)
    {
        ASSERT_TRUE(rows[i]->IsA(gcUITextBox::Type())) << i;
        EXPECT_EQ(rows[i]->GetSubHandle(), kDemoRowWidgets[i]);
        // Rows start at string 1: row 0 shows kDemoStrings[1], row 3 kDemoStrings[4]. Entry 0 is
        // no row's text, so reordering the table changes what the rows must show.
        EXPECT_EQ(TextOf(rows[i]), kDemoStrings[1 + i]) << "row " << i;
    }

    // Shown, the list box sets its own count to four (so a list shown again
    // after a restore fills itself again); the dialog has no handler.
    EXPECT_EQ(dialog->GetHandlers().GetSize(), 0);
    ASSERT_EQ(list->GetHandlers().GetSize(), 1);
    const gcMessageHandler* shown = list->GetHandlers()[0];
    ASSERT_NE(shown, nullptr);
    // Only the low 16 bits of the sub-handle are compared and the upper ones are ignored: 0x10016
    // & 0xFFFF = 0x16 = 22.
    EXPECT_EQ(static_cast<uint32_t>(shown->GetMessage().GetSubHandle()) & 0xFFFFu, 22u);
    const gcEvent* event = shown->GetEvent();
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->GetActions().GetSize(), 1);
    const gcExpression* action = event->GetActions()[0];
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->IsA(gcDoUIListBoxOp::Type()));
    auto* op = const_cast<gcDoUIListBoxOp*>(static_cast<const gcDoUIListBoxOp*>(action));
    EXPECT_EQ(op->GetOp(), 4) << "set count";
    // The count is an operand to evaluate and is compared as a float; a small whole number such as
    // 4 is exact there, so plain equality is enough.
    EXPECT_EQ(op->GetOperandA().Evaluate(), float(kDemoListItems));
}

TEST_F(DemoDialogReadBack, TheStyleGivesDistinctTextAndFocusedColoursAndTheFontItsPage)
{
    const gcUIDialog* dialog = Load<gcUIDialog>(kDemoListDialog);
    ASSERT_NE(dialog, nullptr);
    // at(0) throws when the root has no child, which gtest reports as a failure, where [0] would
    // be undefined. The inner vector is a temporary, but the widgets it points to live in the
    // dialog's tree.
    const std::vector<const gcUIWidget*> inside = Children(Children(dialog->GetRootWidget()).at(0));
    ASSERT_FALSE(inside.empty());
    ASSERT_TRUE(inside[0]->IsA(gcUITextBox::Type()));
    const eFontStyle* style = static_cast<const gcUITextBox*>(inside[0])->m_fontStyle.Get();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetGUID(), kDemoFontStyle);
    EXPECT_EQ(style->m_colors[eFontStyle::kWhite].GetARGB(), kDemoTextColor);
    EXPECT_EQ(style->m_colors[eFontStyle::kCyan].GetARGB(), kDemoFocusedTextColor) << "the focused slot";
    ASSERT_EQ(style->m_fonts.GetSize(), 1);
    const eFont* font = style->m_fonts[0].Get();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->m_pages.GetSize(), 1);
    ASSERT_EQ(font->m_pageInfo.GetSize(), 1);
    // No tolerance is given: the stored inverse must be the very float that 1 / texels rounds to,
    // width from entry 0 and height from entry 1.
    EXPECT_EQ(font->m_pageInfo[0].invWidth, 1.0f / kDemoFontTexels[0]) << "the page's texture is its material's";
    EXPECT_EQ(font->m_pageInfo[0].invHeight, 1.0f / kDemoFontTexels[1]);
    // The page is an alpha mask: the text is drawn in the style's colour as
    // it is, where a colour texture would be drawn at half intensity.
    const eMaterial* page = font->m_pages[0].Get();
    ASSERT_NE(page, nullptr);
    const eTexture* texture = page->GetDiffuseMap();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsA(eTextureMap::Type()));
    EXPECT_EQ(static_cast<const eTextureMap*>(texture)->m_nStorageKind, eTextureMap::kStorageAlphaMask);
    // Goes through every string up to its terminating zero, so a character added to kDemoStrings
    // without a glyph of the common advance fails here. Lookup is by 16-bit unit, so a character
    // stored as a surrogate pair would be sought as two glyphs.
    for (const char16_t* text : kDemoStrings)
        for (const char16_t* c = text; *c; ++c)
        {
            const eFontCharKern* glyph = font->FindExact(*c);
            ASSERT_NE(glyph, nullptr) << "a glyph for " << char(*c);
            EXPECT_EQ(glyph->advance, kDemoGlyphAdvance);
        }
}
} // namespace DemoDialogReadBackTestNs
