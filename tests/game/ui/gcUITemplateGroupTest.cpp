// UI templates stored in files of their own, listed by the game's group of
// UI templates: loading the game loads them, and they are found by GUID.
#include "core/dcast.h"
#include "game/script/gcGroups.h"
#include "game/ui/gcUIDialog.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/UITemplateBuilder.h"
#include "tools/objectfile/UIFiles.h"

namespace gcUITemplateGroupTestNs
{

class UITemplateGroupTest : public GamePhaseFixture
{
};

TEST_F(UITemplateGroupTest, AGameLoadsTheTemplatesItsGroupLists)
{
    static constexpr cGUID kMenu{0x517, 1};
    static constexpr cGUID kPopup{0x517, 2};
    GameFile::Game g;
    // Both entries are groups of UI templates, but they name different element types: plain
    // templates in one, dialogs in the other.
    g.groups = {{gcUITemplateGroup::Type()->GetTypeId(), gcUITemplate::Type()->GetTypeId(), {kMenu}},
                {gcUITemplateGroup::Type()->GetTypeId(), gcUIDialog::Type()->GetTypeId(), {kPopup}}};
    // All three files have to be on the disc before Load, which finds the templates through the
    // GUIDs in the game file.
    m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes(g));
    m_disc.Write(StoredWriter::PathOf(gcUITemplate::Type(), kMenu),
                 UIFiles::TemplateFile(kMenu, UITemplateBuilder::Grid(2, 2)));
    UIFiles::Dialog popup;
    popup.body = UITemplateBuilder::Chain(3);
    popup.flags = 0x800;
    m_disc.Write(StoredWriter::PathOf(gcUIDialog::Type(), kPopup), UIFiles::DialogFile(kPopup, popup));
    // Since both types share one path, a dialog can be looked up as a UI template, as is done
    // further down.
    EXPECT_EQ(StoredWriter::PathOf(gcUIDialog::Type(), kPopup), StoredWriter::PathOf(gcUITemplate::Type(), kPopup))
        << "dialog templates are stored as UI templates";

    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    const auto* menu = dcast<const gcUITemplate*>(game->FindObject(gcUITemplate::Type(), kMenu, false));
    ASSERT_NE(menu, nullptr);
    // Rules out a derived type, which the cast above would also have let through.
    EXPECT_TRUE(menu->IsExactlyA(gcUITemplate::Type()));
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_FALSE(menu->DidLoadFail());
    EXPECT_STREQ(menu->GetName(), "Grid");
    // A 2 x 2 grid makes 4 widgets; the chain of the dialog makes 3.
    EXPECT_EQ(menu->GetWidgets().GetSize(), 4);
    EXPECT_NE(menu->FindWidget(UITemplateBuilder::Sub(3)), nullptr);

    // The lookup asks for the base type although the group lists a dialog. The exact type check
    // then shows that a real dialog was built and not just its template part.
    const auto* dialog = dcast<const gcUIDialog*>(game->FindObject(gcUITemplate::Type(), kPopup, false));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsExactlyA(gcUIDialog::Type()));
    EXPECT_FALSE(dialog->DidLoadFail());
    EXPECT_EQ(dialog->GetDialogFlags(), 0x800u);
    EXPECT_EQ(dialog->GetWidgets().GetSize(), 3);
    // Menu and dialog were looked up in the game and are not deleted separately.
    delete game;
}

} // namespace gcUITemplateGroupTestNs
