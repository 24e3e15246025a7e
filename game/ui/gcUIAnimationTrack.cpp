/*
 * Reads keyed tracks from file blocks and writes their values to widget attributes at a given
 * time. The table kKeys decides, for a key type, which kind of track carries it and how its float
 * reaches the widget. Read fills the keys and refuses times that go back, since the searches
 * depend on the order. Reset then derives m_length from the keys, and Apply needs that length to
 * bring the time into the track's range, so Reset has to follow a change of the keys. Float tracks
 * interpolate and blend by weight; handle and string tracks switch from key to key.
 */
#include "game/ui/gcUIAnimationTrack.h"

#include "core/cArrayEdit.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/config/eConfigBase.h"
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSprite.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

#include <cmath>
#include <cstdio>
#include <limits>

C_REFLECTED_TYPE(gcUIAnimationTrack, "UI Animation Track", 0x8065089C, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIAnimationTrackFloat, "UI Animation Track Float", 0x8942980C, &gcUIAnimationTrackFloat::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIAnimationTrackHandle, "UI Animation Track Handle", 0xD023D958, &gcUIAnimationTrackHandle::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIAnimationTrackStringHandle, "UI Animation Track String Handle", 0x33D8C4B1,
                 &gcUIAnimationTrackStringHandle::New, nullptr, nullptr, 0)

namespace
{
using Widget = gcUIWidgetInstance;
using Track = gcUIAnimationTrack;

// The smallest stored handle (a short id alone) and string entry.
constexpr unsigned kStoredHandleSize = 4;
// An owner handle and a 32-bit sub handle, 4 + 4 = 8 bytes. ReadKeys uses these sizes to check a
// stored count against the block before it sizes the value array.
constexpr unsigned kStoredEntrySize = kStoredHandleSize + 4;

// How a key type reaches its widget attribute.
enum class Kind : uint8_t
{
    kComponent, // a component of one of the seven vector attributes
    kWidth,
    kHeight,
    kOpacity,
    kDrawOrder,
    kVisible,
    kNone, // no float form
};

// One row of kKeys. Code that uses attribute and component has to look at kind first: in rows
// other than kComponent the attribute is kNumAttributes, one past the getter table in AttributeOf.
struct KeyInfo
{
    Kind kind;
    Widget::eAttribute attribute;
    uint8_t component;
    char track; // 'F' float, 'H' handle, 'S' string
    // The value of the first key made in an empty float track: 1 for scales, opacity and
    // visibility, so that a new track starts with the widget shown and at scale 1.
    float firstKey;
};

constexpr KeyInfo Component(Widget::eAttribute a, int c, float first)
{
    return {Kind::kComponent, a, static_cast<uint8_t>(c), 'F', first};
}
constexpr KeyInfo Other(Kind kind, char track, float first)
{
    return {kind, Widget::kNumAttributes, 0, track, first};
}

// Info indexes this with the key type, and files store that number, so a row may not change its
// place. A key type without a row would get a zeroed one, which reads as component 0 of attribute
// 0.
constexpr KeyInfo kKeys[Track::kNumKeyTypes] = {
    Component(Widget::kPosition, 0, 0.0f),
    Component(Widget::kPosition, 1, 0.0f),
    Component(Widget::kPosition, 2, 0.0f),
    Component(Widget::kRotation, 0, 0.0f),
    Component(Widget::kRotation, 1, 0.0f),
    Component(Widget::kRotation, 2, 0.0f),
    Component(Widget::kScale, 0, 1.0f),
    Component(Widget::kScale, 1, 1.0f),
    Component(Widget::kScale, 2, 1.0f),
    Component(Widget::kOffset, 0, 0.0f),
    Component(Widget::kOffset, 1, 0.0f),
    Component(Widget::kOffset, 2, 0.0f),
    Other(Kind::kWidth, 'F', 0.0f),
    Other(Kind::kHeight, 'F', 0.0f),
    Other(Kind::kOpacity, 'F', 1.0f),
    Other(Kind::kDrawOrder, 'F', 0.0f),
    Other(Kind::kNone, 'S', 0.0f),
    Other(Kind::kNone, 'H', 0.0f),
    Other(Kind::kNone, 'H', 0.0f),
    Other(Kind::kVisible, 'F', 1.0f),
    Component(Widget::kDrawOffset, 0, 0.0f),
    Component(Widget::kDrawOffset, 1, 0.0f),
    Component(Widget::kDrawOffset, 2, 0.0f),
    Component(Widget::kDrawRotation, 0, 0.0f),
    Component(Widget::kDrawRotation, 1, 0.0f),
    Component(Widget::kDrawRotation, 2, 0.0f),
    Component(Widget::kDrawScale, 0, 1.0f),
    Component(Widget::kDrawScale, 1, 1.0f),
    Component(Widget::kDrawScale, 2, 1.0f),
    Other(Kind::kNone, 'H', 0.0f),
};

const KeyInfo* Info(Track::gcKeyType type)
{
    // ReadTrack takes the number from the file unchecked; this test is what keeps an unknown one
    // out of the table.
    return type < Track::kNumKeyTypes ? &kKeys[type] : nullptr;
}

const mVec3& AttributeOf(const Widget& widget, Widget::eAttribute attribute)
{
    // The getters have to stand in the order of the eAttribute values, which are the index.
    static constexpr const mVec3& (Widget::*kGetters[Widget::kNumAttributes])() const = {
        &Widget::GetPosition,   &Widget::GetRotation,     &Widget::GetScale,    &Widget::GetOffset,
        &Widget::GetDrawOffset, &Widget::GetDrawRotation, &Widget::GetDrawScale};
    return (widget.*kGetters[attribute])();
}

// The object of a handle key when it is of the given type; stale handles
// and objects of another kind count as none.
template <class T>
T* Resolve(const cHandle& handle)
{
    cObject* object = handle.Get();
    return object && object->IsA(T::Type()) ? static_cast<T*>(object) : nullptr;
}
} // namespace

