/*
 * Loads and copies a shape that is just base fields plus a list of mesh-shape indices, replacing
 * the live list only after the whole block has been read.
 */
#include "engine/collision/eConstrainedShape.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eConstrainedShape, "ConstrainedShape", 0x2D7, &eConstrainedShape::New, nullptr, nullptr, 0)

bool eConstrainedShape::Read(cFile& file, cMemPool* pool)
{
    // Read into a copy, so that a block that fails part-way changes nothing.
    cReadBlock block(file, kVersion, true);
    eConstrainedShape read;
    read.AssignCopy(this);
    int32_t count = 0;
    if (block.GetVersion() != kVersion || !read.eShape::Read(file, pool) || block.GetRemaining() < 4)
    {
        block.Skip();
        return false;
    }
    block.Read(count);
    // Dividing the remaining bytes avoids overflow in count * 4; with 10 bytes left at most 2
    // indices pass. Testing before SetSize keeps a corrupt count from requesting a huge array.
    if (count < 0 || static_cast<uint32_t>(count) > block.GetRemaining() / 4)
    {
        block.Skip();
        return false;
    }
    read.m_meshShapeIndices.SetSize(count);
    // Catches an array that could not grow.
    if (read.m_meshShapeIndices.GetSize() != count)
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < count; ++i)
        block.Read(read.m_meshShapeIndices[i]);
    AssignCopy(&read);
    return true;
}

void eConstrainedShape::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eShape::AssignCopy(source);
    m_meshShapeIndices = static_cast<const eConstrainedShape*>(source)->m_meshShapeIndices;
}
