// Any bytes as a loaded profile file: they fill the work buffer of settings
// with float, string and table sets (the rest of the profile-data size
// zero), and the load completes over them. The same bytes, exactly as long
// as given, are also read directly, so a read past their end is seen. The
// profile's arrays keep the sets' shapes, every string stays terminated in
// its room, and a completed load leaves the profile clean.
#include "core/cStr.h"
#include "game/ref/gcTableTemplate.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "tests/support/ProfileFileScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void CheckProfileShape(const ProfileFileScene& scene)
{
    const gcProfile& profile = *scene.profile;
    const gcGameSettings& settings = *scene.settings;
    const auto& floats = profile.GetFloatVariables();
    const auto& floatSets = settings.GetProfileFloatSets();
    if (floats.GetSize() != floatSets.GetSize())
        std::abort();
    for (int i = 0; i < floats.GetSize(); ++i)
        if (floats[i].GetSize() != floatSets[i]->GetSize())
            std::abort();
    const auto& strings = profile.GetStringVariables();
    if (strings.GetSize() != settings.GetProfileStringSets().GetSize())
        std::abort();
    for (int i = 0; i < strings.GetSize(); ++i)
        for (int j = 0; j < strings[i].GetSize(); ++j)
        {
            const char16_t* text = strings[i][j].Get();
            if (std::find(text, text + gcProfile::kStringLength, u'\0') == text + gcProfile::kStringLength)
                std::abort();
        }
}

ProfileFileScene& Scene()
{
    static ProfileFileScene s_scene;
    return s_scene;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProfileFileScene& scene = Scene();
    gcProfile* profile = scene.profile;
    gcGameSettings* settings = scene.settings;
    const uint32_t dataSize = settings->GetProfileDataSize();

    scene.Restore();
    std::vector<uint8_t> exact(data, data + size);
    profile->ReadProfileFile(exact.data(), static_cast<uint32_t>(exact.size()));
    CheckProfileShape(scene);

    scene.Restore();
    cArray<uint8_t>& buffer = settings->GetWorkBuffer();
    if (static_cast<uint32_t>(buffer.GetSize()) < dataSize)
        std::abort();
    const size_t used = std::min<size_t>(size, dataSize);
    if (used > 0)
        std::memcpy(buffer.GetData(), data, used);
    std::memset(buffer.GetData() + used, 0, dataSize - used);
    profile->OnLoadComplete();
    CheckProfileShape(scene);
    if (profile->IsDirty())
        std::abort();
    for (const gcTableTemplate* table : scene.tables)
        for (int c = 0; c < table->GetNumColumns(); ++c)
            if (const gcTableColumn* column = table->GetColumn(c))
            {
                char16_t text[16];
                column->Get(0, text, 16);
                column->Get(column->Get(1) > 0 ? 1 : 0, text, 16);
            }
    return 0;
}