// The key-type table.

const cType* gcUIAnimationTrack::GetTrackType(gcKeyType type)
{
    const KeyInfo* info = Info(type);
    if (!info)
        return nullptr;
    switch (info->track)
    {
    case 'F':
        return gcUIAnimationTrackFloat::Type();
    case 'S':
        return gcUIAnimationTrackStringHandle::Type();
    default:
        return gcUIAnimationTrackHandle::Type();
    }
}

float gcUIAnimationTrack::GetFloat(gcKeyType type, gcUIWidgetInstance* widget)
{
    const KeyInfo* info = Info(type);
    if (!info || !widget)
        return 0.0f;
    switch (info->kind)
    {
    case Kind::kComponent:
        return AttributeOf(*widget, info->attribute)[info->component];
    case Kind::kWidth:
        return widget->GetLocalSize().x;
    case Kind::kHeight:
        return widget->GetLocalSize().y;
    case Kind::kOpacity:
        return widget->GetOpacity();
    case Kind::kDrawOrder:
        return static_cast<float>(widget->GetDrawOrder());
    case Kind::kVisible:
        return (widget->GetFlags() & gcUIWidgetInstance::kFlagShown) ? 1.0f : 0.0f;
    case Kind::kNone:
        break;
    }
    return 0.0f;
}

bool gcUIAnimationTrack::SetFloat(gcKeyType type, gcUIWidgetInstance* widget, float value)
{
    const KeyInfo* info = Info(type);
    if (!info || !widget)
        return false;
    switch (info->kind)
    {
    case Kind::kComponent:
        return widget->SetComponent(info->attribute, info->component, value);
    case Kind::kWidth:
        return widget->SetLocalWidth(value);
    case Kind::kHeight:
        return widget->SetLocalHeight(value);
    case Kind::kOpacity:
        return widget->SetOpacity(value);
    case Kind::kDrawOrder:
        return widget->SetDrawOrder(cFloatToInt(value));
    case Kind::kVisible:
        // Anything but zero shows the widget. In a blend over 4 updates a hidden widget appears at
        // the first step (0.25), while a shown one gives 0.75, 0.67 and 0.5, is read back as 1 in
        // between, and hides when the weight reaches 1.
        return widget->Show(value != 0.0f, false);
    case Kind::kNone:
        break;
    }
    return false;
}

float gcUIAnimationTrack::GetFirstKeyValue(gcKeyType type)
{
    const KeyInfo* info = Info(type);
    return info ? info->firstKey : 0.0f;
}

// The track base.

void gcUIAnimationTrack::GetName(char* out) const
{
    std::snprintf(out, cHandle::kNameCapacity, "%s Track", "???");
}

void gcUIAnimationTrack::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIAnimationTrack::Type()))
        return;
    const gcUIAnimationTrack& other = *static_cast<const gcUIAnimationTrack*>(source);
    m_keyType = other.m_keyType;
    m_length = other.m_length;
}

