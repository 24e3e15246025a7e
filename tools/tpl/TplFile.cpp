/*
 * Converts between binary PPM pictures and texture-palette files holding one RGB5A3 image. Packing
 * parses the PPM into row-order RGBA, encodes that into 4x4 tiles and puts a fixed header in
 * front; unpacking reads the texels through eTPLReader, untiles them and writes a PPM. Both
 * directions share one tile walk and one size formula, so the tile layout is defined in a single
 * place. PPM carries no alpha: packed pictures are opaque, and unpacking drops any alpha.
 */
#include "tools/tpl/TplFile.h"

#include "core/cEndian.h"
#include "engine/platform/wii/eTPLReader.h"
#include "sdk/dvd/DVD.h"
#include "tools/hostfile/HostFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{

constexpr uint32_t kImageTableOffset = 0x0C;
constexpr uint32_t kImageHeaderOffset = 0x14;
constexpr uint32_t kLinear = 1;

// The PPM header's next number, after white space and comments.
bool PpmNumber(const std::vector<uint8_t>& bytes, size_t* pos, uint32_t* value)
{
    // Works on a copy of the position, so a failure leaves both *pos and *value untouched.
    size_t p = *pos;
    for (;;)
    {
        while (p < bytes.size() && std::isspace(bytes[p]))
            ++p;
        if (p < bytes.size() && bytes[p] == '#')
        {
            while (p < bytes.size() && bytes[p] != '\n')
                ++p;
            // The skip stops at the newline, which the next pass takes as white space; looping
            // also handles several comment lines in a row.
            continue;
        }
        break;
    }
    uint32_t v = 0;
    const size_t start = p;
    while (p < bytes.size() && std::isdigit(bytes[p]) && p - start < 6)
        v = v * 10 + (bytes[p++] - '0');
    // Fails when there is no digit or when a seventh follows; six digits reach at most 999999, so
    // v cannot overflow.
    if (p == start || (p < bytes.size() && std::isdigit(bytes[p])))
        return false;
    *pos = p;
    *value = v;
    return true;
}

// Visits every texel slot in file order with its image coordinates.
template <class Visit>
void ForEachTexel(uint32_t width, uint32_t height, Visit&& visit)
{
    // Slots run through whole tiles, so edge tiles also yield coordinates beyond the image. At
    // width 5, slot 16 is (4, 0) and slot 17 is (5, 0), which is passed with inside false but
    // still uses up its slot.
    size_t slot = 0;
    for (uint32_t ty = 0; ty < height; ty += 4)
        for (uint32_t tx = 0; tx < width; tx += 4)
            for (uint32_t y = ty; y < ty + 4; ++y)
                for (uint32_t x = tx; x < tx + 4; ++x, ++slot)
                    visit(slot, x, y, x < width && y < height);
}

} // namespace

uint16_t EncodeRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The top three alpha bits all set select the opaque form: bit 15 set, five bits per colour.
    // Any lower alpha shifts down to 6 at most, so bit 15 stays clear and the decoder can tell the
    // forms apart.
    if (a >= 0xE0)
        return static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    return static_cast<uint16_t>((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
}

void DecodeRGB5A3(uint16_t texel, uint8_t* rgba)
{
    if (texel & 0x8000)
    {
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t v = (texel >> (10 - 5 * i)) & 0x1F;
            // Repeating the high bits in the low ones spans the full range: 31 becomes 255, 16
            // becomes 132.
            rgba[i] = static_cast<uint8_t>(v << 3 | v >> 2);
        }
        rgba[3] = 0xFF;
        return;
    }
    for (int i = 0; i < 3; ++i)
        rgba[i] = static_cast<uint8_t>(((texel >> (8 - 4 * i)) & 0xF) * 0x11);
    const uint32_t a = (texel >> 12) & 7;
    // Three alpha bits are repeated to fill eight: 6 gives 192 + 24 + 3 = 219.
    rgba[3] = static_cast<uint8_t>(a << 5 | a << 2 | a >> 1);
}

size_t RGB5A3Size(uint32_t width, uint32_t height)
{
    // Both sides round up to whole tiles of 16 two-byte texels: 5 by 4 takes two tiles, 64 bytes.
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * 16 * 2;
}

// Needs width * height * 4 bytes in image.rgba. Padding slots keep their zero fill, which decodes
// as transparent black.
std::vector<uint8_t> TileRGB5A3(const TplImage& image)
{
    std::vector<uint8_t> texels(RGB5A3Size(image.width, image.height), 0);
    ForEachTexel(image.width, image.height, [&](size_t slot, uint32_t x, uint32_t y, bool inside) {
        if (!inside)
            return;
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        cStoreBE16(&texels[slot * 2], EncodeRGB5A3(p[0], p[1], p[2], p[3]));
    });
    return texels;
}

// No length is passed in, so the caller must supply all RGB5A3Size(width, height) bytes.
TplImage UntileRGB5A3(const uint8_t* texels, uint32_t width, uint32_t height)
{
    TplImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    ForEachTexel(width, height, [&](size_t slot, uint32_t x, uint32_t y, bool inside) {
        if (inside)
            DecodeRGB5A3(cLoadBE16(texels + slot * 2), &image.rgba[(static_cast<size_t>(y) * width + x) * 4]);
    });
    return image;
}

