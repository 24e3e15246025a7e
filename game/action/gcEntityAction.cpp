/*
 * Shared helpers for actions that work on entities: number conversion, node names, object slots of
 * the running frame, and hooks for reading stored members. The reading hooks take an untyped
 * member pointer and a block, and the skipping ones consume a stored value without keeping it, so
 * that the next member is read from the right place.
 */
#include "game/action/gcEntityAction.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcEventStackData.h"

#include <cmath>
#include <cstdio>

int32_t gcEntityAction::ToInt(float value)
{
    // NaN is the one value unequal to itself, and it is turned into 0 before the conversion.
    return value != value ? 0 : cFloatToInt(value);
}

bool gcEntityAction::BuildNodeName(cName* out, const cName& name, const gcDesiredValue& index)
{
    // An index that is not set leaves the name as it is; otherwise the number is appended, so
    // "arm" with 3 becomes "arm3" and with -1 "arm-1".
    if (!IsSet(index))
    {
        *out = name;
        return true;
    }
    char text[2 * cName::kFieldSize];
    const int length = std::snprintf(text, sizeof text, "%s%i", name.Get(), GetInt(index));
    // snprintf answers the full length even when it had to cut the text, and a negative number on
    // error, so this one test catches both. A name that is too long is refused, never shortened to
    // one that might match another node.
    const bool fits = length >= 0 && length <= cName::kMaxLength;
    out->SetText(fits ? text : nullptr);
    return fits;
}

bool gcEntityAction::SetSlot(gcEventStackData* data, int slot, cBase* object)
{
    if (!data || !IsSlot(slot))
        return false;
    data->m_pObjects[slot] = object;
    return true;
}

cBase* gcEntityAction::GetSlot(const gcEventStackData* data, int slot)
{
    return data && IsSlot(slot) ? data->m_pObjects[slot] : nullptr;
}

void gcEntityAction::LowerCaseName(cName& name)
{
    gcEntityGeomConfig::LowerCaseNodeName(name);
}

bool gcEntityAction::ReadName(void* member, cReadBlock& block, cMemPool*)
{
    cName& name = *static_cast<cName*>(member);
    const bool ok = name.Read(block);
    // Runs even after a failed read; the answer is still that of the read.
    LowerCaseName(name);
    return ok;
}

void gcEntityAction::CopyName(void* member, const void* source)
{
    *static_cast<cName*>(member) = *static_cast<const cName*>(source);
}

float gcEntityAction::ToScale(float value)
{
    constexpr float kMinScale = 0.00001f;
    // Zero, negative numbers, NaN and infinity all become 0.00001, so the result is always finite
    // and above zero.
    return std::isfinite(value) && value > kMinScale ? value : kMinScale;
}

bool gcEntityAction::SkipOperand(void*, cReadBlock& block, cMemPool*)
{
    return gcDesiredValue::SkipRead(block);
}

bool gcEntityAction::SkipByte(void*, cReadBlock& block, cMemPool*)
{
    uint8_t unused = 0;
    return block.Read(unused);
}

bool gcEntityAction::SkipWord(void*, cReadBlock& block, cMemPool*)
{
    uint32_t unused = 0;
    return block.Read(unused);
}

bool gcEntityAction::SkipBlock(void*, cReadBlock& block, cMemPool*)
{
    // The nested block lies inside this one; a broken header fails the read.
    if (block.GetRemaining() < cReadBlock::kHeaderSize)
        return false;
    cReadBlock inner(block.GetFile());
    // Validity is taken before the skip, and the skip happens either way.
    const bool valid = inner.IsValid();
    inner.Skip();
    return valid;
}
