/*
 * Reads, copies and walks script nodes from a table of their members, so a node class describes
 * its fields instead of coding each operation. Read checks the block version, lets the base part
 * read first, then fills the members in table order. Each member supplies its own operations, and
 * optional hooks in the description finish the work.
 */
#include "game/script/gcNodeFrame.h"

namespace gcNodeFrame
{
namespace
{
bool ReadMembers(cBase& node, cReadBlock& block, const gcNodeDescription& frame)
{
    const uint32_t version = block.GetVersion();
    cMemPool* pool = PoolOf(&node);
    for (int i = 0; i < frame.count; ++i)
    {
        const gcNodeMember& member = frame.members[i];
        // A member held from version 2 to 3 is passed over in a version 1 block: nothing is read
        // for it and it keeps its value.
        if (!member.IsHeldBy(version))
            continue;
        if (!member.ops->read(member.at(node), block, pool))
            return false;
        // The cast is unchecked, so trim may be set only on members that are arrays of
        // gcExpression.
        if (member.trim)
            gcExpression::TrimExpressionArray(*static_cast<cBaseArrayT<gcExpression>*>(member.at(node)));
    }
    // Conversion waits until the members are read, so it can combine several of them.
    if (frame.convert)
        frame.convert(node, version);
    // A block of this version ends for the reader here: what else it holds
    // is passed over, and it counts as read.
    if (frame.endsAfterMembers && frame.endsAfterMembers(version))
        block.Skip();
    return true;
}
} // namespace

bool Read(cBase& node, cFile& file, const gcNodeDescription& frame, bool (*readBase)(cBase&, cFile&, cMemPool*))
{
    cReadBlock block(file, 0, true);
    // The base part skips its own blocks when it rejects them.
    if (!frame.Accepts(block.GetVersion()) || !readBase(node, file, PoolOf(&node)) ||
        !ReadMembers(node, block, frame))
    {
        // Skipping the rest lets the enclosing reader go on after this block. Members already read
        // keep their new values.
        block.Skip();
        return false;
    }
    return true;
}

void AssignCopy(cBase& node, const cBase& source, const gcNodeDescription& frame)
{
    // The member accessor takes a non-const node; the source is only meant to be read from here.
    cBase& from = const_cast<cBase&>(source);
    for (int i = 0; i < frame.count; ++i)
    {
        const gcNodeMember& member = frame.members[i];
        member.ops->copy(member.at(node), member.at(from));
    }
    if (frame.copied)
        frame.copied(node, source);
}

void VisitReferences(cBase& node, const gcNodeDescription& frame, unsigned mark, cBase* from,
                     cVisitCallback callback, void* user, unsigned pass)
{
    // The qualified call bypasses virtual dispatch. A plain call would re-enter a node's override
    // that forwards here.
    node.cBase::VisitReferences(mark, from, callback, user, pass);
    for (int k = 0; k < frame.count; ++k)
    {
        // An order of {2, 0, 1} visits member 2 first; the table needs one valid index for each
        // member.
        const gcNodeMember& member = frame.members[frame.walkOrder ? frame.walkOrder[k] : k];
        if (member.ops->visit)
            member.ops->visit(member.at(node), mark, &node, callback, user, pass);
    }
}
} // namespace gcNodeFrame