template <class ReadKeys>
bool gcUIAnimationTrack::ReadTrack(cFile& file, ReadKeys readKeys)
{
    // The outer block holds an inner one with the key type and after it the keys, which readKeys
    // takes over. Whatever fails, the rest of the outer block is skipped before false is returned,
    // so the reader is not left in the middle of a track.
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    bool typeRead = false;
    {
        cReadBlock inner(file, 1, true);
        uint32_t type = 0;
        typeRead = inner.GetVersion() == 1 && inner.Read(type);
        if (typeRead)
            m_keyType = static_cast<gcKeyType>(type);
        else
            inner.Skip();
    }
    if (!typeRead || !readKeys(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

cTimeValue gcUIAnimationTrack::LocalTime(cTimeValue time, bool loop) const
{
    const int length = m_length;
    // A loop wraps at the track's own length, not the animation's: at length 100 the time 250
    // becomes 50, so a short track repeats within a longer animation. Without a loop 250 is held
    // at 100.
    if (loop)
    {
        // A track of no length (keys at or below zero) holds its first key.
        if (length <= 0)
            return 0;
        return static_cast<int>(time) % length;
    }
    return time < length ? static_cast<int>(time) : length;
}

cTimeValue gcUIAnimationTrack::KeyedLength(const cArray<cTimeValue>& times)
{
    const int n = times.GetSize();
    if (n == 0)
        return 0;
    // One update step is added so that the last key gets time of its own in a loop: with a step of
    // 16, keys ending at 100 give length 116 and local times 100 to 115 from that key on.
    cTimeValue length = times[n - 1];
    length += eConfigBase::GetUpdateTime();
    return length;
}

float gcUIAnimationTrack::FindLerpKeys(const cArray<cTimeValue>& times, cTimeValue time, cTimeValue length, bool loop,
                                       int* i0, int* i1) const
{
    // Both indices start at the last key and stay there for a time before the first one. With no
    // keys they are -1, and the caller has to rule that out.
    const int n = times.GetSize();
    *i0 = n - 1;
    *i1 = n - 1;
    for (int i = n - 1; i >= 0; --i)
    {
        if (times[i] > time)
            continue;
        *i0 = i;
        *i1 = i + 1 < n ? i + 1 : (loop ? 0 : i);
        break;
    }
    if (*i0 == *i1 || *i0 < 0)
        return 0.0f;
    const int from = times[*i0];
    // A wrap runs from the last key to the end of the track, where key 0 takes over. Keys at 0 and
    // 100 with length 116 and time 108 give i0 = 1, i1 = 0 and (108 - 100) / (116 - 100) = 0.5.
    const int to = *i1 < *i0 ? static_cast<int>(length) : static_cast<int>(times[*i1]);
    // Keys on the same tick (or a wrap over no length) give no way to go.
    const int span = to - from;
    if (span == 0)
        return 0.0f;
    return static_cast<float>(static_cast<int>(time) - from) / static_cast<float>(span);
}

// Handle and string tracks.

template <class Value>
int gcUIAnimationTrackKeysT<Value>::FindKey(cTimeValue time) const
{
    // Binary search for an exact time; it needs the ascending order that ReadKeys checks and
    // FindOrCreateKey keeps.
    int lo = 0;
    int hi = m_times.GetSize() - 1;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_times[mid] == time)
            return mid;
        if (m_times[mid] < time)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

template <class Value>
int gcUIAnimationTrackKeysT<Value>::FindKeyAtOrBefore(cTimeValue time) const
{
    // The last key whose time is not after time; key 0 before the first.
    int lo = 0;
    int hi = m_times.GetSize() - 1;
    // For times 0, 50, 100 and time 70, key 1 (50) is noted, key 2 (100) is too late, and the
    // result is 1. Of equal times the last one is found. An empty track also gives 0, so callers
    // have to rule that out.
    int found = 0;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_times[mid] <= time)
        {
            found = mid;
            lo = mid + 1;
        }
        else
        {
            hi = mid - 1;
        }
    }
    return found;
}

template <class Value>
int gcUIAnimationTrackKeysT<Value>::FindOrCreateKey(cTimeValue time, bool* created)
{
    *created = false;
    const int n = m_times.GetSize();
    // Stays n when no later key exists, which appends the new one. With times 0 and 50, time 20
    // gives at = 1.
    int at = n;
    for (int i = 0; i < n; ++i)
    {
        if (m_times[i] == time)
            return i;
        if (m_times[i] > time)
        {
            at = i;
            break;
        }
    }
    // A copy of the previous key's value, or none for a new first key.
    const Value value = at > 0 ? m_values[at - 1] : Value();
    if (!cArrayInsertAt(m_times, at, time))
        return -1;
    // The two arrays run in parallel; if the second insert fails, the first is taken back so that
    // an index means the same key in both.
    if (!cArrayInsertAt(m_values, at, value))
    {
        cArrayRemoveAt(m_times, at);
        return -1;
    }
    *created = true;
    return at;
}

template <class Value>
void gcUIAnimationTrackKeysT<Value>::RemoveKey(int i)
{
    // Removing a key leaves m_length as it was, as adding one does; Reset brings it up to date.
    if (i < 0 || i >= m_values.GetSize())
        return;
    cArrayRemoveAt(m_times, i);
    cArrayRemoveAt(m_values, i);
}

template <class Value>
void gcUIAnimationTrackKeysT<Value>::Reset(cMemPool*, bool)
{
    m_length = KeyedLength(m_times);
}

template <class Value>
template <class ReadValue>
bool gcUIAnimationTrackKeysT<Value>::ReadKeys(cReadBlock& block, unsigned valueSize, ReadValue readValue)
{
    // The old keys go first, so a read refused at the count leaves the track empty.
    m_times.RemoveAll();
    m_values.RemoveAll();
    uint32_t keys = 0;
    if (!block.Read(keys) || !block.CanHold(keys, 4))
        return false;
    m_times.SetSize(static_cast<int>(keys));
    if (m_times.GetSize() != static_cast<int>(keys))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < keys && ok; ++i)
    {
        int ticks = 0;
        ok = block.Read(ticks);
        m_times[static_cast<int>(i)] = ticks;
    }
    ok = ok && KeyTimesAscend(m_times);
    uint32_t entries = 0;
    // There has to be a value for each time, or the track is refused: the other methods use one
    // index for both arrays.
    ok = ok && block.Read(entries) && entries == keys && block.CanHold(entries, valueSize);
    if (ok)
    {
        m_values.SetSize(static_cast<int>(entries));
        ok = m_values.GetSize() == static_cast<int>(entries);
    }
    for (uint32_t i = 0; i < entries && ok; ++i)
        ok = readValue(m_values[static_cast<int>(i)]);
    if (!ok)
    {
        m_times.RemoveAll();
        m_values.RemoveAll();
    }
    return ok;
}

