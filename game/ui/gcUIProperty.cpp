/*
 * Gives named access to the state of a template instance: float variables, relationship slots and
 * widget attributes. A property holds no value itself; it looks its target up in the instance
 * passed to each call, so one property can serve many instances. Setters follow one path: find the
 * target, store the value if that changes something, then call SendChanged, which sends the
 * property's key as a message. The base class supplies harmless defaults, and each kind overrides
 * just the accessors that fit its value.
 */
#include "game/ui/gcUIProperty.h"

#include "core/cObject.h"
#include "core/cStr.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSprite.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/ui/gcUIWidget.h"

// The base is registered without a New function, unlike the three concrete kinds below.
C_REFLECTED_TYPE(gcUIProperty, "UI Property", 0xF0502BC1, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyVariable, "UI Property Variable", 0xFBE08691, &gcUIPropertyVariable::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyRelationship, "UI Property Relationship", 0xAC34E4D9, &gcUIPropertyRelationship::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyWidget, "UI Property Widget", 0xA4A4420E, &gcUIPropertyWidget::New, nullptr, nullptr,
                 0)

namespace
{
// The object handle names, when it is of class T; else null.
template <class T>
T* Resolve(const cHandle& handle)
{
    cObject* object = handle.Get();
    return object && object->IsA(T::Type()) ? static_cast<T*>(object) : nullptr;
}

// The sound a widget's handle still plays; null when none.
eSound* PlayingSound(const gcUIWidgetInstance* widget)
{
    // The widget may keep its handle after the sound has ended, so a live object is not enough; it
    // must still be playing.
    eSound* sound = widget->GetAnimationSound().Get();
    return sound && sound->IsPlaying() ? sound : nullptr;
}

// The sound key a property's sound acts as.
constexpr uint8_t kPropertySoundKey = 0;
} // namespace

// Base.

void gcUIProperty::GetName(char* out) const
{
    // The pair writes at most two names and the separator.
    char name[2 * cHandle::kNameCapacity + 8];
    // The pair goes into a buffer large enough for both names first; the copy then cuts it to the
    // kNameCapacity bytes that the caller provides.
    m_key.GetName(name, false, true);
    cStrCopy(out, name, kNameCapacity);
}

void gcUIProperty::AssignCopy(const cBase* source)
{
    // Any kind of property will do as a source here, because only the name is taken. The derived
    // kinds are stricter and demand their own exact type.
    if (source && source->IsA(gcUIProperty::Type()))
        m_key = static_cast<const gcUIProperty*>(source)->m_key;
}

void gcUIProperty::VisitName(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The enumeration is reported with this property as the one referring to it, while the call
    // above reports the edge that led here.
    cObject::VisitReference(m_key.Get(), mark, this, callback, user, pass);
}

// Leaves out untouched, in line with the null initializer type: the base has no value type that
// could be written.
void gcUIProperty::GetDefaultValue(void*) const {}

float gcUIProperty::GetFloat(const gcUITemplateInstance*) const
{
    return 0.0f;
}

void gcUIProperty::SetFloat(gcUITemplateInstance*, float) const {}

cHandle gcUIProperty::GetHandle(const gcUITemplateInstance*) const
{
    return cHandle();
}

void gcUIProperty::SetHandle(gcUITemplateInstance*, cHandle) const {}

bool gcUIProperty::GetString(const gcUITemplateInstance*, char16_t* buffer, int length) const
{
    // Terminates the buffer even though the answer is false, so a caller that ignores the result
    // still has an empty string to show.
    if (buffer && length > 0)
        buffer[0] = 0;
    return false;
}

bool gcUIProperty::GetString(const gcUITemplateInstance*, gcStringTableEntry* entry) const
{
    if (entry)
        *entry = gcStringTableEntry();
    return false;
}

void gcUIProperty::SetString(gcUITemplateInstance*, const char16_t*) const {}

void gcUIProperty::SetString(gcUITemplateInstance*, const gcStringValue*) const {}

void gcUIProperty::SendChanged(gcUITemplateInstance* instance) const
{
    if (!instance)
        return;
    const gcEventStackData stackData;
    cBase* owner = instance->GetOwner();
    // A template placed inside another one is owned by a template widget. The message then goes
    // out through that widget, which also becomes the self object, so the instance itself is not
    // the sender in this case.
    if (owner && owner->IsA(gcUITemplateWidgetInstance::Type()))
    {
        gcUITemplateWidgetInstance* holder = static_cast<gcUITemplateWidgetInstance*>(owner);
        const gcEventParams params(holder);
        holder->Send(m_key, params, stackData);
        return;
    }
    const gcEventParams params(instance);
    instance->Send(m_key, params, stackData);
}

// Variables.

