#include "tests/support/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <filesystem>

std::vector<uint8_t> ReadPngRgb(const std::string& path, uint32_t* width, uint32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = image.width;
    *height = image.height;
    return pixels;
}

CapturedFrame LastCapturedFrame(const std::string& folder, uint32_t width, uint32_t height)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    uint32_t w = 0, h = 0;
    CapturedFrame frame{names.back(), ReadPngRgb(folder + "/" + names.back(), &w, &h)};
    if (w != width || h != height)
        return {};
    return frame;
}
