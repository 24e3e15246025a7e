/*
 * Keeps a material template usable through construction, loading and copying. Read takes the
 * common fields itself, passes the file to PlatformRead for the console block, and ends with
 * Reset, which derives the procedural flag from the property list. EnsureRenderState serves both
 * the constructor and Read, so that either leaves a render state in place.
 */
#include "engine/material/eMaterialTemplate.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eMaterialTemplate, "MaterialTemplate", 0xE11B2A4A, &eMaterialTemplate::New, "MaterialTemplates",
                 "mtt", 5)

eMaterialTemplate::eMaterialTemplate(cBase* owner)
    : cObject(owner), m_properties(this), m_renderState(this), m_platformObjects(this)
{
    EnsureRenderState();
}

eMaterialTemplate::~eMaterialTemplate()
{
    PlatformFree();
}

void eMaterialTemplate::EnsureRenderState()
{
    if (!m_renderState.Get())
        m_renderState.Set(new (cMemPool::GetPoolFromPtr(this)) eMaterialRenderState(this));
}

bool eMaterialTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The result is kept and tested later, so that EnsureRenderState also runs after a failure and
    // a template that could not be read still has a render state.
    const bool stateRead = m_renderState.Read(block);
    EnsureRenderState();
    // One size check covers all the fields below. Two 16-bit values, a flag and two bytes make 7;
    // version 2 adds a 16-bit count and a 32-bit stamp, 6 more, so it needs 13 bytes left.
    if (!stateRead || !block.Read(m_materialType) || block.GetRemaining() < 7u + (v == 2 ? 6u : 0u))
    {
        block.Skip();
        return false;
    }
    block.Read(m_nTemplateValues[0]);
    block.Read(m_nTemplateValues[1]);
    block.Read(m_bEngineTime);
    block.Read(m_nTemplateBytes[0]);
    block.Read(m_nTemplateBytes[1]);
    if (v == 2)
    {
        block.Read(m_nPropertyCount);
        block.Read(m_nRevisionStamp);
    }
    PlatformRead(file, pool);
    // Reset has to follow PlatformRead, which brings in the properties that the procedural flag is
    // computed from.
    Reset(pool, false);
    return true;
}

void eMaterialTemplate::Reset(cMemPool* pool, bool flag)
{
    m_bHasProcedural = eMaterialProperty::AnyProcedural(m_properties);
    if (eMaterialRenderState* state = m_renderState.Get())
        state->Reset(pool, flag);
}

void eMaterialTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()) || source == this)
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterialTemplate*>(source);
    m_properties = from->m_properties;
    m_renderState = from->m_renderState;
    m_materialType = from->m_materialType;
    m_nTemplateValues[0] = from->m_nTemplateValues[0];
    m_nTemplateValues[1] = from->m_nTemplateValues[1];
    m_nPropertyCount = from->m_nPropertyCount;
    m_bEngineTime = from->m_bEngineTime;
    m_bHasProcedural = from->m_bHasProcedural;
    m_nTemplateBytes[0] = from->m_nTemplateBytes[0];
    m_nTemplateBytes[1] = from->m_nTemplateBytes[1];
    PlatformCopy(*from);
}

void eMaterialTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_properties.GetSize(); ++i)
        cObject::VisitReference(m_properties[i], mark, this, callback, user, pass);
    cObject::VisitReference(m_materialType.Get(), mark, this, callback, user, pass);
    VisitPlatformReferences(mark, callback, user, pass);
}

int eMaterialTemplate::GetNumMaterialProperties() const
{
    // A count of 12 over a list of 9 gives 9, and a count of 4 gives 4. A version 1 block stores
    // no count and leaves the member as it was, 0 in a new template.
    const int count = m_nPropertyCount;
    return count < m_properties.GetSize() ? count : m_properties.GetSize();
}
