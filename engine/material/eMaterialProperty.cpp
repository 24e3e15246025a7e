/*
 * Holds what the property kinds share: reading the common header, copying it, passing constants to
 * the draw context and moving handle values through untyped pointers. A kind reads its own value
 * after ReadHeader has succeeded.
 */
#include "engine/material/eMaterialProperty.h"

#include "core/cReadBlock.h"
#include "engine/render/eDrawContext.h"

#include <cstring>

C_REFLECTED_TYPE(eMaterialProperty, "Material Property", 0x270, nullptr, nullptr, nullptr, 0)

eMaterialProperty::~eMaterialProperty() = default;

int eMaterialProperty::ComputeConstants(const eDrawContext&, const eCamera&, int, tConstant[kMaxConstants]) const
{
    // Zero makes ApplyConstants write nothing, which suits a kind without constants.
    return 0;
}

void eMaterialProperty::ApplyConstants(eDrawContext& dc, const eCamera& camera, bool shaderFlag,
                                       const unsigned short* slots, int slotCount) const
{
    // An override may fill at most kMaxConstants rows. The rows lie one after another, so the
    // second constant starts at float 4 of the pointer passed on.
    tConstant constants[kMaxConstants];
    const int count = ComputeConstants(dc, camera, slotCount, constants);
    if (count > 0)
        dc.SetShaderConstants(shaderFlag, slots, count, &constants[0][0]);
}

bool eMaterialProperty::ReadHeader(cReadBlock& block, cFile& file, unsigned valueSize)
{
    if (block.GetVersion() != 1)
        return Fail(block);
    bool ok = false;
    {
        // The inner scope ends the header block before the outer block's remaining bytes are
        // measured.
        cReadBlock header(file, 3, true);
        // Four bytes cover the fields: two for the id, one for the byte and one for the index.
        ok = header.GetVersion() == 3 && header.GetRemaining() >= 4;
        if (ok)
        {
            header.Read(m_nPropertyId);
            header.Read(m_nPropertyByte);
            header.Read(m_nPropertyIndex);
        }
        else
            header.Skip();
    }
    if (!ok || block.GetRemaining() < valueSize)
        return Fail(block);
    return true;
}

bool eMaterialProperty::Fail(cReadBlock& block)
{
    block.Skip();
    return false;
}

void eMaterialProperty::CopyHeader(const eMaterialProperty& from)
{
    m_nPropertyByte = from.m_nPropertyByte;
    m_nPropertyIndex = from.m_nPropertyIndex;
    m_nPropertyId = from.m_nPropertyId;
}

void eMaterialProperty::SetHandleValue(cHandle& handle, const void* value)
{
    uint32_t v = 0;
    // Copying bytes makes no demand on the alignment or type of the caller's memory, which must
    // hold 32 bits.
    std::memcpy(&v, value, sizeof v);
    handle = cHandle::FromValue(v);
}

void eMaterialProperty::GetHandleValue(const cHandle& handle, void* value)
{
    const uint32_t v = handle.GetValue();
    std::memcpy(value, &v, sizeof v);
}
