/*
 * Loads, copies and visits a sound graph. Read takes the versioned block into locals, turns old
 * input numbers into the present ones and assigns the fields only when everything has been read.
 * The curve is held by handle and named to the visitor as the graph's one reference beyond those
 * of the object part.
 */
#include "engine/audio/eSoundGraph.h"

#include "core/cReadBlock.h"
#include "engine/graph/eDataGraphObject.h"

C_REFLECTED_TYPE(eSoundGraph, "Sound Graph", 0x309, &eSoundGraph::New, "SoundGraphs", "sgr", 5)

namespace
{
// Inputs of versions 1 to 4: 0 was a script parameter (base given by the
// stored word after it), 1 the time, 2 the random value, 3 what now is 2.
int32_t ConvertOldInput(int32_t input, int32_t parameterBase)
{
    switch (input)
    {
    case 3:
        return 2;
    case 0:
        // Parameter inputs start at 3, so a stored base of 2 gives 5, the input of parameter 2.
        // The sum is made unsigned so that a huge base wraps instead of overflowing a signed
        // integer.
        return static_cast<int32_t>(static_cast<uint32_t>(parameterBase) + 3u);
    case 2:
        return 1;
    case 1:
        return 0;
    default:
        return input;
    }
}
} // namespace

bool eSoundGraph::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion) && cObject::Read(file, pool);
    uint32_t flags = 0;
    int32_t input = 0;
    int32_t output = 0;
    ok = ok && block.Read(flags) && block.Read(input) && block.Read(output);
    if (ok && version <= 4)
    {
        int32_t parameterBase = 0;
        ok = block.Read(parameterBase);
        input = ConvertOldInput(input, parameterBase);
    }
    if (ok && version <= 2)
    {
        // The value is not used, but a block that ends before this word is refused.
        uint32_t dropped = 0;
        ok = block.Read(dropped);
    }
    // Versions 1 to 3 store no curve, so this empty handle replaces the one the graph had.
    cHandleT<eDataGraphObject> curve;
    if (ok && version >= 4)
        ok = curve.Read(block, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_flags = flags;
    m_eInput = static_cast<eInput>(input);
    m_eOutput = static_cast<eOutput>(output);
    m_curve = curve;
    Reset(pool, false);
    return true;
}

void eSoundGraph::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundGraph* other = static_cast<const eSoundGraph*>(source);
    cObject::operator=(*other);
    m_flags = other->m_flags;
    m_eInput = other->m_eInput;
    m_eOutput = other->m_eOutput;
    m_curve = other->m_curve;
}

void eSoundGraph::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_curve.Get(), mark, this, callback, user, pass);
}
