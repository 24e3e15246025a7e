/*
 * Loads, copies and visits the settings of a radar node and names the instance type that puts them
 * to use. The node does no radar work itself: the instance looks up its node and takes size,
 * capacity, flags and names from it. Read, AssignCopy and VisitReferences each list the fields by
 * hand, so a new field has to be added to the ones that concern it.
 */
#include "game/ui/gcUIRadar.h"

#include "core/cReadBlock.h"
#include "game/script/gcConstant.h"
#include "game/ui/gcUIRadarInstance.h"

C_REFLECTED_TYPE(gcUIRadar, "UI Radar", 0xE114461D, &gcUIRadar::New, nullptr, nullptr, 0)

bool gcUIRadar::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    if (block.GetVersion() != kVersion || !gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The numbers and the constant are read aside and kept only when they
    // all read; the enumeration values read in place, so that whatever they
    // load comes from the node's pool.
    uint32_t flags = 0;
    int32_t maxBlips = 0;
    mVec2 size;
    cHandleT<gcConstant> scale;
    // The order of the operands is the stored order, and || stops at the first failure. Reordering
    // them would put the numbers in the wrong fields.
    if (!block.Read(flags) || !block.Read(maxBlips) || !block.Read(size.x) || !block.Read(size.y) ||
        !scale.Read(block, pool))
    {
        gcTreeRead::MarkDamaged();
        block.Skip();
        return false;
    }
    m_radarFlags = flags;
    m_maxBlips = maxBlips;
    m_size = size;
    m_scale = scale;
    // The list follows the stored order too. The numbers are already assigned by now, so a false
    // result from here does not mean an untouched node.
    for (cEnumerationValue* v :
         {&m_sourceRelationship, &m_category, &m_kindVariable, &m_blipSpriteSet, &m_stalkSpriteSet})
        if (!block.Read(1, v))
        {
            gcTreeRead::MarkDamaged();
            block.Skip();
            return false;
        }
    return true;
}

void gcUIRadar::AssignCopy(const cBase* source)
{
    // A source of a derived class is accepted, and its radar part is copied.
    if (!source || source == this || !source->IsA(gcUIRadar::Type()))
        return;
    const gcUIRadar& other = *static_cast<const gcUIRadar*>(source);
    gcUIWidget::operator=(other);
    m_radarFlags = other.m_radarFlags;
    m_size = other.m_size;
    m_maxBlips = other.m_maxBlips;
    m_scale = other.m_scale;
    m_sourceRelationship = other.m_sourceRelationship;
    m_category = other.m_category;
    m_kindVariable = other.m_kindVariable;
    m_blipSpriteSet = other.m_blipSpriteSet;
    m_stalkSpriteSet = other.m_stalkSpriteSet;
}

void gcUIRadar::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcUIWidget::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_scale.Get(), mark, this, callback, user, pass);
    for (const cEnumerationValue* v :
         {&m_sourceRelationship, &m_category, &m_kindVariable, &m_blipSpriteSet, &m_stalkSpriteSet})
        cObject::VisitReference(v->Get(), mark, this, callback, user, pass);
}

const cType* gcUIRadar::GetInstanceType() const
{
    // Instances of this type check that their node is a gcUIRadar before using it, so the two
    // classes belong together.
    return gcUIRadarInstance::Type();
}
