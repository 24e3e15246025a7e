#pragma once
// Writers of the stored parts of physics controllers, their templates and
// their per-collider configs, as they sit inside the objects that own them.
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ControllerFiles
{
constexpr uint32_t kKeyframedControllerTypeId = 0x23A;
constexpr uint32_t kKeyframedTemplateTypeId = 0x239;
constexpr uint32_t kKeyframedConfigTypeId = 0x265;

// One element of a template's owning config array: its type id, then what
// write puts after it (the config's own blocks; nothing for no config).
struct Config
{
    uint32_t typeId = kKeyframedConfigTypeId;
    std::function<void(ObjectFileWriter&)> write;
};
// A keyframed config naming the collider.
Config KeyframedConfigElement(const std::string& collider);

struct TemplateBase
{
    uint32_t version = 7;
    std::vector<Config> configs;
    // The ignored words of versions 3 to 5 (the first), 4 and 5 (the second).
    uint32_t ignored[2] = {0xDEAD0001, 0xDEAD0002};
    uint32_t collisionMask = 1;
    uint32_t ignoreMask = 0;
};
// The template base block, versions 3 to 7 (other versions write the
// version-7 fields).
void TemplateBaseBlock(ObjectFileWriter& w, const TemplateBase& t);
// The config base block: the collider name.
void ConfigBaseBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version = 1);
// The controller base block (no fields).
void ControllerBaseBlock(ObjectFileWriter& w, uint32_t version = 1);

// The keyframed kinds: an outer block of their own around the base block.
void KeyframedControllerBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t baseVersion = 1);
void KeyframedConfigBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version = 1,
                          uint32_t baseVersion = 1);
void KeyframedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, uint32_t version = 1);
} // namespace ControllerFiles
