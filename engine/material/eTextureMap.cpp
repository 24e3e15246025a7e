/*
 * Loads a stored image's settings and leaves the image itself to the platform half. Read takes the
 * settings from the block, then calls CreateData and PlatformRead in that order. Reset makes the
 * number of mip-level names match the size and flags, and GetExternalDependencies later lists the
 * files those names stand for.
 */
#include "engine/material/eTextureMap.h"

#include "core/cFilename.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eTextureMap, "Texture Map", 0xC, &eTextureMap::New, nullptr, nullptr, 0)

namespace
{
// The smallest stored name: count, length and checksum.
constexpr unsigned kMinNameSize = 8;
} // namespace

eTextureMap::~eTextureMap()
{
    // The record hangs on a raw pointer, so nothing else would free it here.
    PlatformFree();
}

bool eTextureMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    // The version is tested first, so an unknown layout never reaches the base read. The size test
    // follows that read and covers only this class's fields: version 7 needs 4 + 1 + 1 + 5 = 11
    // bytes, version 5 needs 5.
    if (v < 4 || v > kNewestVersion || !eTexture2D::Read(file, pool) ||
        block.GetRemaining() < 4u + (v == 7 ? 1u : 0u) + 1u + (v >= 6 ? 5u : 0u))
    {
        block.Skip();
        return false;
    }
    block.Read(m_nStorageKind);
    if (v == 7)
        block.Read(m_bExtraMapFlag);
    block.Read(m_bMipMapped);
    if (v >= 6)
    {
        uint32_t count = 0;
        block.Read(m_bCustomMipLevels);
        block.Read(count);
        // Must precede SetSize: it keeps the cast to int from overflowing and a corrupt count from
        // sizing a huge array.
        if (count > 0x7FFFFFFFu || !block.CanHold(count, kMinNameSize))
        {
            block.Skip();
            return false;
        }
        m_mipLevelNames.SetSize(static_cast<int>(count));
        if (m_mipLevelNames.GetSize() != static_cast<int>(count))
        {
            block.Skip();
            return false;
        }
        for (int i = 0; i < m_mipLevelNames.GetSize(); ++i)
            if (!block.Read(m_mipLevelNames[i]))
            {
                block.Skip();
                return false;
            }
    }
    if (v == 4)
    {
        m_bMipMapped = true;
        if (m_nStorageKind == kStorageRGBA8)
            m_nStorageKind = kStorageTwoImages;
    }
    CreateData();
    PlatformRead(file, pool);
    return true;
}

void eTextureMap::Reset(cMemPool*, bool)
{
    const int before = m_mipLevelNames.GetSize();
    // The flag is cleared for good; turning mip-mapping back on does not restore it.
    if (!m_bMipMapped || GetNameRecord().IsEmpty())
        m_bCustomMipLevels = false;
    if (m_bMipMapped && m_bCustomMipLevels)
    {
        // One name per level of size m, m/2, ... down to 4 texels.
        const unsigned m = m_nWidth > m_nHeight ? m_nWidth : m_nHeight;
        // Ends as the floor of log2(m), or -1 for size 0. For m = 256 it is 8, giving 7 names:
        // 256, 128, 64, 32, 16, 8 and 4.
        int n = -1;
        for (unsigned s = m; s > 0; s >>= 1)
            ++n;
        m_mipLevelNames.SetSize(n > 1 ? n - 1 : 0);
    }
    else
        m_mipLevelNames.RemoveAll();
    if (m_mipLevelNames.GetSize() != before)
        CreateData();
}

void eTextureMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    // Calls cObject's copy directly, past the texture classes, whose fields CopyTextureFields
    // brings over.
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eTextureMap*>(source);
    CopyTextureFields(*from);
    m_bMipMapped = from->m_bMipMapped;
    m_bCustomMipLevels = from->m_bCustomMipLevels;
    m_bExtraMapFlag = from->m_bExtraMapFlag;
    CreateData();
}

void eTextureMap::GetExternalDependencies(cVector<cFilename>& out) const
{
    if (GetNameRecord().IsEmpty())
        return;
    AppendSourceFile(out, GetName());
    for (int i = 0; i < m_mipLevelNames.GetSize(); ++i)
        if (!m_mipLevelNames[i].IsEmpty())
            AppendSourceFile(out, m_mipLevelNames[i].Get());
}

void eTextureMap::GetSizeFormat(eDrawContext&, int* width, int* height, eRenderSurface::eFormat* colour,
                                eRenderSurface::eFormat* depth) const
{
    GetStoredSizeFormat(width, height, colour, depth);
}
