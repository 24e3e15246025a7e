/*
 * Loads, copies, visits and draws a step made of a list of material handles. Read fills the list
 * after the base step's part, and Draw walks it in stored order, so later materials are drawn
 * after earlier ones.
 */
#include "engine/render/eRenderQuad.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterial.h"

C_REFLECTED_TYPE(eRenderQuad, "Fullscreen Quads", 0x2225728C, &eRenderQuad::New, nullptr, nullptr, 0)

eRenderQuad::~eRenderQuad() = default;

bool eRenderQuad::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !eRenderEntry::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const bool ok = block.Read(m_materials);
    // Runs even when the list could not be read in full; the failure is reported only afterwards,
    // through ok.
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

void eRenderQuad::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eRenderEntry::AssignCopy(source);
    m_materials = static_cast<const eRenderQuad*>(source)->m_materials;
}

void eRenderQuad::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    eRenderEntry::VisitReferences(mark, from, callback, user, pass);
    // The base call reports this step as reached from the caller's object; the materials are
    // reported as reached from this step.
    for (int i = 0; i < m_materials.GetSize(); ++i)
        cObject::VisitReference(m_materials[i].Get(), mark, this, callback, user, pass);
}

int eRenderQuad::Draw(eDrawContext& dc, bool, const eCamera& camera, const eViewport& viewport,
                      eDrawContext::eInfoGroup*, int groupIndex) const
{
    for (int i = 0; i < m_materials.GetSize(); ++i)
        if (const eMaterial* material = m_materials[i].Get())
            dc.DrawQuad(camera, material, viewport, 0, 0);
    return groupIndex;
}