template <class Value>
void gcUIAnimationTrackKeysT<Value>::CopyKeys(const gcUIAnimationTrackKeysT& source)
{
    // This also copies m_length, so the copy needs no Reset of its own.
    gcUIAnimationTrack::AssignCopy(&source);
    m_times = source.m_times;
    m_values = source.m_values;
}

// The template's member functions are defined in this file, so a track kind with another value
// type needs its own line here for other files to link against them.
template class gcUIAnimationTrackKeysT<cHandle>;
template class gcUIAnimationTrackKeysT<gcStringTableEntry>;

// Float tracks.

bool gcUIAnimationTrackFloat::Read(cFile& file, cMemPool* pool)
{
    // The track stands whatever else its graph's block holds, but not with
    // key times that go back or are no number: it is then refused and keeps
    // no keys.
    return ReadTrack(file, [&](cReadBlock&) {
        m_graph.Read(file, pool);
        if (KeyTimesAscend(m_graph.m_xValues))
            return true;
        m_graph.m_xValues.RemoveAll();
        m_graph.m_curveTypes.RemoveAll();
        m_graph.m_loopRegions.RemoveAll();
        m_graph.m_values.RemoveAll();
        return false;
    });
}

void gcUIAnimationTrackFloat::Reset(cMemPool*, bool)
{
    // The last key's time, in whole ticks, saturating, plus a step: a key
    // beyond the tick range gives a track of the longest or shortest length.
    // A key that is not a number has no time: the track has no length and
    // holds its first key.
    const float last = m_graph.GetMaxXLooped();
    if (std::isnan(last))
    {
        m_length = 0;
        return;
    }
    const int keyed = cFloatToInt(last);
    const int step = eConfigBase::GetUpdateTime();
    // Compared before adding, because keyed + step could overflow: with a step of 16, a key above
    // 2147483631 gives 2147483647.
    m_length = keyed > std::numeric_limits<int>::max() - step ? std::numeric_limits<int>::max() : keyed + step;
}

