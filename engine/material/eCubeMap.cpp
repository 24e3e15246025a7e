/*
 * Loads and copies a cube image and reports its source file and stored size. Read and AssignCopy
 * both fill every field before CreateData, and the platform block is read last of all.
 */
#include "engine/material/eCubeMap.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eCubeMap, "Cube Map", 0x284, &eCubeMap::New, nullptr, nullptr, 0)

eCubeMap::~eCubeMap()
{
    PlatformFree();
}

bool eCubeMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The remaining size is tested last, once the base cube block has been consumed: the storage
    // kind takes 4 bytes and the flag 1, hence 5.
    if (block.GetVersion() != 1 || !eTextureCube::Read(file, pool) || block.GetRemaining() < 5)
    {
        block.Skip();
        return false;
    }
    m_nHeight = m_nWidth;
    block.Read(m_nStorageKind);
    block.Read(m_bMipMapped);
    CreateData();
    PlatformRead(file, pool);
    return true;
}

void eCubeMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eCubeMap*>(source);
    CopyTextureFields(*from);
    m_bMipMapped = from->m_bMipMapped;
    CreateData();
}

void eCubeMap::GetExternalDependencies(cVector<cFilename>& out) const
{
    if (!GetNameRecord().IsEmpty())
        AppendSourceFile(out, GetName());
}

void eCubeMap::GetSizeFormat(eDrawContext&, int* width, int* height, eRenderSurface::eFormat* colour,
                             eRenderSurface::eFormat* depth) const
{
    GetStoredSizeFormat(width, height, colour, depth);
}