bool gcUIPropertyVariable::Read(cFile& file, cMemPool* pool)
{
    // The value is read into a local and ReadNamedBlock sets the name only on success, so a failed
    // read changes neither the name nor the variable. The relationship and widget kinds work the
    // same way.
    cEnumerationValue variable;
    if (!ReadNamedBlock(file, pool, Key(), [&](cReadBlock& block) { return variable.Read(block, pool); }))
        return false;
    m_variable = variable;
    return true;
}

void gcUIPropertyVariable::AssignCopy(const cBase* source)
{
    // The types must match exactly: a property of another kind is refused before even its name is
    // copied.
    if (!source || source->GetType() != GetType())
        return;
    gcUIProperty::AssignCopy(source);
    m_variable = static_cast<const gcUIPropertyVariable*>(source)->m_variable;
}

void gcUIPropertyVariable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    VisitName(mark, from, callback, user, pass);
    cObject::VisitReference(m_variable.Get(), mark, this, callback, user, pass);
}

const cType* gcUIPropertyVariable::GetInitializerType() const
{
    return gcUIPropertyInitializerFloat::Type();
}

void gcUIPropertyVariable::GetDefaultValue(void* out) const
{
    if (out)
        *static_cast<float*>(out) = 0.0f;
}

float* gcUIPropertyVariable::Find(const gcUITemplateInstance* instance) const
{
    if (!instance)
        return nullptr;
    // The result of FindVariable is judged by these indices alone, and -1 stands for not found.
    // They are then checked against the instance's own rows, the set before the entry, because
    // rows[set] may only be touched once set is known to be in range.
    int set = -1;
    int entry = -1;
    instance->FindVariable(m_variable, false, &set, &entry);
    // Find serves both the getter and Store, so it drops the const here; GetFloat only reads
    // through the pointer. The pointer leads into the instance's storage, so use it at once and do
    // not keep it.
    auto& rows = const_cast<gcUITemplateInstance*>(instance)->GetVariables();
    if (set < 0 || entry < 0 || set >= rows.GetSize() || entry >= rows[set].GetSize())
        return nullptr;
    return &rows[set][entry];
}

float gcUIPropertyVariable::GetFloat(const gcUITemplateInstance* instance) const
{
    const float* value = Find(instance);
    return value ? *value : 0.0f;
}

bool gcUIPropertyVariable::Store(gcUITemplateInstance* instance, float value) const
{
    float* stored = Find(instance);
    // The comparison is exact. Writing 1.0 over 1.0 sends nothing, while a NaN is unequal even to
    // itself and so counts as a change every time.
    if (!stored || *stored == value)
        return false;
    *stored = value;
    return true;
}

void gcUIPropertyVariable::SetFloat(gcUITemplateInstance* instance, float value) const
{
    if (Store(instance, value))
        SendChanged(instance);
}

// Relationships.

bool gcUIPropertyRelationship::Read(cFile& file, cMemPool* pool)
{
    cEnumerationValue relationship;
    if (!ReadNamedBlock(file, pool, Key(), [&](cReadBlock& block) { return relationship.Read(block, pool); }))
        return false;
    m_relationship = relationship;
    return true;
}

void gcUIPropertyRelationship::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    gcUIProperty::AssignCopy(source);
    m_relationship = static_cast<const gcUIPropertyRelationship*>(source)->m_relationship;
}

void gcUIPropertyRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    VisitName(mark, from, callback, user, pass);
    cObject::VisitReference(m_relationship.Get(), mark, this, callback, user, pass);
}

const cType* gcUIPropertyRelationship::GetInitializerType() const
{
    return gcUIPropertyInitializerHandle::Type();
}

void gcUIPropertyRelationship::GetDefaultValue(void* out) const
{
    if (out)
        *static_cast<cHandle*>(out) = cHandle();
}

cHandle gcUIPropertyRelationship::GetHandle(const gcUITemplateInstance* instance) const
{
    int set = -1;
    int entry = -1;
    if (!instance || !instance->FindRelationshipSlot(m_relationship, &set, &entry))
        return cHandle();
    // This asks for the slot's object, which may come from the template's default, and wraps it in
    // a new handle. Store compares against the stored handle instead.
    return cHandle(instance->GetRelationship(set, entry));
}

bool gcUIPropertyRelationship::Store(gcUITemplateInstance* instance, cHandle handle) const
{
    int set = -1;
    int entry = -1;
    // The stored handle is compared, not the object GetHandle reports. If the slot holds a null
    // handle and the template's default is some object, GetHandle returns that object, yet setting
    // the same object still stores it and sends a change.
    if (!instance || !instance->FindRelationshipSlot(m_relationship, &set, &entry) ||
        instance->GetRelationshipHandle(set, entry) == handle)
        return false;
    instance->SetRelationshipHandle(set, entry, handle);
    return true;
}

