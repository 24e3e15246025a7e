/*
 * Loads, copies and resolves the stored settings of a light. Read takes the base part, the kind
 * handle, the mode and the layer itself, then hands the rest of the run to eLightProperties, which
 * also copies the settings between two templates. The kind handle is resolved anew on each
 * look-up, and GetInstanceType goes through the same type check.
 */
#include "engine/geom/eLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eLightProperties.h"
#include "engine/geom/eLightTypeTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(eLightTemplate, "Light Template", 0x1553E3, &eLightTemplate::New, nullptr, nullptr, 0)

bool eLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eDynamicGeomTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    m_kindTemplate.Empty();
    // The chain follows the stored order and stops at the first read that fails, so reordering the
    // terms would shift each later value.
    const bool ok = m_kindTemplate.Read(block, pool) && block.Read(m_nLightMode) && block.Read(m_nMaterialLayer) &&
                    eLightProperties::ReadStoredRun(block, pool, *this);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

const eLightTypeTemplate* eLightTemplate::GetKindTemplate() const
{
    // A light template naming a light template (itself, say) would make
    // every look-up through it go round for ever: only kind templates count.
    const eGeomTemplate* kind = m_kindTemplate.Get();
    return kind && kind->IsA(eLightTypeTemplate::Type()) ? static_cast<const eLightTypeTemplate*>(kind) : nullptr;
}

const cType* eLightTemplate::GetInstanceType() const
{
    const eLightTypeTemplate* kind = GetKindTemplate();
    return kind ? kind->GetInstanceType() : nullptr;
}

void eLightTemplate::AssignCopy(const cBase* source)
{
    // Self-assignment and foreign types leave the template untouched; the type check is what makes
    // the cast below valid.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eLightTemplate& other = *static_cast<const eLightTemplate*>(source);
    cObject::operator=(other);
    // The kind handle is copied here, apart from the settings that CopySettings takes over.
    m_kindTemplate = other.m_kindTemplate;
    eLightProperties::CopySettings(*this, other);
}

void eLightTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_kindTemplate.Get(), mark, this, callback, user, pass);
    VisitReference(m_attenuationTexture.Get(), mark, this, callback, user, pass);
    VisitReference(m_colorGraph.Get(), mark, this, callback, user, pass);
    VisitReference(m_intensityGraph.Get(), mark, this, callback, user, pass);
}
