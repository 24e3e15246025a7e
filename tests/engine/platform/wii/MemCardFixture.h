#pragma once
// A flash and a disc of their own for save-file tests: the disc holds the
// banner and icon pictures, the save service is started on the flash.
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TempFlash.h"
#include "tools/tpl/TplFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

constexpr uint32_t kMemCardTestTag = 0xB17D0042;

// A picture with opaque and translucent pixels, so both texel forms occur.
inline TplImage MemCardTestPicture(uint32_t width, uint32_t height, uint32_t seed)
{
    TplImage image;
    image.width = width;
    image.height = height;
    image.rgba = NoiseBytes(static_cast<size_t>(width) * height * 4, seed);
    for (size_t i = 3; i < image.rgba.size(); i += 8)
        image.rgba[i] = 0xFF;
    return image;
}

class MemCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_bResetDisabled = false;
        disc.Write("icon.tpl", BuildTpl(iconImage));
        disc.Write("banner.tpl", BuildTpl(bannerImage));
        ASSERT_TRUE(eMemCard::Initialize());
        home = eMemCardPlatform::s_sHomeDir;
    }

    void TearDown() override
    {
        s_bResetDisabled = false;
        s_bResetPressed = false;
    }

    std::string SavePath(const std::string& name) const { return home + "/" + name + ".SAV"; }

    // A request for data (size bytes of it; all of it by default).
    static eMemCard::eSaveParams Params(const char* name, std::vector<uint8_t>& data, size_t size = SIZE_MAX,
                                        bool overwrite = false)
    {
        eMemCard::eSaveParams params;
        params.name = name;
        params.tag = kMemCardTestTag;
        params.buffer = data.data();
        params.size = static_cast<uint32_t>(size == SIZE_MAX ? data.size() : size);
        params.overwrite = overwrite;
        return params;
    }

    TempDisc disc;
    TempFlash flash;
    const TplImage iconImage = MemCardTestPicture(48, 48, 21);
    const TplImage bannerImage = MemCardTestPicture(192, 64, 22);
    std::string home;
};
