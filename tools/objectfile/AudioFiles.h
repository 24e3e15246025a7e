#pragma once
// Writers of the stored forms of audio objects into an ObjectFileWriter:
// sound groups (versions 1 to 3), reverb and filter effects (any version of
// either block), samples (outer and inner block of any version, with the
// platform block of the adpcm tool), sound graphs (versions 1 to 5), graph
// bindings, sound effects (versions 1 to 14) with their sample tracks
// (versions 2 to 10) and nested-effect tracks. Counts and versions can be
// stored other than what the readers take, so that they can be fed damaged
// files.
#include "core/cGUID.h"
#include "tools/adpcm/DspAdpcm.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace AudioFiles
{
constexpr uint32_t kSoundGroupTypeId = 0xA41FB74F;
constexpr uint32_t kReverbTypeId = 0x30E;
constexpr uint32_t kFilterTypeId = 0x30F;
constexpr uint32_t kSoundDataMapTypeId = 0x2A;
constexpr uint32_t kSoundGraphTypeId = 0x309;
constexpr uint32_t kSoundGraphConfigTypeId = 0x30B;
constexpr uint32_t kSoundEffectTypeId = 0x308;
constexpr uint32_t kTrackDataTypeId = 0x305;
constexpr uint32_t kTrackEffectTypeId = 0x306;
constexpr uint32_t kDataGraphObjectTypeId = 0xD;

// A stored reference to an object of typeId; an invalid GUID stores none.
// With load the reader loads the object from its own file when missing.
void Reference(ObjectFileWriter& w, uint32_t typeId, const cGUID& guid, bool load = false);

// A sound group's block. Version 3 stores the parent count (count, or the
// number of parents when unset) and the parents, version 2 the first parent
// (none when the list is empty), version 1 none. An invalid GUID stores an
// empty reference.
struct Group
{
    uint32_t version = 3;
    std::string name = "group";
    std::vector<cGUID> parents;
    std::optional<uint32_t> count;
    float volume = 1.0f;
    float reverbLevel = 1.0f;
    int32_t limit = 0;
    uint32_t limitMode = 0;
};
void GroupBlock(ObjectFileWriter& w, const Group& g);

// The block every DSP effect opens with: the object part in a block of
// dspVersion.
struct Reverb
{
    uint32_t version = 2;
    uint32_t dspVersion = 1;
    std::string name = "reverb";
    std::array<float, 12> params = {0.0f, -100.0f, 0.0f, 1.0f, 0.5f, -100.0f, 0.02f, -100.0f, 0.04f, 100.0f, 100.0f, 5000.0f};
};
void ReverbBlock(ObjectFileWriter& w, const Reverb& r);

struct Filter
{
    uint32_t version = 1;
    uint32_t dspVersion = 1;
    std::string name = "filter";
    float param1 = 0.0f;
    uint32_t kind = 0;
    float param3 = 5000.0f;
    float param4 = 1.0f;
};
void FilterBlock(ObjectFileWriter& w, const Filter& f);

// A sample: the outer block (mapVersion) around the sample's block
// (version), whose fields are those of its version (the fields older
// versions dropped are written as zeros), then the platform block: the
// channels held in memory, or for streamed the flag only. Without
// platformBlock the sample's block ends before it.
struct SoundData
{
    uint32_t mapVersion = 2;
    uint32_t version = 7;
    std::string name = "sample";
    uint16_t objectFlags = 0;
    int32_t length = 600;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
    int32_t channels = 1;
    float volume = 1.0f;
    uint8_t loop = 0;
    uint8_t flagC = 0;
    uint8_t streamed = 0;
    bool platformBlock = true;
    // Written after the sample's block, inside the outer block (the fields
    // of a class built on the sample, such as a voice-over's subtitle).
    std::function<void(ObjectFileWriter&)> after;
    bool platformStreamed = false;
    std::vector<AdpcmChannel> samples;
};
void SoundDataBlock(ObjectFileWriter& w, const SoundData& d);

// A sound graph. Versions 1 to 4 store the input in the old numbering and
// the parameter base after it; versions 1 and 2 one more word; versions 4
// and 5 the curve.
struct Graph
{
    uint32_t version = 5;
    std::string name = "graph";
    uint32_t flags = 0;
    int32_t input = 3;
    int32_t output = 0;
    int32_t parameterBase = 0;
    cGUID curve;
};
void GraphBlock(ObjectFileWriter& w, const Graph& g);

struct GraphBinding
{
    uint32_t version = 1;
    uint32_t trackMask = 0xFFFFFFFF;
    cGUID graph;
};
void GraphBindingBlock(ObjectFileWriter& w, const GraphBinding& b);

// A sample track: the outer block, the track block inside it, then the
// fields of the version. Versions 2 to 8 store the centre as the old level.
// Versions 2 to 6 store positions (count: positionCount or their number);
// later versions the two lists (counts likewise).
struct DataTrack
{
    uint32_t version = 10;
    uint32_t trackVersion = 2;
    int32_t trackDelay = 0;
    float volume = 1.0f;
    cGUID sample;
    // The sample loads from its own file when it is not there yet.
    bool loadSample = false;
    uint32_t flags = 0;
    int32_t startDelay = 0;
    int32_t routing = 0;
    float centre = 0.0f;
    float lowFrequency = 0.0f;
    float minDistance = 5.0f;
    float maxDistance = 50.0f;
    int32_t attenuation = 1;
    std::vector<float> headings;
    std::vector<float> distances;
    std::vector<std::array<float, 3>> positions;
    std::optional<uint32_t> headingCount;
    std::optional<uint32_t> distanceCount;
    std::optional<uint32_t> positionCount;
    int32_t relative = 1;
};
void DataTrackBlock(ObjectFileWriter& w, const DataTrack& t);

struct EffectTrack
{
    uint32_t version = 1;
    uint32_t trackVersion = 2;
    int32_t startDelay = 0;
    float volume = 1.0f;
    cGUID effect;
};
void EffectTrackBlock(ObjectFileWriter& w, const EffectTrack& t);

// An element of an effect's track list: its type id (that of its kind
// unless typeId is given), then its blocks.
struct Track
{
    std::variant<DataTrack, EffectTrack> track;
    std::optional<uint32_t> typeId;
};

// A sound effect. Version 6 stores the glide times as seconds, later
// versions as ticks (the values are written as given, truncated to ticks
// from version 7). Versions 7 and 8 store channel positions, later versions
// the two lists. Any count can be stored other than the number of values.
struct Effect
{
    uint32_t version = 14;
    std::string name = "effect";
    uint32_t flags = 0;
    std::vector<Track> tracks;
    std::optional<uint32_t> trackCount;
    int32_t playMode = 1;
    int32_t doppler = 1;
    std::vector<float> defaults;
    std::optional<uint32_t> defaultCount;
    std::vector<float> glideTimes;
    std::optional<uint32_t> glideCount;
    std::vector<GraphBinding> bindings;
    std::optional<uint32_t> bindingCount;
    float minDistance = 5.0f;
    float maxDistance = 50.0f;
    float centre = 0.0f;
    int32_t attenuation = 1;
    cGUID group;
    std::vector<float> headings;
    std::vector<float> distances;
    std::vector<std::array<float, 3>> positions;
    std::optional<uint32_t> headingCount;
    std::optional<uint32_t> distanceCount;
    std::optional<uint32_t> positionCount;
    int32_t relative = 1;
};
void EffectBlock(ObjectFileWriter& w, const Effect& e);
} // namespace AudioFiles
