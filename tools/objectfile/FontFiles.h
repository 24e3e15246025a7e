#pragma once
// Writers of the stored forms of fonts (versions 5 to 10), font styles,
// simple sprites (version 5) and sprite grids, into an ObjectFileWriter.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/ReferenceFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FontFiles
{
using ReferenceFiles::Explicit;

constexpr uint32_t kFontTypeId = 0x40;
constexpr uint32_t kFontStyleTypeId = 0xD7E6D82A;
constexpr uint32_t kSpriteSimpleTypeId = 0x3D;
constexpr uint32_t kSpriteGridTypeId = 0x4D;

// One glyph record: its code, its place on its page (texels), its size,
// offsets and advance.
struct Glyph
{
    uint16_t code = 0;
    uint16_t texX = 0;
    uint16_t texY = 0;
    uint8_t width = 7;
    uint8_t height = 9;
    int8_t yOffset = -2;
    int8_t leftKern = 1;
    uint8_t advance = 8;
    int8_t rightKern = -1;
    uint8_t page = 0;
};

// A font block. Up to version 7 only the first page is stored, and up to
// version 8 a float nobody reads follows the pages; glyphs from version 8;
// version 10 ends with the replacement and password characters.
struct Font
{
    uint32_t version = 10;
    std::string name = "font";
    std::vector<Explicit> pages;
    float unused = 99.0f;
    float reservedSize = 12.0f;
    float lineHeight = 20.0f;
    uint32_t reservedValue = 0xABCD;
    float baselineOffset = -3.0f;
    std::vector<Glyph> glyphs;
    uint16_t replacement = '#';
    uint16_t password = '?';
};
ObjectFileWriter& FontBlock(ObjectFileWriter& w, const Font& f);

// A font style block (version 1): flags, fonts, one scale each, colours
// (normal, disabled, pointer over, focused, shadow) and the shadow offset.
struct FontStyle
{
    uint32_t version = 1;
    std::string name = "style";
    uint32_t flags = 1;
    std::vector<Explicit> fonts;
    std::vector<float> scales;
    std::vector<uint32_t> colors;
    float shadowOffset = 3.5f;
};
ObjectFileWriter& FontStyleBlock(ObjectFileWriter& w, const FontStyle& s);

// The sprite part every sprite kind stores first (version 1): size and
// origin offset.
struct Sprite
{
    std::string name = "sprite";
    float size[2] = {};
    float originOffset[2] = {};
};
// A simple sprite (version 5): the sprite part, its material and texture
// corners (top-left, bottom-right) and orientation.
struct SpriteSimple
{
    Sprite sprite;
    Explicit material;
    float texCoord1[2] = {0.0f, 0.0f};
    float texCoord2[2] = {1.0f, 1.0f};
    int32_t orientation = 0;
};
ObjectFileWriter& SpriteSimpleBlock(ObjectFileWriter& w, const SpriteSimple& s);
// A sprite grid (version 1): the sprite part, rows, columns and the cells
// row by row.
struct SpriteGrid
{
    Sprite sprite;
    uint8_t rows = 3;
    uint8_t columns = 3;
    std::vector<Explicit> cells;
};
ObjectFileWriter& SpriteGridBlock(ObjectFileWriter& w, const SpriteGrid& g);
} // namespace FontFiles
