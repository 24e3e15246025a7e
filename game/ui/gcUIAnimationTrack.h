#pragma once
// The tracks of a UI animation node. A track drives one attribute of its
// widget, named by its key type, through keys on a time line (ticks). Float
// attributes use a data graph (one point per key, the curve type of a point
// shaping the way to the next); font styles, sprites and sounds use handle
// keys; the text uses string-table entries.
//
// Stored tracks are refused when their key counts disagree or their times
// go back, so playback only ever sees as many entries as key times, in
// ascending order.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/graph/eDataGraph.h"
#include "game/ref/gcString.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

class gcUIWidgetInstance;
class cType;

class gcUIAnimationTrack : public cBase
{
    C_REFLECTED_CLASS(gcUIAnimationTrack, cBase)
public:
    enum gcKeyType : uint32_t
    {
        kPositionX = 0,
        kPositionY = 1,
        kPositionZ = 2,
        kRotationH = 3,
        kRotationP = 4,
        kRotationR = 5,
        kScaleX = 6,
        kScaleY = 7,
        kScaleZ = 8,
        kOffsetX = 9,
        kOffsetY = 10,
        kOffsetZ = 11,
        kWidth = 12,
        kHeight = 13,
        kOpacity = 14,
        kDrawOrder = 15,
        kText = 16,
        kFontStyle = 17,
        kSprite = 18,
        kVisible = 19,
        kDrawOffsetX = 20,
        kDrawOffsetY = 21,
        kDrawOffsetZ = 22,
        kDrawRotationH = 23,
        kDrawRotationP = 24,
        kDrawRotationR = 25,
        kDrawScaleX = 26,
        kDrawScaleY = 27,
        kDrawScaleZ = 28,
        kSound = 29,
        kNumKeyTypes = 30,
    };

    explicit gcUIAnimationTrack(cBase* owner = nullptr) : cBase(owner) {}

    // "??? Track" for every track.
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;

    virtual int FindKey(cTimeValue time) const = 0;
    // The key at time, made when there is none (*created tells which); -1
    // when it cannot be made.
    virtual int FindOrCreateKey(cTimeValue time, bool* created) = 0;
    virtual int GetNumKeys() const = 0;
    // Removes key i; nothing for an index outside the keys.
    virtual void RemoveKey(int i) = 0;
    // Applies the track at the animation's time to the widget with a blend
    // weight; length is the animation's (unused by the tracks).
    virtual void Apply(cTimeValue time, cTimeValue length, bool loop, float weight,
                       gcUIWidgetInstance* widget) const = 0;
    virtual eDataGraph* GetGraph() { return nullptr; }

    gcKeyType GetKeyType() const { return m_keyType; }
    void SetKeyType(gcKeyType type) { m_keyType = type; }
    cTimeValue GetLength() const { return m_length; }

    // The track class of a key type; null for 30 and above.
    static const cType* GetTrackType(gcKeyType type);
    // The attribute as a float; 0 for key types without a float form.
    static float GetFloat(gcKeyType type, gcUIWidgetInstance* widget);
    // Sets the attribute through its setter; true when it changed.
    static bool SetFloat(gcKeyType type, gcUIWidgetInstance* widget, float value);
    // The value of the first key of a float track.
    static float GetFirstKeyValue(gcKeyType type);

