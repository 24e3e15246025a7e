#pragma once
// Texture-palette (TPL) files of one RGB5A3 image, as the banner, icon and
// warning screens use them, and the PPM pictures a person edits.
//
// RGB5A3 texels are 16-bit big-endian values stored in tiles of 4 x 4
// texels (tiles left to right, then top to bottom; texels in a tile row by
// row). A texel with its top bit set is opaque 5-5-5 colour (1RRRRRGGGGGBBBBB);
// with it clear it holds 3 bits of alpha and 4-4-4 colour (0AAARRRRGGGGBBBB).
//
// The file: identifier 0x0020AF30, one image, the image table at 0x0C (image
// header at 0x14, no palette), the image header (height, width, format 5,
// data offset 0x40, clamped edges, linear filters, no LOD), and the texels
// at 0x40.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An image of 8-bit red, green, blue and alpha, row by row.
struct TplImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

constexpr uint32_t kTplMaxSide = 1024;
constexpr uint32_t kTplDataOffset = 0x40;

uint16_t EncodeRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void DecodeRGB5A3(uint16_t texel, uint8_t* rgba);

// Bytes of RGB5A3 data for an image (whole tiles).
size_t RGB5A3Size(uint32_t width, uint32_t height);
// The tiled texels of an image; tile texels outside the image are zero.
std::vector<uint8_t> TileRGB5A3(const TplImage& image);
// The image of tiled texels (RGB5A3Size(width, height) bytes).
TplImage UntileRGB5A3(const uint8_t* texels, uint32_t width, uint32_t height);

// A whole TPL file holding the image.
std::vector<uint8_t> BuildTpl(const TplImage& image);

// A binary PPM (P6, 8-bit samples, comments allowed) as an opaque image;
// false with a reason for anything else.
bool ParsePpm(const std::vector<uint8_t>& bytes, TplImage* image, std::string* error);
// A binary PPM of the image's colour (alpha is dropped).
std::vector<uint8_t> BuildPpm(const TplImage& image);

// tpl pack: a PPM file into a TPL file.
bool PackTplFile(const std::string& source, const std::string& target, std::string* error);
// tpl unpack: reads a TPL file through the runtime's texture-palette reader
// (as a disc file of a disc that is its folder) and writes it as a PPM.
bool UnpackTplFile(const std::string& source, const std::string& target, std::string* error);
