// The two UI relationships: a template instance's relationship slot chosen
// by an instance selection, and a handle property of the instance embedded
// in a template widget.
#include "game/ui/gcUIPropertyObjectRelationship.h"
#include "game/ui/gcUITemplateInstanceRelationship.h"
#include "tests/game/ui/UIEmbedFixture.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

using UITemplateBuilder::Sub;

namespace
{

// The selector source used together with m_explicit, so that the instance comes straight from the
// handle stored there.
constexpr int8_t kExplicitInstance = 7;

class UIRelationshipTest : public UIEmbedFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the panel is built from its inner template
        // and its pool.
        UIEmbedFixture::SetUp();
        panel = Make<gcUITemplateInstance>("Panel");
        panel->SetTemplate(inner);
        // Reset comes after SetTemplate, so the panel is set up from the template it has just been
        // given.
        panel->Reset(Pool(), true);
    }
    void TearDown() override
    {
        panel = nullptr;
        UIEmbedFixture::TearDown();
    }
    // Builds a relationship to one slot of an instance, named by its entry in links and moved by
    // offset. A null instance is accepted and stored as a null handle.
    gcUITemplateInstanceRelationship* SlotOf(gcUITemplateInstance* instance, int entry, float offset = 0.0f)
    {
        auto* r = New<gcUITemplateInstanceRelationship>();
        r->GetSelector().m_source = kExplicitInstance;
        r->GetSelector().m_explicit = cHandle(instance);
        gcDesiredEnumerationEntryHelper& selector = r->GetEntry().GetSelector();
        selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        selector.m_value = links->Get(entry);
        // Without an offset no value object is made, so the plain case runs with the offset left
        // empty.
        if (offset != 0.0f)
            r->GetEntry().GetOffset().SetValue(RefBuild::Constant(Pool(), offset));
        return r;
    }
    // Builds a relationship to a property of whatever is embedded in the given widget. Unlike
    // SlotOf it needs a real instance, because it reads the instance's template to identify the
    // widget.
    gcUIPropertyObjectRelationship* PropertyOf(gcUITemplateInstance* instance, uint32_t widget, int property)
    {
        auto* r = New<gcUIPropertyObjectRelationship>();
        gcDesiredUIWidget& w = r->GetWidget();
        w.GetWidgetSelector() = {7, 0, cHandle(instance->GetTemplate().Get()), widget};
        w.GetInstanceSelector().m_source = kExplicitInstance;
        w.GetInstanceSelector().m_explicit = cHandle(instance);
        gcDesiredEnumerationEntryHelper& selector = r->GetPropertyName().GetSelector();
        selector.m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        selector.m_value = P(property);
        return r;
    }

    gcUITemplateInstance* panel = nullptr;
};

// Get filters by type and falls back to the template's default; Set stores
// silently; the offset moves the entry truncated toward zero.
TEST_F(UIRelationshipTest, TheInstanceRelationshipReachesItsSlot)
{
    gcUITemplateInstanceRelationship* zero = SlotOf(panel, 0);
    // Nothing has been stored in the slot yet, so the answer is the template's default.
    EXPECT_EQ(zero->Get(true, cEnumeration::Type()), fallback);
    EXPECT_EQ(zero->Get(true, nullptr), nullptr) << "a null type matches nothing";
    // The default is an enumeration, so asking for a template gives null rather than an object of
    // the wrong type.
    EXPECT_EQ(zero->Get(true, gcUITemplate::Type()), nullptr);
    zero->Set(other);
    EXPECT_EQ(zero->Get(false, cEnumeration::Type()), other);
    zero->Set(nullptr);
    EXPECT_EQ(zero->Get(false, cEnumeration::Type()), fallback) << "back to the default";
    EXPECT_EQ(Logged(), "") << "no message";

    // Entry 1 now holds other while entry 0 still gives the default, so the result tells which
    // entry an offset reached.
    panel->SetRelationship(0, 1, other);
    EXPECT_EQ(SlotOf(panel, 0, 1.9f)->Get(true, cEnumeration::Type()), other) << "1.9 moves one on";
    // Truncation makes -1.9 into -1, and 1 - 1 is entry 0. Rounding down would give -2 and land
    // before the first entry.
    EXPECT_EQ(SlotOf(panel, 1, -1.9f)->Get(true, cEnumeration::Type()), fallback) << "-1.9 one back";
    EXPECT_EQ(SlotOf(panel, 1, 1.0f)->Get(true, cEnumeration::Type()), nullptr) << "past the last entry";
    // Storing past the last entry has nowhere to go; the call only has to return quietly.
    SlotOf(panel, 1, 1.0f)->Set(other);

    gcUITemplateInstanceRelationship* copy = New<gcUITemplateInstanceRelationship>();
    gcUITemplateInstanceRelationship* moved = SlotOf(panel, 0, 1.9f);
    copy->AssignCopy(moved);
    // The copy has an offset value object of its own, yet it must still resolve to the same entry.
    EXPECT_NE(copy->GetEntry().GetOffset().GetValue(), moved->GetEntry().GetOffset().GetValue()) << "deep";
    EXPECT_EQ(copy->Get(true, cEnumeration::Type()), other);

    // With no instance behind the handle, Get answers null and the Set below does nothing.
    gcUITemplateInstanceRelationship* none = SlotOf(nullptr, 0);
    EXPECT_EQ(none->Get(true, cEnumeration::Type()), nullptr);
    none->Set(other);
}

