#pragma once
// Writers of the stored forms of a region's triggers, timers and variables.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ContentFiles
{
struct Trigger
{
    uint32_t version = 5;
    std::string name = "Trigger";
    bool startActive = true;
    uint32_t shape = 0; // sphere
    float radius = 2.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint32_t kind = 4;
    // (enumeration GUID, entry word); a zero GUID stores no reference.
    std::vector<std::pair<cGUID, uint32_t>> categories;
    uint32_t categoryCount = UINT32_MAX; // the stored count; the list's size when left alone
    uint32_t spare = 0x5BA2E;
    uint32_t groupMask = 0x30;
    // Events with that many empty actions lists; the enter event gets a
    // record action tagged 7 when tagged is set.
    bool tagged = false;
};
void TriggerBlock(ObjectFileWriter& w, const Trigger& t);

// The object-file writer's timer with four empty events of version 2.
void TimerBlock(ObjectFileWriter& w, uint32_t flags, uint32_t duration, uint32_t version = 1,
                const std::string& name = "Timer");
} // namespace ContentFiles