    // The keys around time (a loop wraps from the last key to the first over
    // the length) and the fraction between them; times holds at least one
    // key. 0 where the two keys coincide or the span is empty.
    float FindLerpKeys(const cArray<cTimeValue>& times, cTimeValue time, cTimeValue length, bool loop, int* i0,
                       int* i1) const;

protected:
    // Reads a track block: the key-type block, then what readKeys reads
    // from the track's block. False, with the block skipped, when either
    // block is refused or readKeys fails.
    template <class ReadKeys>
    bool ReadTrack(cFile& file, ReadKeys readKeys);
    // The track's own time for the animation's time: wrapped into the
    // length when looping (the first key for a length of 0 or less), else
    // held at the length.
    cTimeValue LocalTime(cTimeValue time, bool loop) const;
    // The length of a track whose last key is at lastKey (0 without keys).
    static cTimeValue KeyedLength(const cArray<cTimeValue>& times);
    // Playback and the key searches expect ascending key times: true when
    // each time is at or after the one before it. A stored track whose
    // times go back is refused, as is a float track with a time that is no
    // number (it has no place on the time line).
    template <class Time>
    static bool KeyTimesAscend(const cArray<Time>& times)
    {
        for (int i = 0; i < times.GetSize(); ++i)
        {
            if constexpr (std::is_floating_point_v<Time>)
                if (std::isnan(times[i]))
                    return false;
            if (i > 0 && times[i] < times[i - 1])
                return false;
        }
        return true;
    }

    gcKeyType m_keyType = kPositionX;
    cTimeValue m_length = 0;
};

// Handle and string tracks: key times and one value per key.
template <class Value>
class gcUIAnimationTrackKeysT : public gcUIAnimationTrack
{
public:
    explicit gcUIAnimationTrackKeysT(cBase* owner = nullptr) : gcUIAnimationTrack(owner) {}

    int FindKey(cTimeValue time) const override;
    int FindOrCreateKey(cTimeValue time, bool* created) override;
    int GetNumKeys() const override { return m_values.GetSize(); }
    void RemoveKey(int i) override;
    void Reset(cMemPool* pool, bool flag) override;

    const cArray<cTimeValue>& GetTimes() const { return m_times; }
    const cArray<Value>& GetValues() const { return m_values; }
    Value& GetValue(int i) { return m_values[i]; }

protected:
    // The key at or before time (key 0 before the first).
    int FindKeyAtOrBefore(cTimeValue time) const;
    // Reads the counts, times and values (valueSize bytes at least each);
    // false, with no keys kept, for counts that disagree or do not fit, or
    // times that go back.
    template <class ReadValue>
    bool ReadKeys(cReadBlock& block, unsigned valueSize, ReadValue readValue);
    void CopyKeys(const gcUIAnimationTrackKeysT& source);

    cArray<cTimeValue> m_times;
    cArray<Value> m_values;
};

class gcUIAnimationTrackFloat : public gcUIAnimationTrack
{
    C_REFLECTED_CLASS(gcUIAnimationTrackFloat, gcUIAnimationTrack)
public:
    explicit gcUIAnimationTrackFloat(cBase* owner = nullptr) : gcUIAnimationTrack(owner), m_graph(this) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    int FindKey(cTimeValue time) const override;
    int FindOrCreateKey(cTimeValue time, bool* created) override;
    int GetNumKeys() const override { return m_graph.GetNumKeys(); }
    void RemoveKey(int i) override;
    void Apply(cTimeValue time, cTimeValue length, bool loop, float weight,
               gcUIWidgetInstance* widget) const override;
    eDataGraph* GetGraph() override { return &m_graph; }

private:
    eDataGraph m_graph;
};

class gcUIAnimationTrackHandle : public gcUIAnimationTrackKeysT<cHandle>
{
    C_REFLECTED_CLASS(gcUIAnimationTrackHandle, gcUIAnimationTrack)
public:
    explicit gcUIAnimationTrackHandle(cBase* owner = nullptr) : gcUIAnimationTrackKeysT(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void Apply(cTimeValue time, cTimeValue length, bool loop, float weight,
               gcUIWidgetInstance* widget) const override;

private:
    void ApplySound(int key, cTimeValue localTime, gcUIWidgetInstance* widget) const;
};

class gcUIAnimationTrackStringHandle : public gcUIAnimationTrackKeysT<gcStringTableEntry>
{
    C_REFLECTED_CLASS(gcUIAnimationTrackStringHandle, gcUIAnimationTrack)
public:
    explicit gcUIAnimationTrackStringHandle(cBase* owner = nullptr) : gcUIAnimationTrackKeysT(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void Apply(cTimeValue time, cTimeValue length, bool loop, float weight,
               gcUIWidgetInstance* widget) const override;
};
