// UI properties and their initializers: what each binding reads and
// writes, the change message, the names, and the stored forms of every
// property, initializer, template widget and UI relationship.
#include "core/cManager.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/ui/gcUIPropertyObjectRelationship.h"
#include "game/ui/gcUITemplateInstanceRelationship.h"
#include "tests/game/ui/UIEmbedFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using UITemplateBuilder::Sub;

namespace
{

class UIPropertyTest : public UIEmbedFixture
{
protected:
    // Takes the initializer by its base class, so that the float, handle and string kinds all go
    // through the same call.
    static void Apply(const gcUIPropertyInitializer* initializer, gcUITemplateInstance* instance)
    {
        initializer->Set(instance);
    }
};

// Every binding on an instance of its own: reads, writes and the one change
// message a write that changes the value sends (to the instance, named by
// the property).
TEST_F(UIPropertyTest, EachBindingReadsWritesAndTellsItsChange)
{
    gcUITemplateInstance* instance = Instance(inner);
    // Later lines use the properties and widgets without checking them, so a fixture that lacks
    // them has to stop the test here.
    ASSERT_NE(Prop(7), nullptr);
    ASSERT_EQ(instance->GetWidgets().GetSize(), 4);

    // Variable.
    EXPECT_EQ(Prop(0)->GetFloat(instance), 2.0f);
    Prop(0)->SetFloat(instance, 5.0f);
    // Writing the value already held sends nothing, so the log below shows one message for two
    // writes. Property n is logged as 100 + n.
    Prop(0)->SetFloat(instance, 5.0f);
    EXPECT_EQ(Prop(0)->GetFloat(instance), 5.0f);
    EXPECT_EQ(Logged(), "100") << "one message, named by the property";
    EXPECT_EQ(cTestUIRecordAction::GetLogEntry(0).receiver, instance);

    // Relationship: the instance's own slot, else the template's default.
    cTestUIRecordAction::ClearLog();
    EXPECT_EQ(Prop(1)->GetHandle(instance).Get(), fallback);
    Prop(1)->SetHandle(instance, cHandle(other));
    EXPECT_EQ(Prop(1)->GetHandle(instance).Get(), other);
    Prop(1)->SetHandle(instance, cHandle());
    EXPECT_EQ(Prop(1)->GetHandle(instance).Get(), fallback) << "a null slot reads the default";
    // Both writes changed the slot, so both are told, including the one that emptied it and made
    // the default show again.
    EXPECT_EQ(Logged(), "101 101");

    // Widget attributes.
    cTestUIRecordAction::ClearLog();
    gcUIWidgetInstance* a = W(instance, 1);
    EXPECT_FALSE(a->GetFlags() & gcUIWidgetInstance::kFlagShown);
    // The widget keeps a shown flag and not the number, so 0.5 reads back as 1.
    Prop(2)->SetFloat(instance, 0.5f);
    EXPECT_TRUE(a->GetFlags() & gcUIWidgetInstance::kFlagShown) << "0.5 shows the widget";
    EXPECT_EQ(Prop(2)->GetFloat(instance), 1.0f);
    EXPECT_EQ(Prop(3)->GetFloat(instance), 0.0f) << "the text has no float";
    Prop(3)->SetFloat(instance, 3.0f);
    Prop(4)->SetFloat(instance, 12.0f);
    EXPECT_EQ(instance->GetRootWidget()->GetPosition().x, 12.0f) << "0x7FFFFFFF names the root";
    // 103 is missing because the float written to the text binding changed nothing and so sent no
    // message.
    EXPECT_EQ(Logged(), "102 104");

    // Text.
    char16_t text[8];
    EXPECT_TRUE(Prop(3)->GetString(instance, text, 8));
    EXPECT_EQ(std::u16string(text), u"???") << "a string the table lacks";
    // Filled with a real table and sub handle beforehand, so that the default entry found
    // afterwards must have been written by GetString.
    gcStringTableEntry entry(strings, cSubHandleT<gcString>(7));
    EXPECT_TRUE(Prop(3)->GetString(instance, &entry));
    EXPECT_EQ(entry, gcStringTableEntry()) << "from the table, naming nothing it holds";
    // The mark shows that with a capacity of 0 not even the terminator is written. Compare the
    // next read, which also fails but has room and leaves an empty string.
    text[0] = u'x';
    EXPECT_FALSE(Prop(3)->GetString(instance, text, 0)) << "no room: nothing written";
    EXPECT_EQ(text[0], u'x');
    EXPECT_FALSE(Prop(6)->GetString(instance, text, 8)) << "A is no text box";
    EXPECT_EQ(text[0], 0);
    cTestUIRecordAction::ClearLog();
    Prop(7)->SetString(instance, u"Hello");
    Prop(7)->SetString(instance, u"Hello");
    EXPECT_EQ(Logged(), "107");
    // The capacity of 4 counts the terminator, which leaves three characters of "Hello".
    EXPECT_TRUE(Prop(7)->GetString(instance, text, 4));
    EXPECT_EQ(std::u16string(text), u"Hel") << "cut to the buffer";
    // Filled again, because a read that returns false still has to reset the entry to its default.
    entry = gcStringTableEntry(strings, cSubHandleT<gcString>(7));
    EXPECT_FALSE(Prop(7)->GetString(instance, &entry)) << "literal text";
    EXPECT_EQ(entry, gcStringTableEntry());
    EXPECT_EQ(Prop(5)->GetHandle(instance).Get(), nullptr);
    delete instance;
}

// Initializers write through the binding without a message; a value of the
// wrong kind for the property changes nothing.
TEST_F(UIPropertyTest, InitializersWriteWithoutAMessage)
{
    gcUITemplateInstance* instance = Instance(inner);
    Apply(FloatInit(0, 9.0f), instance);
    Apply(FloatInit(2, 1.0f), instance);
    Apply(HandleInit(1, other), instance);
    Apply(StringInit(7, gcStringTableEntry()), instance);
    // This write and the two after it name a property that exists but takes another kind of value,
    // so each must be ignored.
    Apply(FloatInit(1, 4.0f), instance);             // float on a relationship
    Apply(StringInit(5, gcStringTableEntry()), instance); // text on a font style
    Apply(HandleInit(0, other), instance);           // handle on a variable
    // Checked after the mismatched writes, so 9 also shows that the handle given to property 0 did
    // not disturb it; the same holds for property 1 and the float 4.
    EXPECT_EQ(Prop(0)->GetFloat(instance), 9.0f);
    EXPECT_TRUE(W(instance, 1)->GetFlags() & gcUIWidgetInstance::kFlagShown);
    EXPECT_EQ(Prop(1)->GetHandle(instance).Get(), other);
    // Through SetFloat the change of property 0 from 2 to 9 would have logged 100; an initializer
    // takes the same binding silently.
    EXPECT_EQ(Logged(), "") << "no initializer sends the change";
    float f = 1.0f;
    FloatInit(0, 2.5f)->Get(&f);
    EXPECT_EQ(f, 2.5f);
    delete instance;
}

// A sound property acts as sound key 0: while key 0 started the widget's
// sound, a missing effect or a sound still playing leaves it alone (a null
// handle included); otherwise a playing sound stops and the effect starts.
TEST_F(UIPropertyTest, ASoundPropertyActsAsSoundKeyZero)
{
    // The static sound table is pointed at two local slots, so that a 2D sound can start in them.
    // The old pointer and count are kept, because the table outlives this test.
    eSound slots[2];
    eSound* const savedSlots = eSound::s_sounds2D;
    const int savedCount = eSound::s_nSounds2D;
    eSound::s_sounds2D = slots;
    eSound::s_nSounds2D = 2;
    eSoundEffect effect;
    effect.SetGUID(cGUID(0xE5, 0x0009));
    // The effect is registered before handles to it are made, and removed again below while it
    // still exists.
    ASSERT_TRUE(cManager::Add(&effect));
    using Track = gcUIAnimationTrack;

    cTestUIWidgetInstance widget;
    // The widget has no sound yet, so the effect starts, the call reports a change and the sound
    // key becomes 0.
    EXPECT_TRUE(gcUIPropertyWidget::ApplyHandle(Track::kSound, &widget, cHandle(&effect)));
    eSound* playing = widget.GetAnimationSound().Get();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(widget.GetSoundKey(), 0);
    EXPECT_FALSE(gcUIPropertyWidget::ApplyHandle(Track::kSound, &widget, cHandle(&effect))) << "still playing";
    EXPECT_FALSE(gcUIPropertyWidget::ApplyHandle(Track::kSound, &widget, cHandle())) << "null under key 0";
    EXPECT_TRUE(playing->IsPlaying());
    // Key 1 now counts as the one that started the sound, so the null handle that key 0 ignored a
    // moment ago stops it. The key returns to 0 even though the call reports no change.
    widget.SetSoundKey(1);
    EXPECT_FALSE(gcUIPropertyWidget::ApplyHandle(Track::kSound, &widget, cHandle()))
        << "another key's sound stops, and no sound counts as no change";
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_EQ(widget.GetSoundKey(), 0);
    // Opacity takes no handle, so the same effect that started a sound above is refused here.
    EXPECT_FALSE(gcUIPropertyWidget::ApplyHandle(Track::kOpacity, &widget, cHandle(&effect)));

    // The order matters: the widget gives up its sound while the table still points at the local
    // slots, and the table is put back before those slots go out of scope.
    widget.SetAnimationSound(eSound2DHandle());
    cManager::Remove(&effect);
    eSound::s_sounds2D = savedSlots;
    eSound::s_nSounds2D = savedCount;
}

// Names: the property's enumeration value, the initializers' values; the
// longest float stays within the name room.
TEST_F(UIPropertyTest, NamesStayWithinTheirRoom)
{
    char name[gcUIProperty::kNameCapacity];
    Prop(0)->GetName(name);
    char expected[96];
    P(0).GetName(expected, false, true);
    EXPECT_STREQ(name, expected);
    EXPECT_EQ(std::strncmp(name, "Props.", 6), 0);
    // Filling the room with a letter makes a missing terminator show up in the comparison.
    std::memset(name, 'q', sizeof name);
    // 3.4e38 has 39 digits before the point, so with the point and three decimals the name takes
    // 43 characters and a terminator.
    FloatInit(0, 3.4e38f)->GetName(name);
    char wide[512];
    // Formatted into a far larger buffer, so the expected text is whole and a name cut to its room
    // would differ.
    std::snprintf(wide, sizeof wide, "%.3f", static_cast<double>(3.4e38f));
    EXPECT_STREQ(name, wide);
    HandleInit(1, nullptr)->GetName(name);
    EXPECT_STREQ(name, "<none>");
    HandleInit(1, other)->GetName(name);
    EXPECT_STREQ(name, "Other");
    StringInit(3, gcStringTableEntry(strings, cSubHandleT<gcString>(0)))->GetName(name);
    EXPECT_STREQ(name, "Strings.<none>");
}

// Every stored kind refuses a block of another version, a refused base
// block and data that ends early: the read fails, the block is passed over
// whole and the object keeps what it had.
TEST_F(UIPropertyTest, RefusedBlocksOfEveryKindChangeNothing)
{
    using Write = std::function<void(ObjectFileWriter&, uint32_t version, uint32_t baseVersion, bool cut)>;
    // Returns a writer for one property type. The type id is captured by value, because the writer
    // is stored in the case table and runs long after this call has returned.
    const auto property = [this](uint32_t typeId) {
        return [this, typeId](ObjectFileWriter& w, uint32_t version, uint32_t baseVersion, bool cut) {
            if (cut)
            {
                // The cut form is well nested: the base block holds the key and nothing more, and
                // the outer block closes straight after it. The data thus ends inside the block
                // and not at the end of the file, and the marker behind it can still be reached.
                w.BeginBlock(1).BeginBlock(1);
                UIFiles::EnumValueData(w, StoredP(2));
                w.EndBlock().EndBlock();
                return;
            }
            UIFiles::PropertyBlock(w, {typeId, version, baseVersion, StoredP(2), Stored(vars, 0)});
        };
    };
    // Works as the property writer does, with the initializer's own fields left out when cut.
    const auto initializer = [this](uint32_t typeId) {
        return [this, typeId](ObjectFileWriter& w, uint32_t version, uint32_t baseVersion, bool cut) {
            if (cut)
            {
                w.BeginBlock(1).BeginBlock(1);
                UIFiles::EnumValueData(w, StoredP(2));
                w.EndBlock().EndBlock();
                return;
            }
            UIFiles::InitializerBlock(w, {typeId, version, baseVersion, StoredP(2)});
        };
    };
    // Names property 2 by the GUID of its table and its sub handle. Both relationship writers hold
    // a copy of it.
    const RefWriter::Entry entry{5, 2, 1, 0, props->GetGUID(), static_cast<uint32_t>(P(2).GetSubHandle()), {}};
    const Write instanceRelationship = [entry](ObjectFileWriter& w, uint32_t version, uint32_t baseVersion, bool cut) {
        if (cut)
        {
            w.BeginBlock(1).U8(0).EndBlock();
            return;
        }
        UIFiles::InstanceRelationship r;
        r.version = version;
        r.baseVersion = baseVersion;
        r.entry = [entry](ObjectFileWriter& o) { RefWriter::EntryBlock(o, entry); };
        UIFiles::InstanceRelationshipBlock(w, r);
    };
    const Write propertyRelationship = [entry](ObjectFileWriter& w, uint32_t version, uint32_t baseVersion, bool cut) {
        if (cut)
        {
            w.BeginBlock(1).U8(0).EndBlock();
            return;
        }
        UIFiles::PropertyRelationship r;
        r.version = version;
        r.baseVersion = baseVersion;
        r.entry = [entry](ObjectFileWriter& o) { RefWriter::EntryBlock(o, entry); };
        UIFiles::PropertyRelationshipBlock(w, r);
    };
    const Write templateWidget = [this](ObjectFileWriter& w, uint32_t version, uint32_t baseVersion, bool cut) {
        UIFiles::Node n;
        n.typeId = UIFiles::kTemplateWidgetTypeId;
        // The loop passes 1 for a base block in order, which for a widget node means version 7.
        // The damaged base version 3 goes through as it is.
        n.version = baseVersion == 1 ? 7 : baseVersion;
        n.name = "Embed";
        UIFiles::TemplateWidget t;
        t.version = version;
        t.embedded = RefTo(inner);
        // Announces 1000 initializers although none were added, so the reader runs out of block
        // while it looks for them.
        if (cut)
            t.initializerCount = 1000;
        UIFiles::TemplateWidgetBlock(w, n, t);
    };
    struct Case
    {
        const char* what;
        const cType* type;
        Write write;
    };
    const Case cases[] = {
        {"variable", gcUIPropertyVariable::Type(), property(UIFiles::kPropertyVariableTypeId)},
        {"relationship", gcUIPropertyRelationship::Type(), property(UIFiles::kPropertyRelationshipTypeId)},
        {"widget", gcUIPropertyWidget::Type(), property(UIFiles::kPropertyWidgetTypeId)},
        {"float", gcUIPropertyInitializerFloat::Type(), initializer(UIFiles::kInitializerFloatTypeId)},
        {"handle", gcUIPropertyInitializerHandle::Type(), initializer(UIFiles::kInitializerHandleTypeId)},
        {"string", gcUIPropertyInitializerString::Type(), initializer(UIFiles::kInitializerStringTypeId)},
        {"instance relationship", gcUITemplateInstanceRelationship::Type(), instanceRelationship},
        {"property relationship", gcUIPropertyObjectRelationship::Type(), propertyRelationship},
        {"template widget", gcUITemplateWidget::Type(), templateWidget},
    };
    // Each row damages one thing and leaves the rest in order; a base version of 0 asks for the
    // ordinary one of the kind being read.
    const struct
    {
        const char* what;
        uint32_t version;
        uint32_t baseVersion;
        bool cut;
    } damages[] = {{"version 2", 2, 0, false}, {"base version", 1, 3, false}, {"ends early", 1, 0, true}};
    for (const Case& c : cases)
    {
        for (const auto& d : damages)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + d.what);
            const bool relationship = c.type->IsDerivedFrom(gcObjectRelationship::Type());
            // A base block in order has version 2 for the relationships and 1 for the other kinds,
            // while the damaged 3 fits neither.
            const uint32_t base = d.baseVersion ? d.baseVersion : (relationship ? 2u : 1u);
            cBase* object = c.type->New(Pool(), nullptr);
            ASSERT_NE(object, nullptr);
            // The blocks carry key 2, so a key of 5 set beforehand shows whether a refused read
            // let the stored key through.
            if (object->IsA(gcUIProperty::Type()))
                static_cast<gcUIProperty*>(object)->SetKey(P(5));
            if (object->IsA(gcUIPropertyInitializer::Type()))
                static_cast<gcUIPropertyInitializer*>(object)->SetKey(P(5));
            if (relationship && d.cut)
            {
                // A relationship whose base block reads stays read; only the
                // version damages apply.
                delete object;
                continue;
            }
            uint32_t marker = 0;
            auto file = Written([&](ObjectFileWriter& w) { c.write(w, d.version, base, d.cut); });
            // The read has to fail and still leave the file just behind the block, so that a
            // reader can go on with what follows.
            EXPECT_FALSE(object->Read(*file, Pool()));
            marker = ReadMarker(*file);
            EXPECT_EQ(marker, kMarker) << "passed over whole";
            if (object->IsA(gcUIProperty::Type()))
            {
                EXPECT_EQ(static_cast<gcUIProperty*>(object)->GetKey(), P(5));
            }
            if (object->IsA(gcUIPropertyInitializer::Type()))
            {
                EXPECT_EQ(static_cast<gcUIPropertyInitializer*>(object)->GetKey(), P(5));
            }
            // The block names Inner as the embedded template, so a null handle shows that the
            // reference was not taken over.
            if (object->IsA(gcUITemplateWidget::Type()))
            {
                EXPECT_EQ(static_cast<gcUITemplateWidget*>(object)->GetTemplateHandle().Get(), nullptr);
            }
            delete object;
        }
    }
}

