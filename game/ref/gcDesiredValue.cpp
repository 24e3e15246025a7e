/*
 * Copies, reads, skips and names a number operand, leaving ownership of the expression to m_value.
 * Read and SkipRead open the same nested block, one to fill the operand and one to pass over it.
 */
#include "game/ref/gcDesiredValue.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"

gcDesiredValue& gcDesiredValue::operator=(const gcDesiredValue& other)
{
    m_value = other.m_value;
    return *this;
}

bool gcDesiredValue::Read(cReadBlock& block)
{
    cReadBlock nested(block.GetFile(), 1, false);
    if (!nested.IsValid())
    {
        nested.Skip();
        return false;
    }
    const bool ok = m_value.ReadElement(nested);
    if (!ok)
        nested.Skip();
    return ok;
}

bool gcDesiredValue::SkipRead(cReadBlock& block)
{
    cReadBlock nested(block.GetFile(), 1, false);
    // Validity is taken before Skip, which runs for a broken block too.
    const bool valid = nested.IsValid();
    nested.Skip();
    return valid;
}

void gcDesiredValue::AppendName(char* out, int capacity) const
{
    // Expressions name themselves in a 256-character buffer.
    char name[256] = "0";
    if (const gcExpression* value = GetValue())
        value->GetName(name);
    cStrCat(out, name, capacity);
}