std::vector<uint8_t> BuildTpl(const TplImage& image)
{
    const std::vector<uint8_t> texels = TileRGB5A3(image);
    std::vector<uint8_t> file(kTplDataOffset + texels.size(), 0);
    uint8_t* f = file.data();
    cStoreBE32(f + 0, eTPLReader::kIdentifier);
    cStoreBE32(f + 4, 1);
    cStoreBE32(f + 8, kImageTableOffset);
    cStoreBE32(f + kImageTableOffset, kImageHeaderOffset);
    cStoreBE32(f + kImageTableOffset + 4, 0); // no palette
    uint8_t* h = f + kImageHeaderOffset;
    // Height is stored before width, each in 16 bits.
    cStoreBE16(h + 0, static_cast<uint16_t>(image.height));
    cStoreBE16(h + 2, static_cast<uint16_t>(image.width));
    cStoreBE32(h + 4, eTPLReader::kFormatRGB5A3);
    cStoreBE32(h + 8, kTplDataOffset);
    // Edges clamp (0, 0); linear filters; LOD bias 0.0 and levels 0 stay zero.
    cStoreBE32(h + 20, kLinear);
    cStoreBE32(h + 24, kLinear);
    std::copy(texels.begin(), texels.end(), file.begin() + kTplDataOffset);
    return file;
}

bool ParsePpm(const std::vector<uint8_t>& bytes, TplImage* image, std::string* error)
{
    const auto fail = [error](const char* reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        return fail("not a binary PPM (P6) picture");
    size_t pos = 2;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxValue = 0;
    if (!PpmNumber(bytes, &pos, &width) || !PpmNumber(bytes, &pos, &height) || !PpmNumber(bytes, &pos, &maxValue) ||
        pos >= bytes.size() || !std::isspace(bytes[pos]))
        return fail("the PPM header is damaged");
    // Skips exactly one white-space byte; skipping more could swallow pixel bytes that happen to
    // equal a space or newline.
    ++pos;
    if (width == 0 || height == 0 || width > kTplMaxSide || height > kTplMaxSide)
        return fail("the picture must be 1 to 1024 pixels wide and high");
    if (maxValue == 0 || maxValue > 255)
        return fail("the picture must have 8-bit samples");
    const size_t pixels = static_cast<size_t>(width) * height;
    // pos is at most bytes.size() here, so the subtraction cannot wrap. Bytes after the pixels are
    // ignored.
    if (bytes.size() - pos < pixels * 3)
        return fail("the picture's pixels are cut short");
    image->width = width;
    image->height = height;
    image->rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Clamping keeps the scaled sample within 255. Adding half of maxValue rounds to
            // nearest: 50 of 100 gives (12750 + 50) / 100 = 128.
            const uint32_t v = std::min<uint32_t>(bytes[pos + i * 3 + c], maxValue);
            image->rgba[i * 4 + c] = static_cast<uint8_t>((v * 255 + maxValue / 2) / maxValue);
        }
        image->rgba[i * 4 + 3] = 0xFF;
    }
    return true;
}

std::vector<uint8_t> BuildPpm(const TplImage& image)
{
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(bytes.size() + image.rgba.size() / 4 * 3);
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    {
        bytes.push_back(image.rgba[i]);
        bytes.push_back(image.rgba[i + 1]);
        bytes.push_back(image.rgba[i + 2]);
    }
    return bytes;
}

bool PackTplFile(const std::string& source, const std::string& target, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!LoadHostFile(source, &bytes, error))
        return false;
    TplImage image;
    std::string reason;
    if (!ParsePpm(bytes, &image, &reason))
    {
        if (error)
            *error = source + ": " + reason;
        return false;
    }
    return SaveHostFile(target, BuildTpl(image), error);
}

bool UnpackTplFile(const std::string& source, const std::string& target, std::string* error)
{
    namespace fs = std::filesystem;
    // An absolute path gives even a bare file name a parent directory to serve as the disc root.
    const fs::path path = fs::absolute(fs::path(source));
    const std::string previousRoot = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(path.parent_path().c_str());

    // An empty reason means success. Failures are collected here instead of returning early, so
    // the steps below still restore the previous root.
    std::string reason;
    TplImage image;
    {
        eTPLReader reader;
        std::vector<uint8_t> texels;
        if (!reader.Open(path.filename().c_str()))
            reason = "cannot open " + source + " as a texture-palette file of one image";
        else if (reader.GetFormat() != eTPLReader::kFormatRGB5A3)
            reason = source + " does not hold an RGB5A3 image";
        else if (reader.GetWidth() == 0 || reader.GetHeight() == 0)
            reason = source + " holds an empty image";
        else
        {
            texels.resize(RGB5A3Size(reader.GetWidth(), reader.GetHeight()));
            if (!reader.ReadData(texels.data(), static_cast<uint32_t>(texels.size())))
                reason = source + " is cut short inside its texels";
            else
                image = UntileRGB5A3(texels.data(), reader.GetWidth(), reader.GetHeight());
        }
    }
    // The inner scope has ended, so the reader is destroyed before the root changes back.
    DVDHostSetRoot(previousRoot.c_str());
    if (reason.empty())
        SaveHostFile(target, BuildPpm(image), &reason);
    if (!reason.empty() && error)
        *error = reason;
    return reason.empty();
}
