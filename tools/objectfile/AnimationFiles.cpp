/*
 * Turns clips, animations, blend node configs and transition tables into object file bytes. The
 * File functions pass the matching Block function to ObjectFile; a block opens with its version
 * and the object's name, then writes its fields and its arrays, with one Object function call per
 * array element. The order of the writes and the version tests are the format, so neither can
 * change alone. A clip is filled by AddTrack, may then have its keys merged by ShareKeys, and
 * keeps float keys until ClipBlock quantises them.
 */
#include "tools/objectfile/AnimationFiles.h"

#include <array>
#include <cmath>
#include <map>

namespace AnimationFiles
{
namespace
{
// Rounds to the nearest integer and clamps to the int16 range, because casting an out-of-range
// float is undefined. Under the default rounding mode ties go to the even neighbour, so 2.5 gives
// 2 and 3.5 gives 4.
int16_t Quantise(float value)
{
    const float r = std::nearbyint(value);
    // The negated test also catches NaN, which fails every comparison and so becomes -32768.
    if (!(r >= -32768.0f))
        return -32768;
    if (r > 32767.0f)
        return 32767;
    return static_cast<int16_t>(r);
}

using QuatWords = std::array<int16_t, 4>;
using Vec3Words = std::array<int16_t, 3>;

QuatWords Words(const Quat& q)
{
    return {QuantiseRotation(q.x), QuantiseRotation(q.y), QuantiseRotation(q.z), QuantiseRotation(q.w)};
}

Vec3Words Words(const Vec3& v, float scale)
{
    return {QuantiseVec3(v.x, scale), QuantiseVec3(v.y, scale), QuantiseVec3(v.z, scale)};
}

// Keeps the distinct keys of a channel (compared as stored) and names every
// former key (or, when the channel has indices already, every key they name)
// by its index among them.
template <class Key, class ToWords>
void Share(std::vector<Key>& keys, std::vector<uint16_t>& indices, ToWords toWords)
{
    // For keys A, B, A this ends with distinct = A, B and renamed = 0, 1, 0. The first key of each
    // group of equals is the one kept.
    std::vector<Key> distinct;
    std::vector<uint16_t> renamed;
    // Keyed on the quantised words, so two floats that would be stored alike count as one key.
    std::map<decltype(toWords(keys[0])), uint16_t> seen;
    for (const Key& key : keys)
    {
        const auto words = toWords(key);
        auto found = seen.find(words);
        if (found == seen.end())
        {
            found = seen.emplace(words, static_cast<uint16_t>(distinct.size())).first;
            distinct.push_back(key);
        }
        renamed.push_back(found->second);
    }
    // A channel without indices takes renamed as it is, one entry per former key. Existing indices
    // are mapped through it: with renamed = 0, 1, 0, the indices 2, 1 become 0, 1. An index past
    // the former keys is left unchanged.
    if (indices.empty())
        indices = renamed;
    else
        for (uint16_t& index : indices)
            index = index < renamed.size() ? renamed[index] : index;
    keys = distinct;
}

void Indices(ObjectFileWriter& w, const std::vector<uint16_t>& indices)
{
    w.U32(static_cast<uint32_t>(indices.size()));
    for (uint16_t i : indices)
        w.U16(i);
}

// A stored count of zero or more is written as given, even if it differs from the number of keys;
// a negative one means the actual size is used.
uint32_t Count(int64_t stored, size_t actual)
{
    return static_cast<uint32_t>(stored >= 0 ? stored : static_cast<int64_t>(actual));
}

template <class T, class Write>
void Array(ObjectFileWriter& w, const std::vector<T>& elements, Write write)
{
    w.U32(static_cast<uint32_t>(elements.size()));
    for (const T& element : elements)
        write(w, element);
}
} // namespace

// Scales by 2^14, so 1.0 is stored as 16384 and -0.5 as -8192; components from about 2.0 upwards
// clamp.
int16_t QuantiseRotation(float component)
{
    return Quantise(component * 16384.0f);
}

// Stores the value in units of scale: 3.0 at a scale of 0.25 becomes 12. The same scale has to be
// written with the keys for them to be read back.
int16_t QuantiseVec3(float value, float scale)
{
    return Quantise(value / scale);
}

// Appends one track's flags and keys, so the keys of each channel lie in track order. A constant
// channel adds just its first key, and at(0) throws when there is none; other channels add all the
// keys passed in. An absent track still takes a flags entry but adds no keys.
void AddTrack(Clip& clip, uint8_t flags, const std::vector<Quat>& rotations, const std::vector<Vec3>& positions,
              const std::vector<Vec3>& scales)
{
    clip.trackFlags.push_back(flags);
    if (flags & kTrackAbsent)
        return;
    const auto append = [](auto& to, const auto& from, bool constant) {
        if (constant)
            to.push_back(from.at(0));
        else
            to.insert(to.end(), from.begin(), from.end());
    };
    append(clip.rotationKeys, rotations, (flags & kRotationConstant) != 0);
    append(clip.positionKeys, positions, (flags & kPositionConstant) != 0);
    if (!(flags & kNoScale))
        append(clip.scaleKeys, scales, (flags & kScaleConstant) != 0);
}

void ShareKeys(Clip& clip, bool rotations, bool positions, bool scales)
{
    if (rotations && !clip.rotationKeys.empty())
        Share(clip.rotationKeys, clip.rotationIndices, [](const Quat& q) { return Words(q); });
    if (positions && !clip.positionKeys.empty())
        Share(clip.positionKeys, clip.positionIndices,
              [&clip](const Vec3& v) { return Words(v, clip.positionKeyScale); });
    if (scales && !clip.scaleKeys.empty())
        Share(clip.scaleKeys, clip.scaleIndices, [&clip](const Vec3& v) { return Words(v, clip.scaleKeyScale); });
}

void ClipBlock(ObjectFileWriter& w, const Clip& clip)
{
    w.BeginBlock(clip.version);
    w.ObjectPart(clip.name);
    // A negative storedNumTracks means the count comes from trackFlags; an override changes this
    // field but not the number of flag bytes written below.
    const int32_t tracks =
        clip.storedNumTracks >= 0 ? clip.storedNumTracks : static_cast<int32_t>(clip.trackFlags.size());
    w.S32(clip.framePeriod).S32(clip.duration).S16(clip.numFrames).S16(static_cast<int16_t>(tracks));
    w.Bool(clip.loops).Bool(clip.keepsPartner).Bool(clip.thirdFlag);
    if (clip.version == 3)
        w.U8(clip.version3Byte);
    // The three key counts stand together ahead of the scales and flags, so the key arrays further
    // down carry no counts of their own.
    w.U32(Count(clip.storedRotationCount, clip.rotationKeys.size()));
    w.U32(Count(clip.storedPositionCount, clip.positionKeys.size()));
    w.U32(Count(clip.storedScaleCount, clip.scaleKeys.size()));
    w.F32(clip.positionKeyScale).F32(clip.scaleKeyScale);
    w.Bytes(clip.trackFlags.data(), clip.trackFlags.size());
    for (const Quat& q : clip.rotationKeys)
        for (int16_t word : Words(q))
            w.S16(word);
    for (const Vec3& v : clip.positionKeys)
        for (int16_t word : Words(v, clip.positionKeyScale))
            w.S16(word);
    for (const Vec3& v : clip.scaleKeys)
        for (int16_t word : Words(v, clip.scaleKeyScale))
            w.S16(word);
    // Unlike the keys, each index list has its own count, so a channel without indices still
    // writes a zero.
    Indices(w, clip.rotationIndices);
    Indices(w, clip.positionIndices);
    Indices(w, clip.scaleIndices);
    if (clip.version == 3)
        w.Bytes(clip.version3Tail.data(), clip.version3Tail.size());
    w.EndBlock();
}

std::vector<uint8_t> ClipFile(uint32_t guidHigh, uint32_t guidLow, const Clip& clip)
{
    return ObjectFile(guidHigh, guidLow, kClipTypeId, [&clip](ObjectFileWriter& w) { ClipBlock(w, clip); });
}

// Type id 0 stands for no reference and is written with -1 as the first value and load off,
// whatever the other members hold.
void ReferenceField(ObjectFileWriter& w, const Reference& ref)
{
    if (ref.typeId == 0)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    else
        w.StoredHandle(0, ref.typeId, ref.high, ref.low, 0, "", ref.load);
}

// A null element is the type id 0xFFFFFFFF alone, with no block after it. It still counts in the
// array size that Array writes, so it keeps its place.
void ClipConfigObject(ObjectFileWriter& w, const ClipConfig& config)
{
    if (config.null)
    {
        w.TypeId(0xFFFFFFFF);
        return;
    }
    w.TypeId(kClipConfigTypeId);
    w.BeginBlock(config.version);
    ReferenceField(w, config.clip);
    w.S32(config.startOffset).S32(config.blendInTime).S32(config.blendOutTime).F32(config.timeScale);
    w.EndBlock();
}

void BlendNodeObject(ObjectFileWriter& w, const BlendNode& node)
{
    if (node.null)
    {
        w.TypeId(0xFFFFFFFF);
        return;
    }
    w.TypeId(kBlendNodeTypeId);
    w.BeginBlock(node.version);
    // Versions up to 3 have a reference and a word here that no member of the node supplies, so
    // fixed values fill them; the same goes for the words after the inputs in versions 1 and 2.
    if (node.version <= 3)
    {
        ReferenceField(w, {});
        w.U32(0xD0D0D0D0);
    }
    w.U8(node.flags);
    // Version 1 packs each input into one byte, with the index above the low bit and the blend
    // node mark in it: index 5 on a blend node gives 11. The count is a single byte too, and
    // positions are not written. Later versions use a 32-bit count and separate fields.
    if (node.version == 1)
    {
        w.U8(static_cast<uint8_t>(node.inputs.size()));
        for (const BlendInput& input : node.inputs)
            w.U8(static_cast<uint8_t>((input.index << 1) | (input.isBlendNode ? 1 : 0)));
    }
    else
    {
        w.U32(static_cast<uint32_t>(node.inputs.size()));
        for (const BlendInput& input : node.inputs)
            w.Bool(input.isBlendNode).U8(input.index).F32(input.position);
    }
    if (node.version <= 2)
        w.U32(0xD1D1D1D1);
    if (node.version == 2)
        w.U32(0xD2D2D2D2).U32(0xD3D3D3D3);
    if (node.version >= 4)
    {
        ReferenceField(w, node.blendParameter);
        w.U32(node.blendParameterEntry);
    }
    w.EndBlock();
}

// Writes the part common to all event types, then lets event.fields add its own data inside the
// still open block. Without a fields function the block ends after the time.
void EventObject(ObjectFileWriter& w, const Event& event)
{
    if (event.null)
    {
        w.TypeId(0xFFFFFFFF);
        return;
    }
    w.TypeId(event.typeId);
    w.BeginBlock(event.version);
    w.BeginBlock(event.eventVersion).S32(event.time).EndBlock();
    if (event.fields)
        event.fields(w);
    w.EndBlock();
}

void IkIntervalObject(ObjectFileWriter& w, const IkInterval& interval)
{
    if (interval.null)
    {
        w.TypeId(0xFFFFFFFF);
        return;
    }
    w.TypeId(kIkIntervalTypeId);
    w.BeginBlock(interval.version);
    ReferenceField(w, interval.ikId);
    w.U32(interval.ikEntry);
    // The interval's bounds take the same place in every version, but as integer times up to
    // version 3 and as float phases from version 4; the pair not used is ignored.
    if (interval.version <= 3)
        w.S32(interval.startTime).S32(interval.endTime);
    else
        w.F32(interval.startPhase).F32(interval.endPhase);
    if (interval.version >= 2)
        w.F32(interval.retargetTime);
    if (interval.version >= 3)
        w.Bool(interval.updateDuringBlend);
    w.EndBlock();
}

// The layout grows with the version: a version 5 block, for example, has the transition fields but
// no IK interval array.
void AnimationBlock(ObjectFileWriter& w, const Animation& a)
{
    w.BeginBlock(a.version);
    w.ObjectPart(a.name);
    // Version 2 holds just the name and one clip reference, so everything else in the animation is
    // ignored.
    if (a.version == 2)
    {
        ReferenceField(w, a.clip);
        w.EndBlock();
        return;
    }
    Array(w, a.clipConfigs, ClipConfigObject);
    Array(w, a.blendNodes, BlendNodeObject);
    w.U8(a.flags).S16(a.rootBlendNode);
    Array(w, a.timedEvents, EventObject);
    Array(w, a.startEvents, EventObject);
    Array(w, a.updateEvents, EventObject);
    Array(w, a.endEvents, EventObject);
    Array(w, a.doneEvents, EventObject);
    if (a.version >= 4)
    {
        ReferenceField(w, a.transitionTable);
        w.U32(a.transitionCategory);
    }
    if (a.version >= 7)
        Array(w, a.ikIntervals, IkIntervalObject);
    w.EndBlock();
}

std::vector<uint8_t> AnimationFile(uint32_t guidHigh, uint32_t guidLow, const Animation& animation)
{
    return ObjectFile(guidHigh, guidLow, kAnimationTypeId,
                      [&animation](ObjectFileWriter& w) { AnimationBlock(w, animation); });
}

namespace
{
// A polymorphic element's type id, or the id of no object.
bool ElementHead(ObjectFileWriter& w, bool null, uint32_t typeId)
{
    // The result tells the caller whether a block has to follow; on false it must return without
    // writing more.
    w.TypeId(null ? 0xFFFFFFFF : typeId);
    return !null;
}

// The part a named element's block starts with: the name's own block.
void NamedPart(ObjectFileWriter& w, const std::string& name)
{
    w.BeginBlock(1).Name(name, 0).EndBlock();
}
} // namespace

void BlendNodeEntryObject(ObjectFileWriter& w, const BlendNodeEntry& entry)
{
    if (!ElementHead(w, entry.null, kBlendNodeEntryTypeId))
        return;
    w.BeginBlock(entry.version);
    NamedPart(w, entry.name);
    w.U32(entry.subHandle).U8(entry.flags).F32(entry.defaultWeight).F32(entry.minWeight).F32(entry.maxWeight);
    w.EndBlock();
}

void BlendNodeConfigBlock(ObjectFileWriter& w, const BlendNodeConfig& config)
{
    w.BeginBlock(config.version);
    w.ObjectPart(config.name);
    Array(w, config.entries, BlendNodeEntryObject);
    w.U8(config.flags);
    w.EndBlock();
}

std::vector<uint8_t> BlendNodeConfigFile(uint32_t guidHigh, uint32_t guidLow, const BlendNodeConfig& config)
{
    return ObjectFile(guidHigh, guidLow, kBlendNodeConfigTypeId,
                      [&config](ObjectFileWriter& w) { BlendNodeConfigBlock(w, config); });
}

void TransitionObject(ObjectFileWriter& w, const Transition& t)
{
    if (!ElementHead(w, t.null, kTransitionTypeId))
        return;
    w.BeginBlock(t.version);
    w.U8(t.flags).S32(t.blendTime).F32(t.startPhase);
    ReferenceField(w, t.fromTable);
    w.U32(t.fromCategory);
    w.EndBlock();
}

void TransitionCategoryObject(ObjectFileWriter& w, const TransitionCategory& category)
{
    if (!ElementHead(w, category.null, kTransitionCategoryTypeId))
        return;
    w.BeginBlock(category.version);
    NamedPart(w, category.name);
    w.S32(category.doneLeadTime);
    Array(w, category.transitions, TransitionObject);
    w.U32(category.subHandle);
    w.EndBlock();
}

void TransitionTableBlock(ObjectFileWriter& w, const TransitionTable& table)
{
    w.BeginBlock(table.version);
    w.ObjectPart(table.name);
    Array(w, table.categories, TransitionCategoryObject);
    w.EndBlock();
}

std::vector<uint8_t> TransitionTableFile(uint32_t guidHigh, uint32_t guidLow, const TransitionTable& table)
{
    return ObjectFile(guidHigh, guidLow, kTransitionTableTypeId,
                      [&table](ObjectFileWriter& w) { TransitionTableBlock(w, table); });
}
// Builds a test-like clip with simple, predictable motion: track 0 moves along y by rootStep per
// frame, and every other track i rests at x = value * i. With value 2, tracks 1 and 2 sit at 2 and
// 4. Track 0 is added even when tracks is below 1.
Clip PlaybackClip(int tracks, float value, bool loops, float rootStep, int frames, int32_t framePeriod)
{
    Clip clip;
    clip.name = "playback";
    clip.framePeriod = framePeriod;
    // Frames mark the ends of the periods, so 5 frames at a period of 33 last 132.
    clip.duration = (frames - 1) * framePeriod;
    clip.numFrames = static_cast<int16_t>(frames);
    clip.loops = loops;
    std::vector<Vec3> root;
    for (int f = 0; f < frames; ++f)
        root.push_back({0.0f, rootStep * static_cast<float>(f), 0.0f});
    // The inner braces make one default rotation, which the constant channel needs; the scales can
    // be empty because kNoScale skips them.
    AddTrack(clip, kRotationConstant | kNoScale, {{}}, root, {});
    for (int i = 1; i < tracks; ++i)
        AddTrack(clip, kRotationConstant | kPositionConstant | kNoScale, {{}}, {{value * static_cast<float>(i), 0, 0}},
                 {});
    return clip;
}

// Gives every event its own tag, so a tag tells which array the event came from. With tagBase 100,
// start, update, end and done get 100 to 103, and the timed events get 110, 111 and so on, in the
// order of timedTimes.
Animation PlaybackAnimation(const Reference& clip, int32_t tagBase, const std::vector<int32_t>& timedTimes,
                            const std::function<Event(int32_t time, int32_t tag)>& makeEvent)
{
    Animation a;
    a.name = "playback";
    ClipConfig config;
    config.clip = clip;
    a.clipConfigs = {config};
    a.startEvents = {makeEvent(0, tagBase)};
    a.updateEvents = {makeEvent(0, tagBase + 1)};
    a.endEvents = {makeEvent(0, tagBase + 2)};
    a.doneEvents = {makeEvent(0, tagBase + 3)};
    for (size_t i = 0; i < timedTimes.size(); ++i)
        a.timedEvents.push_back(makeEvent(timedTimes[i], tagBase + 10 + static_cast<int32_t>(i)));
    return a;
}

} // namespace AnimationFiles
