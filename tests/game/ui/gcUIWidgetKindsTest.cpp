// The sized widget kinds read by their stored type ids, inside a template
// file and alone: each makes its own node and instance kind; a kind's block
// whose nested block fails is passed over whole. The files are the seeds of
// the widget fuzz target.
#include "core/cReadBlock.h"
#include "game/ui/gcUIBorder.h"
#include "game/ui/gcUIBorderInstance.h"
#include "game/ui/gcUIGroupInstance.h"
#include "game/ui/gcUIScrollBox.h"
#include "game/ui/gcUIScrollBoxInstance.h"
#include "game/ui/gcUISprite.h"
#include "game/ui/gcUISpriteInstance.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
class UIWidgetKindsTest : public UIWidgetKindsFixture
{
protected:
    // Widget i of each kind: 1 group, 2 sprite, 3 border, 4 scroll box.
    static UIFiles::Node Kind(int i)
    {
        char name[8];
        std::snprintf(name, sizeof name, "K%d", i);
        UIFiles::Node n = UITemplateBuilder::Widget(name, i);
        n.size[0] = -3.0f;
        n.size[1] = 40.0f;
        switch (i)
        {
        case 2:
            n.typeId = UIFiles::kSpriteWidgetTypeId;
            n.sprite = UIFiles::SpriteWidget{};
            n.sprite->size[0] = 30.0f;
            break;
        case 3:
            n.typeId = UIFiles::kBorderTypeId;
            n.border = UIFiles::Border{};
            n.border->minContentSize[0] = 10.0f;
            n.border->margins[2] = 3.0f;
            break;
        case 4:
            n.typeId = UIFiles::kScrollBoxTypeId;
            n.scrollBox = UIFiles::ScrollBox{};
            break;
        default:
            break;
        }
        return n;
    }
    // Reads the widget that a block of version 1 holds by its type id.
    gcUIWidget* ReadWidget(const UIFiles::Node& n, const char* seed = nullptr)
    {
        auto body = [&](ObjectFileWriter& w) {
            w.BeginBlock(1);
            UIFiles::Widget(w, n);
            w.EndBlock();
        };
        if (seed)
        {
            ObjectFileWriter w;
            body(w);
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / seed, w.Finish());
        }
        auto file = Written(body);
        gcUIWidget* node = nullptr;
        {
            gcUIWidget::gcTreeRead tree;
            cReadBlock block(*file, 1, true);
            EXPECT_TRUE(block.ReadBase(Pool(), nullptr, node));
        }
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return node;
    }
};

TEST_F(UIWidgetKindsTest, EachKindReadsByItsTypeIdAndMakesItsInstance)
{
    struct Row
    {
        int index;
        const char* seed;
        const cType* node;
        const cType* instance;
    };
    const Row rows[] = {
        {1, "group", gcUIGroup::Type(), gcUIGroupInstance::Type()},
        {2, "sprite", gcUISprite::Type(), gcUISpriteInstance::Type()},
        {3, "border", gcUIBorder::Type(), gcUIBorderInstance::Type()},
        {4, "scroll_box", gcUIScrollBox::Type(), gcUIScrollBoxInstance::Type()},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.seed);
        gcUIWidget* node = ReadWidget(Kind(r.index), r.seed);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), r.node);
        EXPECT_EQ(node->GetInstanceType(), r.instance);
        delete node;
    }

    // In a template file: the instance of each kind under a 200-wide root
    // follows the root's width by its code -3.
    UIFiles::Template file;
    file.widgetCount = 5;
    file.root.size[0] = 200.0f;
    file.root.size[1] = 100.0f;
    for (int i = 1; i <= 4; ++i)
        file.root.children.push_back(Kind(i));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / "template_sized_kinds",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, file); }));
    ASSERT_TRUE(ReadTemplate(t, file));
    gcUITemplateInstance* instance = Instance(t);
    Pass(instance);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.seed);
        gcUIWidgetInstance* w = W(instance, r.index);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetType(), r.instance);
    }
    EXPECT_EQ(W(instance, 1)->GetLocalSize(), mVec2(200.0f, 40.0f));
    EXPECT_EQ(W(instance, 2)->GetLocalSize(), mVec2(30.0f, 0.0f)) << "-4 without a sprite";
    EXPECT_EQ(static_cast<gcUIGroupInstance*>(W(instance, 3))->GetSize(), mVec2(200.0f, 40.0f));
    EXPECT_EQ(W(instance, 3)->GetBounds().max, mVec3(100.0f, 0.0f, 20.0f)) << "no sprite: the union";
    EXPECT_EQ(W(instance, 4)->GetBounds().max, mVec3(100.0f, 0.0f, 20.0f));
    delete instance;
}

TEST_F(UIWidgetKindsTest, AKindWhoseNestedBlockFailsIsPassedOverWhole)
{
    // The node block inside each kind's block is of an unknown version.
    for (int i = 1; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        UIFiles::Node n = Kind(i);
        n.version = 6;
        gcUIWidget* node = ReadWidget(n);
        ASSERT_NE(node, nullptr) << "the kind is made; its block is refused";
        EXPECT_STREQ(node->GetName(), "") << "nothing of the block";
        if (node->IsA(gcUIGroup::Type()))
        {
            EXPECT_EQ(static_cast<gcUIGroup*>(node)->GetSize(), mVec2(0.0f, 0.0f));
        }
        delete node;
    }
}
} // namespace