// A template with every kind of property and a template widget with every
// kind of initializer reads whole; it is the UI template fuzz target's seed
// (where the widget embeds the template being read, which the instance
// refuses).
TEST_F(UIPropertyTest, ATemplateWithPropertiesAndATemplateWidgetReadsWhole)
{
    UIFiles::Template t = InnerFile();
    UIFiles::Node embed;
    embed.typeId = UIFiles::kTemplateWidgetTypeId;
    embed.name = "Embed";
    embed.subHandle = Sub(4);
    embed.templateWidget = UIFiles::TemplateWidget{};
    // No template is found under this GUID here, which is what drops the initializers in the first
    // half of the test.
    embed.templateWidget->embedded = {UIFiles::kTemplateTypeId, cGUID(0xF022, 0x0001)};
    // The three initializers fit the properties they name: a float for the variable 0, a handle
    // for the relationship 1 and a string for the text 3.
    UIFiles::Initializer f{UIFiles::kInitializerFloatTypeId, 1, 1, StoredP(0), 4.0f};
    UIFiles::Initializer h{UIFiles::kInitializerHandleTypeId, 1, 1, StoredP(1)};
    h.object = RefTo(other);
    UIFiles::Initializer str{UIFiles::kInitializerStringTypeId, 1, 1, StoredP(3)};
    str.table = RefTo(strings);
    str.sub = 0x10001;
    embed.templateWidget->initializers = {f, h, str};
    t.root.children.push_back(embed);
    // The four widgets of Inner, its root included, and the template widget added here.
    t.widgetCount = 5;
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / "template_properties",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, t); }));

    gcUITemplate* read = Make<gcUITemplate>("Read");
    uint32_t marker = 0;
    ASSERT_TRUE(ReadTemplate(read, t, &marker));
    EXPECT_EQ(marker, kMarker);
    // Properties 0 to 7 of Inner, read back from the file.
    ASSERT_EQ(read->GetNamedProperties().GetSize(), 8);
    const gcUIProperty* widget = read->FindProperty(P(3));
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->IsA(gcUIPropertyWidget::Type()));
    EXPECT_EQ(static_cast<const gcUIPropertyWidget*>(widget)->GetKeyType(), gcUIAnimationTrack::kText);
    EXPECT_EQ(static_cast<const gcUIPropertyWidget*>(widget)->GetWidgetPair().GetSubHandle(), cSubHandleT<gcUIWidget>(Sub(2)));
    // This property is bound to a widget's text, so its initial value has to be a string.
    EXPECT_EQ(widget->GetInitializerType(), gcUIPropertyInitializerString::Type());
    const gcUIWidget* node = read->FindWidget(Sub(4));
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->IsA(gcUITemplateWidget::Type()));
    EXPECT_EQ(static_cast<const gcUITemplateWidget*>(node)->GetInitializers().GetSize(), 0)
        << "an embedded template that does not resolve keeps no initializers";

    // Embedding Inner instead keeps the three, which name its properties.
    embed.templateWidget->embedded = RefTo(inner);
    // The tree holds a copy of embed made by push_back, so the changed reference reaches the file
    // only when the copy is replaced.
    t.root.children.back() = embed;
    gcUITemplate* second = Make<gcUITemplate>("Second");
    ASSERT_TRUE(ReadTemplate(second, t));
    const gcUITemplateWidget* kept = static_cast<const gcUITemplateWidget*>(second->FindWidget(Sub(4)));
    ASSERT_NE(kept, nullptr);
    // The checks below index the list and cast by position, so the count must be right first. The
    // order is that of the file: float, handle, string.
    ASSERT_EQ(kept->GetInitializers().GetSize(), 3);
    EXPECT_EQ(static_cast<const gcUIPropertyInitializerFloat*>(kept->GetInitializers()[0])->GetValue(), 4.0f);
    EXPECT_EQ(static_cast<const gcUIPropertyInitializerHandle*>(kept->GetInitializers()[1])->GetValue().Get(), other);
    EXPECT_EQ(static_cast<const gcUIPropertyInitializerString*>(kept->GetInitializers()[2])->GetValue().Get(), strings);
}

} // namespace