// Through a template widget's embedded instance: handle properties answer,
// others give null and ignore Set; a change sends the property's message.
TEST_F(UIRelationshipTest, ThePropertyRelationshipGoesThroughTheEmbeddedInstance)
{
    gcUITemplate* host = Make<gcUITemplate>("Host");
    // The host gets a widget that embeds inner, and this is done before the host panel is made
    // from it. The panel's own reset then provides the embedded instance fetched below.
    EmbedNode(host, inner);
    host->Reset(Pool(), false);
    gcUITemplateInstance* hostPanel = Make<gcUITemplateInstance>("HostPanel");
    hostPanel->SetTemplate(host);
    hostPanel->Reset(Pool(), true);
    gcUITemplateWidgetInstance* holder = Holder(hostPanel);
    ASSERT_NE(holder, nullptr);
    gcUITemplateInstance* embedded = holder->GetEmbeddedInstance();
    ASSERT_NE(embedded, nullptr);

    gcUIPropertyObjectRelationship* slot = PropertyOf(hostPanel, Sub(1), 1);
    const gcUIProperty* found = nullptr;
    // The selector names hostPanel, but the instance returned is the one inside its widget. That
    // is where the property's value is read and written.
    EXPECT_EQ(slot->GetTemplateInstanceAndProperty(&found), embedded);
    EXPECT_EQ(found, Prop(1));
    EXPECT_EQ(slot->Get(false, cEnumeration::Type()), fallback);
    slot->Set(other);
    EXPECT_EQ(slot->Get(false, cEnumeration::Type()), other);
    EXPECT_EQ(slot->Get(false, nullptr), nullptr);
    EXPECT_EQ(Logged(), "101") << "the property's change message";

    // Empties the log of the 101 sent above, so that a message from the float property could not
    // be missed.
    cTestUIRecordAction::ClearLog();
    gcUIPropertyObjectRelationship* number = PropertyOf(hostPanel, Sub(1), 0);
    // The lookup itself succeeds, so the null from Get below is due to the property's type and not
    // to a missing instance.
    EXPECT_NE(number->GetTemplateInstanceAndProperty(&found), nullptr);
    EXPECT_EQ(number->Get(true, cEnumeration::Type()), nullptr) << "a float property has no handle";
    number->Set(other);
    // The float keeps its 2.0 and no message is sent, so the ignored Set had no side effect.
    EXPECT_EQ(Prop(0)->GetFloat(embedded), 2.0f);
    EXPECT_EQ(Logged(), "");

    // The panel uses inner directly, where this widget embeds nothing, so there is no instance to
    // go through.
    gcUIPropertyObjectRelationship* plain = PropertyOf(panel, Sub(1), 1);
    EXPECT_EQ(plain->GetTemplateInstanceAndProperty(&found), nullptr) << "an ordinary widget";
    // The variable was last filled by the successful lookups above, so a null here shows that a
    // failed lookup clears it.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(plain->Get(true, cEnumeration::Type()), nullptr);
    plain->Set(other);

    gcUIPropertyObjectRelationship* copy = New<gcUIPropertyObjectRelationship>();
    copy->AssignCopy(slot);
    // The copy carries the whole selection, so it reaches the same embedded instance and sees the
    // value stored through the first relationship.
    EXPECT_EQ(copy->Get(false, cEnumeration::Type()), other);
}

} // namespace
