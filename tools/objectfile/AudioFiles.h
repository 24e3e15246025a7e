#pragma once
// Writers of the stored forms of audio objects: sound groups (versions 1 to
// 3), reverb and filter effects (any version of either block), into an
// ObjectFileWriter. Counts and versions can be stored other than what the
// readers take, so that they can be fed damaged files.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AudioFiles
{
constexpr uint32_t kSoundGroupTypeId = 0xA41FB74F;
constexpr uint32_t kReverbTypeId = 0x30E;
constexpr uint32_t kFilterTypeId = 0x30F;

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
} // namespace AudioFiles