void gcUIPropertyRelationship::SetHandle(gcUITemplateInstance* instance, cHandle handle) const
{
    if (Store(instance, handle))
        SendChanged(instance);
}

// Widget attributes.

bool gcUIPropertyWidget::Read(cFile& file, cMemPool* pool)
{
    // The key type is stored as a 32-bit number and turned into the enumeration only after the
    // whole block has been read.
    uint32_t keyType = 0;
    tWidgetPair widget;
    if (!ReadNamedBlock(file, pool, Key(),
                        [&](cReadBlock& block) { return block.Read(keyType) && widget.Read(block, pool); }))
        return false;
    m_keyType = static_cast<gcKeyType>(keyType);
    m_widget = widget;
    return true;
}

void gcUIPropertyWidget::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    gcUIProperty::AssignCopy(source);
    const gcUIPropertyWidget& other = *static_cast<const gcUIPropertyWidget*>(source);
    m_keyType = other.m_keyType;
    m_widget = other.m_widget;
}

void gcUIPropertyWidget::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    VisitName(mark, from, callback, user, pass);
    cObject::VisitReference(m_widget.Get(), mark, this, callback, user, pass);
}

const cType* gcUIPropertyWidget::GetInitializerType() const
{
    // The value type follows from the track class that animates the same attribute, so properties
    // and animations agree on it. A key type without a track class has no initializer.
    const cType* track = gcUIAnimationTrack::GetTrackType(m_keyType);
    if (!track)
        return nullptr;
    if (track->IsDerivedFrom(gcUIAnimationTrackFloat::Type()))
        return gcUIPropertyInitializerFloat::Type();
    if (track->IsDerivedFrom(gcUIAnimationTrackHandle::Type()))
        return gcUIPropertyInitializerHandle::Type();
    if (track->IsDerivedFrom(gcUIAnimationTrackStringHandle::Type()))
        return gcUIPropertyInitializerString::Type();
    return nullptr;
}

void gcUIPropertyWidget::GetDefaultValue(void* out) const
{
    // The caller must pass storage that matches GetInitializerType: a float, a cHandle or a
    // gcStringTableEntry. The last two are assigned to, so they must already be constructed
    // objects. With no initializer type, out is left as it was.
    const cType* type = GetInitializerType();
    if (!out || !type)
        return;
    if (type == gcUIPropertyInitializerFloat::Type())
        *static_cast<float*>(out) = 0.0f;
    else if (type == gcUIPropertyInitializerHandle::Type())
        *static_cast<cHandle*>(out) = cHandle();
    else
        *static_cast<gcStringTableEntry*>(out) = gcStringTableEntry();
}

gcUIWidgetInstance* gcUIPropertyWidget::GetWidget(const gcUITemplateInstance* instance, gcKeyType type, bool) const
{
    // Text and font style exist only on text boxes. The callers rely on this check when they cast
    // the result to gcUITextBoxInstance without testing it again.
    const cType* required = type == gcUIAnimationTrack::kText || type == gcUIAnimationTrack::kFontStyle
                                ? gcUITextBoxInstance::Type()
                                : gcUIWidgetInstance::Type();
    const gcUITemplate* source = instance ? instance->GetTemplate().Get() : nullptr;
    const uint32_t sub = m_widget.GetSubHandle();
    if (!source || sub == 0)
        return nullptr;
    gcUIWidgetInstance* widget = nullptr;
    // The root has a reserved sub-handle and is fetched directly. Any other sub-handle must name a
    // widget the template declares before the instance is asked for it.
    if (sub == gcUITemplate::kRootWidget)
        widget = const_cast<gcUITemplateInstance*>(instance)->GetRootWidget();
    else if (source->FindWidget(sub))
        widget = instance->GetWidget(sub);
    return widget && widget->IsA(required) ? widget : nullptr;
}

float gcUIPropertyWidget::GetFloat(const gcUITemplateInstance* instance) const
{
    gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false);
    return widget ? gcUIAnimationTrack::GetFloat(m_keyType, widget) : 0.0f;
}

void gcUIPropertyWidget::SetFloat(gcUITemplateInstance* instance, float value) const
{
    gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false);
    // The track's SetFloat tells whether the attribute changed, so setting the same value again
    // sends no message.
    if (widget && gcUIAnimationTrack::SetFloat(m_keyType, widget, value))
        SendChanged(instance);
}

cHandle gcUIPropertyWidget::GetHandle(const gcUITemplateInstance* instance) const
{
    gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false);
    if (!widget)
        return cHandle();
    switch (m_keyType)
    {
    case gcUIAnimationTrack::kFontStyle:
        return static_cast<gcUITextBoxInstance*>(widget)->GetFontStyle();
    case gcUIAnimationTrack::kSprite:
        return widget->GetSprite();
    case gcUIAnimationTrack::kSound:
        // The effect is reported only while its sound plays; once the sound has ended the property
        // reads as null again.
        if (const eSound* sound = PlayingSound(widget))
            return sound->GetEffect();
        return cHandle();
    default:
        return cHandle();
    }
}

