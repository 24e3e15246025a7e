// Check boxes: the checked bit that only Check changes, message 30 to the
// box's own handlers for each real change (after the bit, with 1 or 0 as
// the first argument), silent resets and copies; the stored block.
#include "game/ui/gcUICheckBox.h"
#include "game/ui/gcUICheckBoxInstance.h"

#include "game/script/gcEventStackData.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
class UICheckBoxTest : public UIWidgetKindsFixture
{
};

TEST_F(UICheckBoxTest, EachChangeSendsMessage30Once)
{
    gcUICheckBox* node = Add<gcUICheckBox>(1);
    Handle(node, Message(gcUICheckBoxInstance::kMessageCheckChanged), 30);
    gcUITemplateInstance* instance = Instance(t);
    auto* c = As<gcUICheckBoxInstance>(W(instance, 1));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsChecked());
    cTestUIRecordAction::ClearLog();

    c->Check(true);
    EXPECT_TRUE(c->IsChecked());
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 1);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).tag, 30);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, c);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).argument, 1.0f);
    c->Check(true);
    EXPECT_EQ(cTestUIRecordAction::GetLogCount(), 1) << "no message for an unchanged state";
    c->Check(false);
    EXPECT_FALSE(c->IsChecked());
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 2);
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(1).argument, 0.0f);

    // Confirm alone changes nothing.
    c->Check(true);
    cTestUIRecordAction::ClearLog();
    c->SetWidgetFlag(static_cast<int>(gcUIWidgetInstance::kFlagFocusable | gcUIWidgetInstance::kFlagEnabled |
                                      gcUIWidgetInstance::kFlagVisible),
                     true);
    c->Confirm(gcEventStackData(), false);
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(Logged(), "");

    // A copy carries the bit, a reset clears it: neither sends.
    gcUITemplateInstance* other = Instance(t);
    auto* o = As<gcUICheckBoxInstance>(W(other, 1));
    o->AssignCopy(c);
    EXPECT_TRUE(o->IsChecked());
    c->Reset(Pool(), true);
    EXPECT_FALSE(c->IsChecked());
    o->Reset(Pool(), false);
    EXPECT_FALSE(o->IsChecked());
    EXPECT_EQ(Logged(), "");
    delete other;
    delete instance;
}

TEST_F(UICheckBoxTest, HandlersSeeTheNewState)
{
    // A handler answering for message 30 reads the bit through the box it
    // was sent to; the bit has changed by then.
    gcUICheckBox* node = Add<gcUICheckBox>(1);
    Handle(node, Message(gcUICheckBoxInstance::kMessageCheckChanged), 7);
    gcUITemplateInstance* instance = Instance(t);
    auto* c = As<gcUICheckBoxInstance>(W(instance, 1));
    cTestUIRecordAction::ClearLog();
    c->Check(true);
    ASSERT_EQ(cTestUIRecordAction::GetLogCount(), 1);
    EXPECT_TRUE(static_cast<const gcUICheckBoxInstance*>(cTestUIRecordAction::GetLogEntry(0).receiver)->IsChecked());
    delete instance;
}

TEST_F(UICheckBoxTest, OnlyVersion4BlocksAreRead)
{
    UIFiles::Node n = UITemplateBuilder::Widget("C", 1);
    n.typeId = UIFiles::kCheckBoxTypeId;
    n.checkBox = UIFiles::CheckBox{};
    n.checkBox->sprite.size[1] = 9.0f;
    for (uint32_t version : {3u, 4u, 5u})
    {
        n.checkBox->version = version;
        if (version == 4)
        {
            ObjectFileWriter w;
            w.BeginBlock(1);
            UIFiles::Widget(w, n);
            w.EndBlock();
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / "check_box", w.Finish());
        }
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::CheckBoxBlock(w, n, *n.checkBox); });
        gcUICheckBox* c = New<gcUICheckBox>();
        EXPECT_EQ(c->Read(*file, Pool()), version == 4) << version;
        EXPECT_EQ(ReadMarker(*file), kMarker) << version;
        EXPECT_EQ(c->m_size, version == 4 ? mVec2(-4.0f, 9.0f) : mVec2(-4.0f, -4.0f)) << version;
        EXPECT_EQ(c->GetInstanceType(), gcUICheckBoxInstance::Type());
        delete c;
    }
}
} // namespace
