/*
 * Loads, copies and traverses materials, and keeps their property lists in step with their
 * templates. Read fills the fields from a versioned block, clears the stored stamp and ends in
 * Reset, which compares the list with the template's definitions and calls RebuildProperties when
 * they differ. The cull-flag and pixel-format queries both go through GetAnsweringState, so they
 * speak for the same render state.
 */
#include "engine/material/eMaterial.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/material/eTexture.h"

#include <vector>

C_REFLECTED_TYPE(eMaterial, "Material", 0x10, &eMaterial::New, "Materials", "mtl", 5)

namespace
{
constexpr uint32_t kFirstFullVersion = 16;
} // namespace

eMaterial::~eMaterial()
{
    // The console record hangs on a raw pointer, which no member destructor would free.
    PlatformFree();
}

bool eMaterial::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    // The object part lies in the file ahead of the material's own fields, so it is read before
    // the first field is taken from the block, and only when the version is known.
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Older materials keep their object part only; files rely on their
    // being accepted.
    if (v < kFirstFullVersion)
    {
        block.Skip();
        return true;
    }
    uint32_t count = 0;
    // The array size is an int, so a count above 0x7FFFFFFF would turn negative in the casts
    // below. The count is also held against what the block can contain, at the smallest stored
    // size of a handle, before any memory is asked for.
    if (!block.Read(m_template) || !block.Read(count) || count > 0x7FFFFFFFu ||
        !block.CanHold(count, cStoredSize<cHandleT<eMaterial>>::kMin))
    {
        block.Skip();
        return false;
    }
    m_layerMaterials.SetSize(static_cast<int>(count));
    // With a list shorter than count the loop would leave stored handles unread, and the layer
    // would then be read from the wrong position.
    if (m_layerMaterials.GetSize() != static_cast<int>(count))
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < m_layerMaterials.GetSize(); ++i)
        if (!block.Read(m_layerMaterials[i]))
        {
            block.Skip();
            return false;
        }
    if (!block.Read(m_layer) || !m_properties.Read(block) || !m_renderState.Read(block))
    {
        block.Skip();
        return false;
    }
    if (v == kNewestVersion)
        PlatformRead(file, pool);
    // A stamp kept from before the read could equal the template's and make Reset return without
    // comparing the properties just read.
    m_nRevisionStamp = 0;
    Reset(pool, false);
    return true;
}

void eMaterial::Reset(cMemPool* pool, bool flag)
{
    m_bHasProcedural = eMaterialProperty::AnyProcedural(m_properties);
    // The own state is reset ahead of the early returns, so this happens even without a template
    // or with an unchanged stamp.
    if (eMaterialRenderState* state = m_renderState.Get())
        state->Reset(pool, flag);
    const eMaterialTemplate* materialTemplate = m_template.Get();
    if (!materialTemplate)
    {
        // With no definitions to hold the values against, the list goes. The zero stamp makes a
        // template that arrives later, with a stamp other than zero, count as unchecked.
        m_properties.RemoveAll();
        m_nRevisionStamp = 0;
        return;
    }
    if (m_nRevisionStamp == materialTemplate->m_nRevisionStamp)
        return;
    m_nRevisionStamp = materialTemplate->m_nRevisionStamp;
    const int count = materialTemplate->GetNumMaterialProperties();
    // The comparison goes by position, so order matters: definitions A, B, C against own
    // properties B, A, C have equal sizes but differ at index 0, and the list is rebuilt. An empty
    // entry on either side also counts as a difference.
    bool same = m_properties.GetSize() == count;
    for (int i = 0; same && i < count; ++i)
    {
        const eMaterialProperty* own = m_properties[i];
        const eMaterialProperty* definition = materialTemplate->m_properties[i];
        same = own && definition && own->Matches(*definition);
    }
    // Without a pool from the caller the copies go into the pool this material itself lies in.
    if (!same)
        RebuildProperties(*materialTemplate, pool ? pool : cMemPool::GetPoolFromPtr(this));
}

