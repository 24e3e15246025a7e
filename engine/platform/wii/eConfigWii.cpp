/*
 * Loads and copies the console's part of the engine configuration: Read and AssignCopy each let
 * the base class do its share first and then handle the three console fields, which are stored in
 * a block of version 1.
 */
#include "engine/platform/wii/eConfigWii.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eConfigWii, "Engine Config (wii)", 0x00000006, &eConfigWii::New, nullptr, nullptr, 0)

eConfigWii::eConfigWii(cBase* owner) : eConfigBase(owner) {}

eConfigWii::~eConfigWii() = default;

bool eConfigWii::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The base fields lie inside this block, ahead of the console's three, so they have to be read
    // first.
    if (block.GetVersion() != 1 || !eConfigBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    bool ok = block.Read(m_bClassicControllerSupport);
    ok &= block.Read(m_nMaxControllers);
    ok &= block.Read(m_bCropWideMovies);
    if (!ok)
        block.Skip();
    return ok;
}

void eConfigWii::AssignCopy(const cBase* source)
{
    // A configuration of another class, even the plain engine one, is not copied.
    if (!source || !source->IsA(eConfigWii::Type()))
        return;
    eConfigBase::AssignCopy(source);
    const eConfigWii* s = static_cast<const eConfigWii*>(source);
    m_bClassicControllerSupport = s->m_bClassicControllerSupport;
    m_nMaxControllers = s->m_nMaxControllers;
    m_bCropWideMovies = s->m_bCropWideMovies;
}
