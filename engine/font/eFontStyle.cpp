/*
 * Loads a font style from a versioned block and keeps its parallel lists usable. Read hands the
 * block to ReadStyleFields, which sizes each array only after its count has passed ReadCount, and
 * then runs Reset, which makes the scale list match the font list. Drawing code can therefore
 * index m_scales with a font's index once Read has succeeded or Reset has run.
 */
#include "engine/font/eFontStyle.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eFontStyle, "Font Style", 0xD7E6D82A, &eFontStyle::New, "FontStyles", "fst", 5)

namespace
{
constexpr eColor kDefaultColors[eFontStyle::kNumColors] = {0xFFFFFFFFu, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu,
                                                          0xFF000000u};

// Writes count only on success. The limit of 0x7FFFFFFF keeps the cast to int from turning
// negative, and asking the block about n items of minSize bytes comes before a caller allocates
// from a damaged count.
bool ReadCount(cReadBlock& block, unsigned minSize, int* count)
{
    uint32_t n = 0;
    if (!block.Read(n) || n > 0x7FFFFFFFu || !block.CanHold(n, minSize))
        return false;
    *count = static_cast<int>(n);
    return true;
}

bool ReadStyleFields(cReadBlock& block, cFile& file, cMemPool* pool, eFontStyle& style)
{
    int count = 0;
    if (block.GetVersion() != 1 || !style.cObject::Read(file, pool) || !block.Read(style.m_nStyleFlags) ||
        !ReadCount(block, cStoredSize<cHandleT<eFont>>::kMin, &count))
        return false;
    style.m_fonts.SetSize(count);
    // The size is read back because the loop below indexes up to count, which is valid only if the
    // array really reached that size.
    if (style.m_fonts.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!block.Read(style.m_fonts[i]))
            return false;
    if (!ReadCount(block, 4, &count))
        return false;
    style.m_scales.SetSize(count);
    if (style.m_scales.GetSize() != count || !block.Read(count, style.m_scales.GetData()) ||
        !ReadCount(block, 4, &count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        uint32_t argb = 0;
        if (!block.Read(argb))
            return false;
        // A block with three colours sets entries 0 to 2 and leaves 3 and 4 as they were, which in
        // a new style means the defaults.
        if (i < eFontStyle::kNumColors)
            style.m_colors[i] = argb;
    }
    return block.Read(style.m_fShadowOffset);
}
} // namespace

eFontStyle::eFontStyle(cBase* owner) : cObject(owner)
{
    for (int i = 0; i < kNumColors; ++i)
        m_colors[i] = kDefaultColors[i];
}

eFontStyle::~eFontStyle() = default;

bool eFontStyle::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (!ReadStyleFields(block, file, pool, *this))
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void eFontStyle::Reset(cMemPool*, bool)
{
    m_scales.SetSize(m_fonts.GetSize(), 0.0f);
    // Written as a negated comparison so that a NaN scale also becomes 1. With three fonts and the
    // single scale 0.5, the list grows to 0.5, 0, 0 and ends as 0.5, 1, 1.
    for (int i = 0; i < m_scales.GetSize(); ++i)
        if (!(m_scales[i] > 0.0f))
            m_scales[i] = 1.0f;
}

void eFontStyle::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const eFontStyle& from = *static_cast<const eFontStyle*>(source);
    m_nStyleFlags = from.m_nStyleFlags;
    m_fonts = from.m_fonts;
    m_scales = from.m_scales;
    for (int i = 0; i < kNumColors; ++i)
        m_colors[i] = from.m_colors[i];
    m_fShadowOffset = from.m_fShadowOffset;
}

void eFontStyle::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The style passes itself as the referrer of each font, not the from it was visited with.
    for (int i = 0; i < m_fonts.GetSize(); ++i)
        cObject::VisitReference(m_fonts[i].Get(), mark, this, callback, user, pass);
}
