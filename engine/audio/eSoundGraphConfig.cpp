/*
 * Reads, copies and visits one graph binding. Mask and graph are read into locals first, so a
 * failed read changes neither.
 */
#include "engine/audio/eSoundGraphConfig.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/audio/eSoundGraph.h"

C_REFLECTED_TYPE(eSoundGraphConfig, "Sound Graph Config", 0x30B, &eSoundGraphConfig::New, nullptr, nullptr, 0)

bool eSoundGraphConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    uint32_t mask = 0;
    cHandleT<eSoundGraph> graph;
    // The conditions run from left to right, so no field is read from a block of another version.
    if (block.GetVersion() != kVersion || !block.Read(mask) || !graph.Read(block, pool))
    {
        block.Skip();
        return false;
    }
    // Bit i stands for track i, as AppliesTo tests it: 0x5 names tracks 0 and 2.
    m_trackMask = mask;
    m_graph = graph;
    return true;
}

void eSoundGraphConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSoundGraphConfig* other = static_cast<const eSoundGraphConfig*>(source);
    m_graph = other->m_graph;
    m_trackMask = other->m_trackMask;
}

void eSoundGraphConfig::VisitReferences(unsigned mark, cBase*, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReference(m_graph.Get(), mark, this, callback, user, pass);
}