bool gcUIPropertyWidget::ApplyHandle(gcKeyType type, gcUIWidgetInstance* widget, cHandle handle)
{
    if (!widget)
        return false;
    switch (type)
    {
    case gcUIAnimationTrack::kFontStyle:
    {
        if (!widget->IsA(gcUITextBoxInstance::Type()))
            return false;
        gcUITextBoxInstance* box = static_cast<gcUITextBoxInstance*>(widget);
        // A handle to an object of another class resolves to null, so passing a sprite here clears
        // the font style rather than being ignored. It counts as a change if the box had a style.
        const cHandleT<eFontStyle> style(Resolve<eFontStyle>(handle));
        if (style == box->GetFontStyle())
            return false;
        box->SetFontStyle(style);
        return true;
    }
    case gcUIAnimationTrack::kSprite:
        return widget->SetSprite(cHandleT<eSprite>(Resolve<eSprite>(handle)));
    case gcUIAnimationTrack::kSound:
    {
        const eSoundEffect* effect = Resolve<eSoundEffect>(handle);
        eSound* playing = PlayingSound(widget);
        // While key 0 is in force, a playing sound is left to finish, so setting the property
        // repeatedly does not restart it. If another key is in force the test lets the call
        // through, even without an effect: key 0 takes over and the sound of the other key is
        // stopped.
        if (widget->GetSoundKey() == kPropertySoundKey && (!effect || playing))
            return false;
        widget->SetSoundKey(kPropertySoundKey);
        if (playing)
        {
            // The old sound is stopped before its handle is replaced; otherwise it would play on
            // with the widget no longer able to reach it.
            playing->Stop(false);
            widget->SetAnimationSound(eSound2DHandle());
        }
        widget->SetAnimationSound(eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1));
        // Success is judged by what the widget plays now, not by the stop or the change of key.
        return PlayingSound(widget) != nullptr;
    }
    default:
        return false;
    }
}

void gcUIPropertyWidget::SetHandle(gcUITemplateInstance* instance, cHandle handle) const
{
    // A missing widget needs no test here, because ApplyHandle answers false for null and no
    // message is sent.
    if (ApplyHandle(m_keyType, GetWidget(instance, m_keyType, false), handle))
        SendChanged(instance);
}

bool gcUIPropertyWidget::GetString(const gcUITemplateInstance* instance, char16_t* buffer, int length) const
{
    // Nothing fits in a buffer of no room, widget or not.
    if (!buffer || length <= 0)
        return false;
    // GetWidget is asked only for the text key type, which guarantees the text box that the cast
    // below needs.
    gcUIWidgetInstance* widget =
        m_keyType == gcUIAnimationTrack::kText ? GetWidget(instance, m_keyType, false) : nullptr;
    if (!widget)
    {
        buffer[0] = 0;
        return false;
    }
    cStrCopy(buffer, static_cast<gcUITextBoxInstance*>(widget)->GetText(), length);
    return true;
}

bool gcUIPropertyWidget::GetString(const gcUITemplateInstance* instance, gcStringTableEntry* entry) const
{
    gcStringTableEntry out;
    bool result = false;
    if (m_keyType == gcUIAnimationTrack::kText)
    {
        if (const gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false))
        {
            const gcUITextBoxInstance* box = static_cast<const gcUITextBoxInstance*>(widget);
            if (!box->HasLiteralText())
            {
                // True means the text comes from a string table, even if the entry can't be found
                // there; out then stays empty. Literal text, a missing widget and another key type
                // give false with an empty entry.
                result = true;
                if (box->GetEntry().GetSubObject(0))
                    out = box->GetEntry();
            }
        }
    }
    // The result does not depend on entry, so a caller may pass null just to learn whether the
    // text comes from a table.
    if (entry)
        *entry = out;
    return result;
}

void gcUIPropertyWidget::SetString(gcUITemplateInstance* instance, const char16_t* text) const
{
    // This must come before the cast: for most other key types GetWidget accepts any widget, not
    // just a text box.
    if (m_keyType != gcUIAnimationTrack::kText)
        return;
    gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false);
    if (widget && static_cast<gcUITextBoxInstance*>(widget)->SetText(text, -1))
        SendChanged(instance);
}

void gcUIPropertyWidget::SetString(gcUITemplateInstance* instance, const gcStringValue* source) const
{
    if (m_keyType != gcUIAnimationTrack::kText)
        return;
    gcUIWidgetInstance* widget = GetWidget(instance, m_keyType, false);
    // As with plain text, a message follows only when the text box reports a change.
    if (widget && static_cast<gcUITextBoxInstance*>(widget)->SetText(source, -1))
        SendChanged(instance);
}
