/*
 * Holds one packed 32-bit colour for a material and unpacks it into a single shader constant. Read
 * and AssignCopy fill it along with the shared header, while Set and Get move the raw 32 bits
 * unconverted.
 */
#include "engine/material/eMaterialPropertyColor.h"

#include "core/cReadBlock.h"

#include <cstring>

C_REFLECTED_TYPE(eMaterialPropertyColor, "Color", 0x269, &eMaterialPropertyColor::New, nullptr, nullptr, 0)

eMaterialPropertyColor::~eMaterialPropertyColor() = default;

bool eMaterialPropertyColor::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (!ReadHeader(block, file, 4))
        return false;
    uint32_t argb = 0;
    block.Read(argb);
    m_color = eColor(argb);
    return true;
}

void eMaterialPropertyColor::AssignCopy(const cBase* source)
{
    // A null source or one of another type changes nothing; the type test also makes the cast
    // below valid.
    if (!source || !source->IsA(Type()))
        return;
    const auto* from = static_cast<const eMaterialPropertyColor*>(source);
    CopyHeader(*from);
    m_color = from->m_color;
}

int eMaterialPropertyColor::ComputeConstants(const eDrawContext&, const eCamera&, int,
                                             tConstant out[kMaxConstants]) const
{
    // The default 0xFFFFFFFF gives (1, 1, 1, 1).
    m_color.GetRGBA(out[0]);
    return 1;
}

void eMaterialPropertyColor::Set(const void* value)
{
    std::memcpy(&m_color.m_color, value, sizeof m_color.m_color);
}

void eMaterialPropertyColor::Get(void* value) const
{
    std::memcpy(value, &m_color.m_color, sizeof m_color.m_color);
}
