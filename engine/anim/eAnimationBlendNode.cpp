/*
 * Reads, copies and walks the references of one blend node. Read takes four block layouts to the
 * same form in memory: flags, inputs with explicit positions and, from version 4, a blend
 * parameter. Values go straight into the members, so a node whose Read returned false may be
 * partly filled. ReadInputs sizes the input array after checking that the block can hold the
 * stored count.
 */
#include "engine/anim/eAnimationBlendNode.h"

#include "core/cHandle.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eAnimationBlendNode, "Animation Blend Node", 0x2F9, &eAnimationBlendNode::New, nullptr, nullptr, 0)

namespace
{
bool ReadInputs(cReadBlock& block, uint32_t version, cArray<eAnimationBlendNodeInput>& inputs)
{
    if (version == 1)
    {
        unsigned char count = 0;
        if (!block.CanHold(1, 1) || !block.Read(count) || !block.CanHold(count, 1))
            return false;
        inputs.SetSize(count);
        if (inputs.GetSize() != count)
            return false;
        for (int j = 0; j < count; ++j)
        {
            unsigned char b = 0;
            if (!block.Read(b))
                return false;
            eAnimationBlendNodeInput& input = inputs[j];
            // The low bit is the kind and the other seven the index, so 7 gives blend node 3 and 6
            // gives clip config 3. Three inputs land at 0, 0.5 and 1.
            input.isBlendNode = (b & 1) != 0;
            input.index = static_cast<uint8_t>(b >> 1);
            // Evenly spread over 0 to 1; a lone input sits at 0.
            input.position = count > 1 ? static_cast<float>(j) / static_cast<float>(count - 1) : 0.0f;
        }
        return true;
    }
    unsigned count = 0;
    // One input takes six bytes: a flag, an index and a four-byte float.
    if (!block.CanHold(1, 4) || !block.Read(count) || !block.CanHold(count, 6))
        return false;
    const int n = static_cast<int>(count);
    inputs.SetSize(n);
    if (inputs.GetSize() != n)
        return false;
    for (int j = 0; j < n; ++j)
    {
        eAnimationBlendNodeInput& input = inputs[j];
        if (!block.Read(input.isBlendNode) || !block.Read(input.index) || !block.Read(input.position))
            return false;
    }
    return true;
}
} // namespace

bool eAnimationBlendNode::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(4);
    unsigned dropped = 0;
    if (ok && version <= 3)
    {
        // A reference the node no longer keeps, read in the pool that holds
        // the node.
        cMemPool* home = cMemPool::GetPoolFromPtr(this);
        // The old reference is read and dropped so that the flags after it are found at the right
        // place.
        ok = cHandle().SkipRead(block, home ? home : pool) && block.CanHold(1, 4) && block.Read(dropped);
    }
    ok = ok && block.CanHold(1, 1) && block.Read(m_flags) && ReadInputs(block, version, m_inputs);
    if (ok && version <= 2)
    {
        // Words the node no longer uses.
        ok = block.CanHold(version == 2 ? 3 : 1, 4) && block.Read(dropped);
        if (ok && version == 2)
            ok = block.Read(dropped) && block.Read(dropped);
    }
    if (ok && version >= 4)
        ok = block.Read(m_blendParameter);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eAnimationBlendNode::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eAnimationBlendNode* other = static_cast<const eAnimationBlendNode*>(source);
    m_flags = other->m_flags;
    m_blendParameter = other->m_blendParameter;
    m_inputs = other->m_inputs;
}

void eAnimationBlendNode::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                          unsigned pass)
{
    // Inputs are plain indices, so the blend parameter is the one reference this class adds.
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_blendParameter.Get(), mark, this, callback, user, pass);
}
