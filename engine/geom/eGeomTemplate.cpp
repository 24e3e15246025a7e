/*
 * Reads and copies the cObject part of a geom template, and makes, keeps or empties an owner's
 * geom slot so that it matches a given template.
 */
#include "engine/geom/eGeomTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"

C_REFLECTED_TYPE(eGeomTemplate, "Geom Template", 0x20, nullptr, "GeomTemplates", "gt", 5)

bool eGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eGeomTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eGeomTemplate*>(source));
}

void eGeomTemplate::CreateAndResetInstance(cMemPool* pool, cBase* owner, const eGeomTemplate* geomTemplate,
                                           eGeom** slot)
{
    if (!geomTemplate)
    {
        delete *slot;
        *slot = nullptr;
        return;
    }
    // A geom already made from this very template is kept and only reset below, so a repeated call
    // creates nothing.
    if (!*slot || (*slot)->GetTemplate() != geomTemplate)
    {
        delete *slot;
        *slot = nullptr;
        if (const cType* type = geomTemplate->GetInstanceType())
        {
            cBase* made = type->New(pool, owner);
            // New hands back a cBase, so its type is checked before the cast; an object that is no
            // geom is deleted and the slot stays null.
            if (made && made->IsA(eGeom::Type()))
            {
                *slot = static_cast<eGeom*>(made);
                (*slot)->SetTemplatePointer(const_cast<eGeomTemplate*>(geomTemplate));
            }
            else
            {
                delete made;
            }
        }
    }
    if (*slot)
        (*slot)->Reset(pool, true);
}