void gcUIAnimationTrackFloat::AssignCopy(const cBase* source)
{
    if (!source || source == this || source->GetType() != GetType())
        return;
    gcUIAnimationTrack::AssignCopy(source);
    m_graph.AssignCopy(&static_cast<const gcUIAnimationTrackFloat*>(source)->m_graph);
}

void gcUIAnimationTrackFloat::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    gcUIAnimationTrack::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_graph, mark, this, callback, user, pass);
}

int gcUIAnimationTrackFloat::FindKey(cTimeValue time) const
{
    int lo = 0;
    int hi = m_graph.GetNumKeys() - 1;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        // Key positions are floats; they are turned into ticks the way Reset does it, so both
        // agree on the tick a key falls on.
        const int x = cFloatToInt(m_graph.m_xValues[mid]);
        if (x == time)
            return mid;
        if (x < time)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int gcUIAnimationTrackFloat::FindOrCreateKey(cTimeValue time, bool* created)
{
    *created = false;
    // Above 16777216 not every tick has a float of its own, so the search and the comparison both
    // use the converted x.
    const float x = static_cast<float>(static_cast<int>(time));
    const int found = m_graph.FindPoint(x, false, false);
    if (found >= 0 && m_graph.m_xValues[found] == x)
        return found;
    const int at = m_graph.AddPoint(x);
    if (at < 0)
        return -1;
    cArray<float>& values = m_graph.GetValues();
    // The key before the new one lends its value (the one after for a new
    // first key); a track's very first key takes its key type's start value.
    const int count = values.GetSize();
    float value = GetFirstKeyValue(m_keyType);
    if (count > 0)
    {
        // The values do not hold the new key yet, so index 0 is still the old first key. For at =
        // 2 and values 1 and 4 the neighbour is index 1 and the new key gets 4; the second clamp
        // serves graphs with fewer values than points.
        int neighbour = at > 0 ? at - 1 : 0;
        neighbour = neighbour < count ? neighbour : count - 1;
        value = values[neighbour];
    }
    const int slot = at < count ? at : count;
    if (!cArrayInsertAt(values, slot, value))
    {
        // Without a value of its own the point would shift the later points against their values,
        // so it is taken out again.
        m_graph.RemovePoint(at);
        return -1;
    }
    *created = true;
    return at;
}

void gcUIAnimationTrackFloat::RemoveKey(int i)
{
    if (i < 0 || i >= m_graph.GetNumKeys())
        return;
    m_graph.RemovePoint(i);
    cArrayRemoveAt(m_graph.GetValues(), i);
}

void gcUIAnimationTrackFloat::Apply(cTimeValue time, cTimeValue, bool loop, float weight,
                                    gcUIWidgetInstance* widget) const
{
    const cArray<float>& values = m_graph.m_values;
    if (m_graph.GetNumKeys() == 0 || values.GetSize() == 0)
        return;
    // Read back from the widget, this already holds what earlier states wrote in the same update;
    // that is what lets a later animation blend over them.
    const float current = GetFloat(m_keyType, widget);
    float x = static_cast<float>(static_cast<int>(LocalTime(time, loop)));
    float x0 = 0.0f;
    float x1 = 0.0f;
    int i0 = 0;
    int i1 = 0;
    if (!m_graph.FindLerpPoints(x, &x0, &x1, &i0, &i1))
        return;
    // A graph with fewer values than points holds its last value.
    const int last = values.GetSize() - 1;
    i0 = i0 < last ? i0 : last;
    i1 = i1 < last ? i1 : last;
    float target = values[i0];
    if (i0 != i1)
    {
        // The curve type of key i0 shapes the way to key i1. With f = 0.25 the values 10 and 20
        // give 10 + 0.25 * 10 = 12.5.
        const float f = eGraph::Evaluate(x, x0, x1, m_graph.GetCurveType(i0));
        target = values[i0] + f * (values[i1] - values[i0]);
    }
    // A damaged key (an infinite value) or keys so far apart that the blend
    // overflows give no number to write: the attribute keeps what it holds.
    const float value = current + weight * (target - current);
    // An unchanged value is not written. The finite test is needed besides, because NaN compares
    // unequal to everything.
    if (value != current && std::isfinite(value))
        SetFloat(m_keyType, widget, value);
}

// Handle tracks.

bool gcUIAnimationTrackHandle::Read(cFile& file, cMemPool* pool)
{
    return ReadTrack(file, [&](cReadBlock& block) {
        return ReadKeys(block, kStoredHandleSize, [&](cHandle& handle) {
            handle.Empty();
            return handle.Read(block, pool);
        });
    });
}

void gcUIAnimationTrackHandle::AssignCopy(const cBase* source)
{
    if (!source || source == this || source->GetType() != GetType())
        return;
    CopyKeys(*static_cast<const gcUIAnimationTrackHandle*>(source));
}

void gcUIAnimationTrackHandle::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    gcUIAnimationTrack::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_values.GetSize(); ++i)
        if (cObject* object = m_values[i].Get())
            cObject::VisitReference(object, mark, this, callback, user, pass);
}

