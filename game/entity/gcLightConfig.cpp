/*
 * Reads a light's config block through the shared reader, dropping the trailing words of older
 * versions, and names gcLightController as the type that controls such a light.
 */
#include "game/entity/gcLightConfig.h"

#include "game/entity/gcLightController.h"

#include <cstdint>

C_REFLECTED_TYPE(gcLightConfig, "Light", 0x29E, &gcLightConfig::New, nullptr, nullptr, 0)

bool gcLightConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, kOldestVersion, kNewestVersion, [](cReadBlock& block, unsigned version) {
        // Version 6 has nothing after the generic block.
        if (version >= 6)
            return true;
        uint32_t dropped[3] = {};
        if (!block.Read(dropped[0]) || !block.Read(dropped[1]) || !block.Read(dropped[2]))
            return false;
        block.Skip();
        return true;
    });
}

const cType* gcLightConfig::GetControllerType() const { return gcLightController::Type(); }
