/*
 * Decodes captured PNG files to RGB bytes with libpng's simplified API and judges whole capture
 * folders by them. Both folder functions collect file names, sort them and read the pictures
 * through ReadPngRgb. Sorting is by text, so it matches the frame order only while the numbers are
 * zero-padded to one width.
 */
#include "tests/support/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

std::vector<uint8_t> ReadPngRgb(const std::string& path, uint32_t* width, uint32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it: three
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // The row stride of 0 asks for tightly packed rows, top row first.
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
    // An unreadable picture leaves w and h at 0, so it fails this comparison too.
    if (w != width || h != height)
        return {};
    return frame;
}

bool BlackPicturesWhileShowing(const std::string& folder, std::vector<uint32_t>* black)
{
    black->clear();
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("frame-", 0) == 0)
            names.push_back(entry.path().filename().string());
    // A folder that cannot be opened ends here; the error code keeps the iterator's constructor
    // from throwing.
    if (ec)
        return false;
    std::sort(names.begin(), names.end());
    // Black pictures wait in `since` until a picture that shows something
    // follows them; those before the first such picture are dropped.
    bool showing = false;
    std::vector<uint32_t> since;
    for (const std::string& name : names)
    {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb(folder + "/" + name, &w, &h);
        if (rgb.empty())
            return false;
        const bool dark = std::all_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c <= 16; });
        // With frames 0 dark, 1 lit, 2 dark, 3 lit and 4 dark, frame 0 is skipped because nothing
        // has shown yet, 2 is moved to black when 3 arrives, and 4 stays in since and is dropped,
        // giving {2}.
        if (!dark)
        {
            if (showing)
                black->insert(black->end(), since.begin(), since.end());
            since.clear();
            showing = true;
        }
        else if (showing)
            since.push_back(static_cast<uint32_t>(std::strtoul(name.c_str() + 6, nullptr, 10)));
    }
    return showing;
}