void gcUIAnimationTrackHandle::Apply(cTimeValue time, cTimeValue, bool loop, float,
                                     gcUIWidgetInstance* widget) const
{
    // The weight goes unused because handles cannot be mixed: the new animation's object is set
    // from its first update on, even during a blend-in.
    if (m_values.GetSize() == 0 || !widget)
        return;
    const cTimeValue local = LocalTime(time, loop);
    const int key = FindKeyAtOrBefore(local);
    const cHandle& handle = m_values[key];
    switch (m_keyType)
    {
    case kFontStyle:
        if (widget->IsA(gcUITextBoxInstance::Type()))
            static_cast<gcUITextBoxInstance*>(widget)->SetFontStyle(Resolve<eFontStyle>(handle));
        break;
    case kSprite:
        widget->SetSprite(Resolve<eSprite>(handle));
        break;
    case kSound:
        ApplySound(key, local, widget);
        break;
    default:
        break;
    }
}

void gcUIAnimationTrackHandle::ApplySound(int key, cTimeValue localTime, gcUIWidgetInstance* widget) const
{
    // This runs again at later updates while the key holds, so the widget remembers the key index
    // and the sound to tell whether a start is due.
    const eSoundEffect* effect = Resolve<eSoundEffect>(m_values[key]);
    const uint8_t index = static_cast<uint8_t>(key);
    // The handle names its slot until the slot is reused; the sound is still
    // playing only while that slot plays.
    eSound* playing = widget->GetAnimationSound().Get();
    if (playing && !playing->IsPlaying())
        playing = nullptr;
    // With the same key there is nothing to do while its sound plays or if it has no effect; a
    // sound that has ended is started again. A change of key stops the old sound, also when the
    // new key has no effect.
    if (widget->GetSoundKey() == index && (!effect || playing))
        return;
    widget->SetSoundKey(index);
    if (playing)
    {
        playing->Stop(false);
        widget->SetAnimationSound(eSound2DHandle());
    }
    // The sound starts where it would be by now: for a key at 100 and local time 130 that is 30.
    cTimeValue start = localTime;
    start -= m_times[key];
    widget->SetAnimationSound(eSound::Play2D(effect, start, nullptr, nullptr, 0, -1, -1));
}

// String tracks.

bool gcUIAnimationTrackStringHandle::Read(cFile& file, cMemPool* pool)
{
    return ReadTrack(file, [&](cReadBlock& block) {
        return ReadKeys(block, kStoredEntrySize, [&](gcStringTableEntry& entry) {
            entry.Empty();
            uint32_t sub = 0;
            if (!entry.GetOwnerHandle().Read(block, pool) || !block.Read(sub))
                return false;
            entry.SetSubHandle(sub);
            return true;
        });
    });
}

void gcUIAnimationTrackStringHandle::AssignCopy(const cBase* source)
{
    if (!source || source == this || source->GetType() != GetType())
        return;
    CopyKeys(*static_cast<const gcUIAnimationTrackStringHandle*>(source));
}

void gcUIAnimationTrackStringHandle::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                     unsigned pass)
{
    gcUIAnimationTrack::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_values.GetSize(); ++i)
        if (gcStringTable* table = m_values[i].Get())
            cObject::VisitReference(table, mark, this, callback, user, pass);
}

void gcUIAnimationTrackStringHandle::Apply(cTimeValue time, cTimeValue, bool loop, float,
                                           gcUIWidgetInstance* widget) const
{
    if (m_values.GetSize() == 0 || m_keyType != kText || !widget || !widget->IsA(gcUITextBoxInstance::Type()))
        return;
    int i0 = 0;
    int i1 = 0;
    // The fraction is dropped because text cannot be mixed: the text of key i0 is set whole, also
    // during a blend-in.
    FindLerpKeys(m_times, LocalTime(time, loop), m_length, loop, &i0, &i1);
    static_cast<gcUITextBoxInstance*>(widget)->SetText(m_values[i0], 0, -1);
}