// Builds the complete new list beside the old one and then swaps the contents. With definitions A,
// B, C and own properties C, A, D, the result is the own A, a copy of the template's B and the own
// C, while D is dropped.
void eMaterial::RebuildProperties(const eMaterialTemplate& materialTemplate, cMemPool* pool)
{
    const int count = materialTemplate.GetNumMaterialProperties();
    // The new entries are copied before the old list goes: each keeps the
    // value of the first old property that matches its definition.
    std::vector<cBase*> rebuilt(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        const eMaterialProperty* definition = materialTemplate.m_properties[i];
        // The slot stays null rather than being closed up, so later properties keep the index of
        // their definition.
        if (!definition)
            continue;
        const eMaterialProperty* from = definition;
        for (int j = 0; j < m_properties.GetSize(); ++j)
            if (m_properties[j] && m_properties[j]->Matches(*definition))
            {
                from = m_properties[j];
                break;
            }
        rebuilt[static_cast<size_t>(i)] = from->Copy(pool, this);
    }
    m_properties.RemoveAll();
    m_properties.SetSize(count);
    // If the list could not grow to count, the copies are held by nothing but the local vector and
    // are deleted below. Deleting a null slot does nothing.
    const bool sized = m_properties.GetSize() == count;
    for (int i = 0; i < count; ++i)
    {
        if (sized)
            m_properties.cBaseArray::Set(i, rebuilt[static_cast<size_t>(i)]);
        else
            delete rebuilt[static_cast<size_t>(i)];
    }
}

void eMaterial::AssignCopy(const cBase* source)
{
    // A null source, one of another class or the material itself leaves everything as it is.
    if (!source || !source->IsA(Type()) || source == this)
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eMaterial*>(source);
    m_template = from->m_template;
    m_layerMaterials = from->m_layerMaterials;
    m_layer = from->m_layer;
    m_properties = from->m_properties;
    m_renderState = from->m_renderState;
    // The flag can be taken over without a new scan because the property list it describes was
    // copied with it.
    m_bHasProcedural = from->m_bHasProcedural;
}

// The base class gets the caller's from, while the material's own references are reported with
// this material as the one that refers to them.
void eMaterial::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_properties.GetSize(); ++i)
        cObject::VisitReference(m_properties[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_layerMaterials.GetSize(); ++i)
        cObject::VisitReference(m_layerMaterials[i].Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_template.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_layer.Get(), mark, this, callback, user, pass);
    // The console record names its texture and owns its coordinate
    // generator: they are the material's references too, or a texture only
    // the record names would be cleaned away while the material still draws
    // with it (the clean after a region leaves keeps only what is visited).
    if (const ePlatformData* data = m_pPlatformData)
    {
        cObject::VisitReference(data->m_texture.Get(), mark, this, callback, user, pass);
        cObject::VisitReference(data->m_pTexCoordGen, mark, this, callback, user, pass);
    }
}

// The choice falls on a whole state, not on single groups: an own state answers for every field,
// even in groups its override mask does not mark.
const eMaterialRenderState* eMaterial::GetAnsweringState() const
{
    if (const eMaterialRenderState* own = m_renderState.Get())
        return own;
    const eMaterialTemplate* materialTemplate = m_template.Get();
    return materialTemplate ? materialTemplate->m_renderState.Get() : nullptr;
}

uint16_t eMaterial::GetCullFlags() const
{
    const eMaterialRenderState* state = GetAnsweringState();
    return state ? state->m_nCullFlags : kCullFlagsUnresolved;
}

int eMaterial::GetPixelFormat() const
{
    const eMaterialRenderState* state = GetAnsweringState();
    if (!state)
        return 0;
    // The alpha test is asked first, so an alpha-tested material without culling gives 2 and not
    // 1.
    if (state->m_nFlags & eMaterialRenderState::kFlagAlphaTest)
        return 2;
    return state->m_nCullMode == eMaterialRenderState::kCullNone ? 1 : 0;
}
