/*
 * Turns fonts, font styles and sprites into nested blocks, each opening with its version and
 * closed by the function that opened it. Values go out strictly in stored order, and vectors are
 * preceded by their own length, except a font's pages up to version 7. Both sprite kinds share one
 * helper for their leading part.
 */
#include "tools/objectfile/FontFiles.h"

namespace FontFiles
{
namespace
{
void SpritePart(ObjectFileWriter& w, const Sprite& s)
{
    w.BeginBlock(1).ObjectPart(s.name);
    w.F32(s.size[0]).F32(s.size[1]).F32(s.originOffset[0]).F32(s.originOffset[1]);
    w.EndBlock();
}
} // namespace

ObjectFileWriter& FontBlock(ObjectFileWriter& w, const Font& f)
{
    w.BeginBlock(f.version).ObjectPart(f.name);
    // The old form has a single page slot without a count, so a font with no pages still writes a
    // default handle there.
    if (f.version <= 7)
        ReferenceFiles::Handle(w, f.pages.empty() ? Explicit{} : f.pages.front());
    else
    {
        w.U32(static_cast<uint32_t>(f.pages.size()));
        for (const Explicit& page : f.pages)
            ReferenceFiles::Handle(w, page);
    }
    if (f.version <= 8)
        w.F32(f.unused);
    w.F32(f.reservedSize).F32(f.lineHeight).U32(f.reservedValue).F32(f.baselineOffset);
    // Version 8 stores both the unused float above and the glyphs; version 9 drops the float.
    if (f.version >= 8)
    {
        w.U32(static_cast<uint32_t>(f.glyphs.size()));
        // The signed offsets keep their bit pattern as bytes: a yOffset of -2 is stored as 0xFE.
        for (const Glyph& g : f.glyphs)
            w.U16(g.code)
                .U16(g.texX)
                .U16(g.texY)
                .U8(g.width)
                .U8(g.height)
                .U8(static_cast<uint8_t>(g.yOffset))
                .U8(static_cast<uint8_t>(g.leftKern))
                .U8(g.advance)
                .U8(static_cast<uint8_t>(g.rightKern))
                .U8(g.page);
    }
    if (f.version == 10)
        w.U16(f.replacement).U16(f.password);
    return w.EndBlock();
}

ObjectFileWriter& FontStyleBlock(ObjectFileWriter& w, const FontStyle& s)
{
    w.BeginBlock(s.version).ObjectPart(s.name).U32(s.flags).U32(static_cast<uint32_t>(s.fonts.size()));
    for (const Explicit& font : s.fonts)
        ReferenceFiles::Handle(w, font);
    w.U32(static_cast<uint32_t>(s.scales.size()));
    for (float scale : s.scales)
        w.F32(scale);
    w.U32(static_cast<uint32_t>(s.colors.size()));
    for (uint32_t color : s.colors)
        w.U32(color);
    return w.F32(s.shadowOffset).EndBlock();
}

ObjectFileWriter& SpriteSimpleBlock(ObjectFileWriter& w, const SpriteSimple& s)
{
    w.BeginBlock(5);
    SpritePart(w, s.sprite);
    ReferenceFiles::Handle(w, s.material);
    w.F32(s.texCoord1[0]).F32(s.texCoord1[1]).F32(s.texCoord2[0]).F32(s.texCoord2[1]).S32(s.orientation);
    return w.EndBlock();
}

ObjectFileWriter& SpriteGridBlock(ObjectFileWriter& w, const SpriteGrid& g)
{
    w.BeginBlock(1);
    SpritePart(w, g.sprite);
    // The cell count comes from the vector, not from rows times columns, so a full 3 by 3 grid
    // takes nine cells from the caller.
    w.U8(g.rows).U8(g.columns).U32(static_cast<uint32_t>(g.cells.size()));
    for (const Explicit& cell : g.cells)
        ReferenceFiles::Handle(w, cell);
    return w.EndBlock();
}
} // namespace FontFiles
