#pragma once
// Writers of animation clips, animations, blend-node configurations and
// transition tables, into an ObjectFileWriter or as stand-alone object files
// ("AnimationClips/<GUID>.anc", "Animations/<GUID>.ani",
// "AnimationBlendNodeConfigs/<GUID>.abn",
// "AnimationTransitionTables/<GUID>.att"), big-endian as the runtime reads
// them.
//
// A clip's keys are given as floats and quantised when written: rotation
// components x 16384, positions and scales divided by the clip's scale
// factor of the channel, each rounded to the nearest 16-bit integer (and
// held to its range). Tracks are added in storage order with AddTrack; the
// channels may then share their keys through index arrays (ShareKeys).
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AnimationFiles
{
constexpr uint32_t kClipTypeId = 0x2E;
constexpr uint32_t kAnimationTypeId = 0x196;
constexpr uint32_t kClipConfigTypeId = 0x2F8;
constexpr uint32_t kBlendNodeTypeId = 0x2F9;
constexpr uint32_t kIkIntervalTypeId = 0xF2565170;
constexpr uint32_t kTransitionTableTypeId = 0x2FB;
constexpr uint32_t kBlendNodeConfigTypeId = 0xDF9DCBA6;
constexpr uint32_t kBlendNodeEntryTypeId = 0x5F6E828F;
constexpr uint32_t kTransitionCategoryTypeId = 0x2FE;
constexpr uint32_t kTransitionTypeId = 0x301;
constexpr uint32_t kEnumerationTypeId = 0xAB;

// Track flag bits.
constexpr uint8_t kRotationConstant = 0x01;
constexpr uint8_t kPositionConstant = 0x02;
constexpr uint8_t kScaleConstant = 0x04;
constexpr uint8_t kNoScale = 0x08;
constexpr uint8_t kTrackAbsent = 0x10;
constexpr uint8_t kRotationNotApplied = 0x20;
constexpr uint8_t kPositionNotApplied = 0x40;
constexpr uint8_t kScaleNotApplied = 0x80;

struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

int16_t QuantiseRotation(float component);
int16_t QuantiseVec3(float value, float scale);

struct Clip
{
    uint32_t version = 4; // 3 or 4
    std::string name;
    int32_t framePeriod = 20;
    int32_t duration = 0;
    int16_t numFrames = 0;
    bool loops = true;
    bool keepsPartner = false;
    bool thirdFlag = false;
    uint8_t version3Byte = 0; // the byte version 3 stores after the flags
    float positionKeyScale = 1.0f / 1024.0f;
    float scaleKeyScale = 1.0f / 1024.0f;
    std::vector<uint8_t> trackFlags;
    std::vector<Quat> rotationKeys;
    std::vector<Vec3> positionKeys;
    std::vector<Vec3> scaleKeys;
    std::vector<uint16_t> rotationIndices;
    std::vector<uint16_t> positionIndices;
    std::vector<uint16_t> scaleIndices;
    // Version 3: bytes after the index arrays (the reader passes over them).
    std::vector<uint8_t> version3Tail;
    // Stored counts that differ from the data (damaged files); -1 stores
    // the real count.
    int32_t storedNumTracks = -1;
    int64_t storedRotationCount = -1;
    int64_t storedPositionCount = -1;
    int64_t storedScaleCount = -1;
};

// Appends a track with its flags: nothing more for an absent track;
// otherwise per channel the samples of every frame, or only the first when
// the channel is constant, and no scales with kNoScale.
void AddTrack(Clip& clip, uint8_t flags, const std::vector<Quat>& rotations, const std::vector<Vec3>& positions,
              const std::vector<Vec3>& scales);
// Stores each chosen channel as an index array over its distinct quantised
// keys (in order of first use).
void ShareKeys(Clip& clip, bool rotations, bool positions, bool scales);

// The clip's block, and a stand-alone file of it.
void ClipBlock(ObjectFileWriter& w, const Clip& clip);
std::vector<uint8_t> ClipFile(uint32_t guidHigh, uint32_t guidLow, const Clip& clip);

// A stored reference to an object of another file: none when typeId is 0.
// With load set, a reader that does not find the object loads it from its
// own file.
struct Reference
{
    uint32_t typeId = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    bool load = false;
};
void ReferenceField(ObjectFileWriter& w, const Reference& ref);
inline Reference ClipReference(uint32_t high, uint32_t low)
{
    return {kClipTypeId, high, low};
}

struct ClipConfig
{
    bool null = false; // stored as no object
    uint32_t version = 1;
    Reference clip;
    int32_t startOffset = 0;
    int32_t blendInTime = 0;
    int32_t blendOutTime = 0;
    float timeScale = 1.0f;
};

struct BlendInput
{
    bool isBlendNode = false;
    uint8_t index = 0;
    float position = 0.0f; // not stored by version 1
};

struct BlendNode
{
    bool null = false;
    uint32_t version = 4; // 1 to 4
    uint8_t flags = 0;
    std::vector<BlendInput> inputs;
    Reference blendParameter; // version 4
    uint32_t blendParameterEntry = 0;
};

// An event: its type id, then its own block (version) whose first content
// is the event block (eventVersion: the time), then what fields writes.
struct Event
{
    bool null = false;
    uint32_t typeId = 0;
    int32_t time = 0;
    uint32_t version = 1;
    uint32_t eventVersion = 1;
    std::function<void(ObjectFileWriter&)> fields;
};

struct IkInterval
{
    bool null = false;
    uint32_t version = 4; // 1 to 4
    Reference ikId;       // an enumeration
    uint32_t ikEntry = 0;
    int32_t startTime = 0; // versions up to 3
    int32_t endTime = 0;
    float startPhase = 0.0f; // version 4
    float endPhase = 0.0f;
    float retargetTime = -1.0f;    // from version 2
    bool updateDuringBlend = true; // from version 3
};

struct Animation
{
    uint32_t version = 8; // 2 to 8
    std::string name;
    Reference clip; // version 2: the one clip
    std::vector<ClipConfig> clipConfigs;
    std::vector<BlendNode> blendNodes;
    uint8_t flags = 0;
    int16_t rootBlendNode = 0;
    std::vector<Event> timedEvents;
    std::vector<Event> startEvents;
    std::vector<Event> updateEvents;
    std::vector<Event> endEvents;
    std::vector<Event> doneEvents;
    Reference transitionTable; // from version 4
    uint32_t transitionCategory = 0;
    std::vector<IkInterval> ikIntervals; // from version 7
};

void ClipConfigObject(ObjectFileWriter& w, const ClipConfig& config);
void BlendNodeObject(ObjectFileWriter& w, const BlendNode& node);
void EventObject(ObjectFileWriter& w, const Event& event);
void IkIntervalObject(ObjectFileWriter& w, const IkInterval& interval);
// The animation's block, and a stand-alone file of it.
void AnimationBlock(ObjectFileWriter& w, const Animation& animation);
std::vector<uint8_t> AnimationFile(uint32_t guidHigh, uint32_t guidLow, const Animation& animation);

// Playback fixtures (a two-layer model's animations). A clip of tracks
// tracks over frames frames of framePeriod ticks: track 0, the root, moves
// rootStep along y per frame; every other track i stands at (value x i, 0,
// 0) with the identity rotation and no scale.
Clip PlaybackClip(int tracks, float value, bool loops, float rootStep = 0.0f, int frames = 3,
                  int32_t framePeriod = 20);
// An animation of one config of the clip with one start, update, end and
// done event and a timed event at each of timedTimes, each made by
// makeEvent(time, tag) with the tags tagBase (start), tagBase + 1 (update),
// + 2 (end), + 3 (done) and + 10, + 11, ... (the timed ones in order).
Animation PlaybackAnimation(const Reference& clip, int32_t tagBase, const std::vector<int32_t>& timedTimes,
                            const std::function<Event(int32_t time, int32_t tag)>& makeEvent);

inline Reference TransitionTableReference(uint32_t high, uint32_t low)
{
    return {kTransitionTableTypeId, high, low};
}
inline Reference BlendNodeConfigReference(uint32_t high, uint32_t low)
{
    return {kBlendNodeConfigTypeId, high, low};
}

struct BlendNodeEntry
{
    bool null = false; // stored as no object
    uint32_t version = 1;
    std::string name;
    uint32_t subHandle = 0;
    uint8_t flags = 1;
    float defaultWeight = 0.0f;
    float minWeight = 0.0f;
    float maxWeight = 1.0f;
};

struct BlendNodeConfig
{
    uint32_t version = 1;
    std::string name;
    std::vector<BlendNodeEntry> entries;
    uint8_t flags = 0;
};

struct Transition
{
    bool null = false; // stored as no object
    uint32_t version = 1;
    uint8_t flags = 1;
    int32_t blendTime = 0;
    float startPhase = 0.0f;
    Reference fromTable; // a transition table
    uint32_t fromCategory = 0;
};

struct TransitionCategory
{
    bool null = false; // stored as no object
    uint32_t version = 1;
    std::string name;
    int32_t doneLeadTime = 100;
    std::vector<Transition> transitions;
    uint32_t subHandle = 0;
};

struct TransitionTable
{
    uint32_t version = 1;
    std::string name;
    std::vector<TransitionCategory> categories;
};

void BlendNodeEntryObject(ObjectFileWriter& w, const BlendNodeEntry& entry);
void TransitionObject(ObjectFileWriter& w, const Transition& transition);
void TransitionCategoryObject(ObjectFileWriter& w, const TransitionCategory& category);
// A configuration's or a table's block, and a stand-alone file of it.
void BlendNodeConfigBlock(ObjectFileWriter& w, const BlendNodeConfig& config);
std::vector<uint8_t> BlendNodeConfigFile(uint32_t guidHigh, uint32_t guidLow, const BlendNodeConfig& config);
void TransitionTableBlock(ObjectFileWriter& w, const TransitionTable& table);
std::vector<uint8_t> TransitionTableFile(uint32_t guidHigh, uint32_t guidLow, const TransitionTable& table);
} // namespace AnimationFiles
