/*
 * Collects draw records during culling and holds the state with which they are later drawn. Reset
 * and SetCullGroups prepare a context, then each AddInfo call files a record into the lists of the
 * matching groups through AddInfoEx, which takes the records from one array allocated on first
 * use. For drawing, an eState names the material, pass and formats and holds references to
 * procedural textures for its lifetime, and Apply sends camera, material and constants in that
 * order. A small cache of the last material state avoids repeated work, and the light getters look
 * up materials in the current renderer's light set.
 */
#include "engine/render/eDrawContext.h"

#include <algorithm>
#include <cmath>

#include "engine/config/eConfigBase.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererLightSet.h"

// SetDefaults copies these defaults into a context, so a change here reaches an existing context
// only when it calls SetDefaults again.
unsigned eDrawContext::s_nDefaultRenderFlags = 0xFFFD9FFFu;
eColor eDrawContext::s_nDefaultBackgroundColor = eColor(0xFF808080u);
bool eDrawContext::s_bDefaultWireframeEnabled = false;
bool eDrawContext::s_bDefaultLowLODShadows = true;
bool eDrawContext::s_bDefaultEnableForceLOD = false;
int eDrawContext::s_nDefaultForceLOD = 0;
cHandleT<eRenderer> eDrawContext::s_hCurrentRenderer;
cHandleT<eMaterial> eDrawContext::s_hHighlightMaterial;
cHandleT<eMaterialTemplate> eDrawContext::s_hHighlightMaterialTemplate;
cHandleT<eTexture> eDrawContext::s_hHighlightTexture;
void (*eDrawContext::s_pOnRendererChanged)(cHandleT<eRenderer>, cHandleT<eRenderer>) =
    &eDrawContext::OnRendererChanged;
// Backs the record arrays of the contexts. A context that holds records returns them to this pool
// in its destructor, so it has to be destroyed before Uninitialize releases the pool's memory.
cDynamicMemPool eDrawContext::s_cameraBinsPool("CameraBins", 0, 1);

namespace
{
constexpr int kDefaultMaxDrawInfos = 5000;
constexpr int kDefaultMaxPrimaryCulls = 2;
constexpr unsigned kCameraBinsSlack = 4096;

int MaxDrawInfos()
{
    return eConfigBase::s_pInstance ? eConfigBase::s_pInstance->m_nMaxDrawInfos : kDefaultMaxDrawInfos;
}

int MaxPrimaryCulls()
{
    return eConfigBase::s_pInstance ? eConfigBase::s_pInstance->m_nMaxPrimaryCulls : kDefaultMaxPrimaryCulls;
}

// The render state that answers for a material: its own, else its
// template's.
const eMaterialRenderState* AnsweringState(const eMaterial& material, const eMaterialTemplate& materialTemplate)
{
    if (const eMaterialRenderState* own = material.m_renderState.Get())
        return own;
    return materialTemplate.m_renderState.Get();
}
} // namespace

bool eDrawContext::Initialize()
{
    const int infos = MaxDrawInfos() > 0 ? MaxDrawInfos() : 0;
    const int culls = MaxPrimaryCulls() > 0 ? MaxPrimaryCulls() : 0;
    // The sum is done in 64 bits so that the limit below is tested against the true size and not a
    // wrapped one. Negative settings count as 0.
    const uint64_t size = static_cast<uint64_t>(infos) * sizeof(eInfo) +
                          static_cast<uint64_t>(culls) * sizeof(ePrimaryCull) + kCameraBinsSlack;
    if (size > 0x7FFFFFFFu)
        return false;
    s_cameraBinsPool.GetAllocator()->AllocPoolMemory(static_cast<unsigned>(size), nullptr);
    return true;
}

void eDrawContext::Uninitialize()
{
    s_cameraBinsPool.GetAllocator()->FreePoolMemory();
}

eDrawContext::eDrawContext()
    : m_mainViewport(eVideo::GetFullscreenViewport()),
      m_targetViewport(eVideo::GetFullscreenViewport()),
      m_nSpriteRenderPass(GetDefaultRenderPassIndex())
{
    m_orthoLocalToProjection.MakeIdentity();
    m_localToWorld.MakeIdentity();
    m_localToWorldFrame.MakeIdentity();
    m_textureProjection.MakeIdentity();
    for (mMatrix4& m : m_lightShadowProjections)
        m.MakeIdentity();
    m_inverseZProjection.MakeIdentity();
    m_lightPosition.Set(0.0f, 0.0f, 0.0f);
    m_lightDir.Set(0.0f, 0.0f, 0.0f);
    mVec4* zeroed[] = {&m_fixedPointInvScale[0], &m_fixedPointInvScale[1], &m_fixedPointInvScale[2],
                       &m_fixedPointInvScale3, &m_opacity, &m_lightAngle, &m_lightColor, &m_lightColor2,
                       &m_lightRadius, &m_lightRadius2, &m_texelSize, &m_color, &m_reservedVector,
                       &m_lightEnvOffsetScale, &m_lightSpecAmount, &m_reservedVectors[0], &m_reservedVectors[1],
                       &m_csmFades[0], &m_csmFades[1], &m_materialConstant, &m_instanceValue, &m_reservedVector2};
    for (mVec4* v : zeroed)
        *v = mVec4::Zero();
}

eDrawContext::~eDrawContext()
{
    // The record array came from the pool and goes back there, whereas the primary culls are
    // released with delete[]. The two must not be swapped.
    if (m_pInfos)
        s_cameraBinsPool.GetAllocator()->Free(m_pInfos);
    delete[] m_pPrimaryCulls;
}

void eDrawContext::SetDefaults()
{
    m_nRenderFlags = s_nDefaultRenderFlags;
    m_backgroundColor = s_nDefaultBackgroundColor;
    m_bWireframe = s_bDefaultWireframeEnabled;
    m_bLowLODShadows = s_bDefaultLowLODShadows;
    m_bEnableForceLOD = s_bDefaultEnableForceLOD;
    m_nForceLOD = s_nDefaultForceLOD;
}

// Empties the context for a new round of culling. The record array and its capacity are kept for
// reuse; the lists that hang off the groups are not touched here, and their pointers lead into
// that same array.
void eDrawContext::Reset(uint16_t geomCullFlags, uint32_t geomMaskFlags)
{
    m_nGeomCullFlags = geomCullFlags;
    m_nGeomMaskFlags = geomMaskFlags;
    m_nNumInfos = 0;
    m_nNumInfoGroups = 0;
    m_nNumCullGroups = 0;
    m_nNumScissors = 0;
    m_nNumSubCulls = 0;
    m_nNumPrimaryCulls = 0;
    m_pPreDrawGroups = nullptr;
    m_bWorldCullBytes[0] = m_bWorldCullBytes[1] = false;
    m_nCurScissorIndex = -1;
    ClearMaterialCache();
}

// Drops the groups but keeps the records filed so far, so that further culling with another mask
// adds to them.
void eDrawContext::ResetCullGroups(uint32_t geomMaskFlags)
{
    m_nGeomMaskFlags = geomMaskFlags;
    m_nNumCullGroups = 0;
}

void eDrawContext::SetCullGroups(eInfoGroup* const* groups, int count)
{
    m_nNumCullGroups = 0;
    // Groups beyond kMaxCullGroups are dropped without notice, and the rest keep their order.
    for (int i = 0; i < count && i < kMaxCullGroups; ++i)
        m_pCullGroups[m_nNumCullGroups++] = groups[i];
}

// Index 0 stands for both a missing config and a default pass that does not resolve, so callers
// cannot tell these from a pass whose index is 0.
int eDrawContext::GetDefaultRenderPassIndex()
{
    const eRendererConfig* config = eRendererConfig::Get();
    if (!config)
        return 0;
    const eRenderPass* pass = config->m_defaultRenderPass.Get();
    return pass ? pass->m_nIndex : 0;
}

// With a null cached template, the next state that has a template can't match the cache and is
// applied in full. The -1 formats also make it clear the layout words.
void eDrawContext::ClearMaterialCache()
{
    m_pCachedMaterial = nullptr;
    m_pCachedTemplate = nullptr;
    m_pCachedLayer = nullptr;
    m_nCachedPass = -1;
    m_nCachedVertexFormat = -1;
    m_nCachedVertexType = -1;
    m_nCachedPixelFormat = -1;
}

// --- Draw records --------------------------------------------------------------

bool eDrawContext::eInfo::NeedsAlphaBlend() const
{
    // A layer can force blending even when neither the opacity nor the blend mode set a bit in the
    // key.
    return (m_nSortKey & (kSortTranslucent | kSortBlended)) != 0 || (m_pLayer && m_pLayer->IsAlphaBlendForced());
}

uint32_t eDrawContext::MakeSortKey(uint16_t sortFlags, float opacity, int blendMode, const eMaterialLayer* layer)
{
    uint32_t key = sortFlags;
    // An opacity of exactly 1 leaves the translucent bit clear, while 0.99 sets it.
    if (opacity < 1.0f)
        key |= kSortTranslucent;
    if (blendMode != eMaterialRenderState::kBlendNone)
        key |= kSortBlended;
    // The order has eight bits of the key: a stored order beyond -31..224
    // is held at the end of that range instead of spilling into the
    // translucency, blend and depth bits.
    const int32_t order = std::clamp(layer ? layer->m_nDrawOrder : 0, kSortLayerMin, kSortLayerMax);
    // The bias makes the signed order an unsigned number that fits the eight bits, so -31 becomes
    // 0 and 224 becomes 255. A record without a layer sorts as order 0.
    key |= static_cast<uint32_t>(order + kSortLayerBias) << kSortLayerShift;
    return key;
}

// Files the material once into each cull group that has the same material type and does not
// exclude its render state flags. The result is true if at least one group took it; a missing
// material, template or type, or no cull flag in common with the context, gives false.
bool eDrawContext::AddInfo(const eMaterial* material, int vertexFormat, int vertexType, uint32_t cullFlags,
                           uint16_t sortFlags, const eGeom* geom, uint32_t tieBreak, const int16_t* subCulls,
                           float depth, float opacity)
{
    if (!material || !(cullFlags & m_nGeomCullFlags))
        return false;
    const eMaterialTemplate* materialTemplate = material->m_template.Get();
    if (!materialTemplate)
        return false;
    const eMaterialType* type = materialTemplate->m_materialType.Get();
    if (!type)
        return false;
    // The exclusion test and the initial blend mode use the material's state or its template's. A
    // layer's state comes into play later, in AddInfoEx, and can replace the blend mode but not
    // the outcome of the exclusion test.
    const eMaterialRenderState* state = AnsweringState(*material, *materialTemplate);
    const uint16_t stateFlags = state ? state->m_nFlags : 0;
    const eMaterialRenderState::eBlendMode blend = state ? state->m_eBlendMode : eMaterialRenderState::kBlendNone;
    const int pixelFormat = material->GetPixelFormat();
    const cGUID& guid = type->GetGUID();
    bool filed = false;
    for (int i = 0; i < m_nNumCullGroups; ++i)
    {
        eInfoGroup* group = m_pCullGroups[i];
        if (group->m_materialTypeGUID != guid || (group->m_nExclusionMask & stateFlags))
            continue;
        // The compound assignment doesn't short-circuit, so later groups are still offered the
        // record after one has taken it.
        filed |= AddInfoEx(group, material, materialTemplate, blend, 0, vertexFormat, vertexType, pixelFormat,
                           sortFlags, geom, tieBreak, subCulls, depth, opacity);
    }
    return filed;
}

// The form for geometry without a material: the caller supplies type, blend mode and pixel format
// directly. With no render state to ask, the groups' exclusion masks are not consulted, and
// AddInfoEx skips the program check and the layer.
bool eDrawContext::AddInfo(cHandleT<eMaterialType> materialType, eMaterialRenderState::eBlendMode blendMode,
                           int vertexFormat, int vertexType, int pixelFormat, uint32_t cullFlags, uint16_t sortFlags,
                           const eGeom* geom, uint32_t tieBreak, float depth, float opacity)
{
    const eMaterialType* type = materialType.Get();
    if (!type || !(cullFlags & m_nGeomCullFlags))
        return false;
    const cGUID& guid = type->GetGUID();
    bool filed = false;
    for (int i = 0; i < m_nNumCullGroups; ++i)
    {
        eInfoGroup* group = m_pCullGroups[i];
        if (group->m_materialTypeGUID != guid)
            continue;
        filed |= AddInfoEx(group, nullptr, nullptr, blendMode, 0, vertexFormat, vertexType, pixelFormat, sortFlags,
                           geom, tieBreak, nullptr, depth, opacity);
    }
    return filed;
}

bool eDrawContext::AllocInfos()
{
    // The capacity is fixed at allocation, so a later change to the configured maximum doesn't
    // affect a context that already has its array.
    const int capacity = MaxDrawInfos();
    if (capacity <= 0)
        return false;
    void* memory = s_cameraBinsPool.GetAllocator()->Malloc(static_cast<unsigned>(capacity) * sizeof(eInfo),
                                                          alignof(eInfo), __FILE__, __LINE__);
    if (!memory)
        return false;
    m_pInfos = static_cast<eInfo*>(memory);
    m_nInfoCapacity = capacity;
    return true;
}

// Fills one record and links it into the group. Every refusal happens before the record count is
// raised, so a false result leaves both the count and the group's list unchanged.
bool eDrawContext::AddInfoEx(eInfoGroup* group, const eMaterial* material, const eMaterialTemplate* materialTemplate,
                             eMaterialRenderState::eBlendMode blendMode, uint32_t reserved, int vertexFormat,
                             int vertexType, int pixelFormat, uint16_t sortFlags, const eGeom* geom,
                             uint32_t tieBreak, const int16_t* subCulls, float depth, float opacity)
{
    // Until the array exists, the configured maximum stands in for its capacity. A full context
    // refuses new records and doesn't grow.
    if (m_nNumInfos >= (m_pInfos ? m_nInfoCapacity : MaxDrawInfos()))
        return false;
    const eMaterialLayer* layer = nullptr;
    if (material)
    {
        if (!materialTemplate || !materialTemplate->HasPrograms(group->m_nPassIndex, vertexFormat, pixelFormat))
            return false;
        // A template that has gone away leaves the material drawn without one.
        materialTemplate = material->m_template.Get();
        // The group's override wins over the material's own layer, and from here on it decides the
        // draw order and any state overrides.
        layer = group->m_pLayerOverride ? group->m_pLayerOverride : material->m_layer.Get();
        if (const eMaterialRenderState* state = layer ? layer->m_renderState.Get() : nullptr)
        {
            // Alpha test takes precedence over culling: a layer that overrides both, with alpha
            // test on and culling off, gets pixel format 2 and not 1.
            if (state->Overrides(eMaterialRenderState::kGroupAlphaTest) &&
                (state->m_nFlags & eMaterialRenderState::kFlagAlphaTest))
                pixelFormat = 2;
            else if (state->Overrides(eMaterialRenderState::kGroupCull) &&
                     state->m_nCullMode == eMaterialRenderState::kCullNone)
                pixelFormat = 1;
            // This has to come before the sort key is made, which takes its blended bit from the
            // final blend mode.
            if (state->Overrides(eMaterialRenderState::kGroupBlend))
                blendMode = state->m_eBlendMode;
        }
    }
    // Allocated only once a record is certain to be filed, so a context that never files one takes
    // nothing from the pool.
    if (!m_pInfos && !AllocInfos())
        return false;

    // The group lists point straight into this array. That works because the array is never moved
    // or enlarged after AllocInfos.
    eInfo& info = m_pInfos[m_nNumInfos++];
    info.m_pMaterial = material;
    info.m_pTemplate = materialTemplate;
    info.m_pLayer = layer;
    info.m_pGeom = geom;
    info.m_nFlags = subCulls ? kInfoHasSubCulls : 0;
    info.m_nSortKey = MakeSortKey(sortFlags, opacity, blendMode, layer);
    info.m_fOpacity = opacity;
    info.m_fDepth = depth;
    info.m_nTieBreak = tieBreak;
    // A non-null subCulls must point to at least four entries. Without it all four are -1, and
    // kInfoHasSubCulls stays clear.
    for (int i = 0; i < 4; ++i)
        info.m_nSubCulls[i] = subCulls ? subCulls[i] : int16_t(-1);
    info.m_nPassIndex = static_cast<uint8_t>(group->m_nPassIndex);
    // The formats and the pass index are narrowed to bytes, so a value above 255 would be cut off.
    info.m_nVertexFormat = static_cast<uint8_t>(vertexFormat);
    info.m_nVertexType = static_cast<uint8_t>(vertexType);
    info.m_nPixelFormat = static_cast<uint8_t>(pixelFormat);
    // An index of -1, as set by Reset, is stored as 255 in the byte.
    info.m_nScissorIndex = static_cast<uint8_t>(m_nCurScissorIndex);
    info.m_nReserved = reserved;
    // Takes the references for this record's procedural textures, using the pixel format after the
    // layer's overrides. An UnrefTextures call that balances it needs the same pass and formats,
    // or it would look up another property list.
    RefTextures(material, info.m_pTemplate, group->m_nPassIndex, vertexFormat, pixelFormat);
    // Records are pushed at the head, so a group that received A, B and C lists them as C, B, A.
    info.m_pNext = group->m_pInfos;
    group->m_pInfos = &info;
    return true;
}

// --- Procedural textures -------------------------------------------------------

template <class Fn>
void eDrawContext::ForEachProcedural(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                                     int vertexFormat, int pixelFormat, Fn fn)
{
    // The flags let materials without procedural textures skip the property walk altogether.
    if (!materialTemplate || !((material && material->m_bHasProcedural) || materialTemplate->m_bHasProcedural))
        return;
    const cArray<uint16_t>* refs = materialTemplate->GetPropertyRefs(pass, vertexFormat, pixelFormat);
    if (!refs)
        return;
    const int templateCount = materialTemplate->GetNumMaterialProperties();
    for (int i = 0; i < refs->GetSize(); ++i)
    {
        const int p = (*refs)[i];
        const eMaterialProperty* property = nullptr;
        // Indices below the template's material property count belong to the material, the others
        // to the template. With a count of 3, index 1 is the material's property 1 and index 4 the
        // template's property 4. A material whose list is too short yields null, which is skipped
        // and not replaced from the template. Without a material, all indices go to the template.
        if (material && p < templateCount)
            property = p < material->m_properties.GetSize() ? material->m_properties[p] : nullptr;
        else if (p < materialTemplate->m_properties.GetSize())
            property = materialTemplate->m_properties[p];
        if (property && property->IsProcedural())
            fn(*property);
    }
}

void eDrawContext::RefTextures(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                               int vertexFormat, int pixelFormat)
{
    ForEachProcedural(material, materialTemplate, pass, vertexFormat, pixelFormat,
                      [this](const eMaterialProperty& property) { property.RefTexture(*this); });
}

void eDrawContext::UnrefTextures(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                                 int vertexFormat, int pixelFormat)
{
    ForEachProcedural(material, materialTemplate, pass, vertexFormat, pixelFormat,
                      [](const eMaterialProperty& property) { property.UnrefTexture(); });
}

void eDrawContext::ApplyProcedural(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                                   int vertexFormat, int pixelFormat, const eCamera& camera)
{
    ForEachProcedural(material, materialTemplate, pass, vertexFormat, pixelFormat,
                      [this, &camera](const eMaterialProperty& property) { property.GenerateTexture(*this, camera); });
}

// --- Draw state ----------------------------------------------------------------

eDrawContext::eState::eState(eDrawContext& dc, const eCamera* camera, const eMaterial* material,
                             const eMaterialTemplate* materialTemplate, int pass, int vertexFormat, int vertexType,
                             int pixelFormat, const eMaterialLayer* layer, uint32_t changeFlags, uint32_t reserved)
    : m_pMaterial(material),
      m_pTemplate(materialTemplate),
      m_nPassIndex(pass),
      m_nVertexFormat(vertexFormat),
      m_nVertexType(vertexType),
      m_nPixelFormat(pixelFormat),
      m_pLayer(layer),
      m_pCamera(camera),
      m_nChangeFlags(changeFlags),
      m_nReserved(reserved),
      m_pContext(&dc),
      m_bReferenced(materialTemplate &&
                    ((material && material->m_bHasProcedural) || materialTemplate->m_bHasProcedural))
{
    if (!m_bReferenced)
        return;
    // References are taken before the textures are generated and held until the destructor.
    // Without a camera they are taken but nothing is generated.
    dc.RefTextures(material, materialTemplate, pass, vertexFormat, pixelFormat);
    if (camera)
        dc.ApplyProcedural(material, materialTemplate, pass, vertexFormat, pixelFormat, *camera);
}

eDrawContext::eState::~eState()
{
    // Passes the values stored by the constructor so that the release walks the same property
    // list. The context, material and template therefore have to outlive the state.
    if (m_bReferenced)
        m_pContext->UnrefTextures(m_pMaterial, m_pTemplate, m_nPassIndex, m_nVertexFormat, m_nPixelFormat);
}

void eDrawContext::ApplyMaterialState(const eState& state)
{
    if (!state.m_pTemplate)
        return;
    // A match on all seven values means this state was the last one applied, so the platform call
    // is skipped and the change flags stay as the caller gave them.
    if (state.m_pMaterial == m_pCachedMaterial && state.m_pTemplate == m_pCachedTemplate &&
        state.m_pLayer == m_pCachedLayer && state.m_nPassIndex == m_nCachedPass &&
        state.m_nVertexFormat == m_nCachedVertexFormat && state.m_nVertexType == m_nCachedVertexType &&
        state.m_nPixelFormat == m_nCachedPixelFormat)
        return;
    // The layout words depend on the two vertex values and the pixel format alone, so a mere
    // change of material keeps them. The comparison needs the old cached values and must stay
    // ahead of the update below.
    if (state.m_nVertexFormat != m_nCachedVertexFormat || state.m_nVertexType != m_nCachedVertexType ||
        state.m_nPixelFormat != m_nCachedPixelFormat)
        m_nLayoutWords[0] = m_nLayoutWords[1] = 0;
    // Written through a const reference on purpose: ApplyConstantState reads these flags from the
    // same state afterwards and then sends everything.
    state.m_nChangeFlags = kChangeAll;
    m_pCachedMaterial = state.m_pMaterial;
    m_pCachedTemplate = state.m_pTemplate;
    m_pCachedLayer = state.m_pLayer;
    m_nCachedPass = state.m_nPassIndex;
    m_nCachedVertexFormat = state.m_nVertexFormat;
    m_nCachedVertexType = state.m_nVertexType;
    m_nCachedPixelFormat = state.m_nPixelFormat;
    if (state.m_pCamera)
        ApplyMaterialStatePlatform(*state.m_pCamera, state.m_nPassIndex, state.m_nVertexFormat,
                                   state.m_nVertexType, state.m_nPixelFormat, state.m_pMaterial, state.m_pTemplate,
                                   state.m_pLayer);
}

void eDrawContext::ApplyConstantState(const eState& state)
{
    if (!state.m_pTemplate || !state.m_pCamera)
        return;
    // The material bit is added even after a cache hit, so material constants are sent on each
    // call.
    ApplyStatePlatform(*state.m_pCamera, state.m_pMaterial, state.m_pTemplate, state.m_nChangeFlags | kChangeMaterial,
                       state.m_nPassIndex, state.m_nVertexFormat, state.m_nVertexType, state.m_nPixelFormat);
}

void eDrawContext::Apply(const eState& state)
{
    if (state.m_pCamera)
        ApplyCamera(*state.m_pCamera);
    // Has to run before ApplyConstantState, which depends on the change flags raised here.
    ApplyMaterialState(state);
    ApplyConstantState(state);
}

// Equal viewports share one entry, so the table fills only with distinct ones. A new viewport gets
// -1 once kMaxScissors entries are in use.
int eDrawContext::FindOrAddScissor(const eViewport& viewport)
{
    for (int i = 0; i < m_nNumScissors; ++i)
    {
        if (m_scissors[i] == viewport)
            return i;
    }
    if (m_nNumScissors >= kMaxScissors)
        return -1;
    m_scissors[m_nNumScissors] = viewport;
    return m_nNumScissors++;
}

void eDrawContext::SetLocalToWorld(const mOCS& frame, const mVec3& scale)
{
    m_localToWorldFrame = frame;
    // The scale goes into the frame's axes, y to forward and z to up, so m_localToWorldFrame is no
    // longer a pure rotation. A scale of (1, 2, 0.5) gives a largest scale of 2.
    m_localToWorldFrame.basis.right.Scale(scale.x);
    m_localToWorldFrame.basis.forward.Scale(scale.y);
    m_localToWorldFrame.basis.up.Scale(scale.z);
    m_localToWorld.Set(m_localToWorldFrame);
    m_fLargestLocalScale = std::max(scale.x, std::max(scale.y, scale.z));
}

void eDrawContext::SetFixedPointInvScale(float a, float b, float c, float d)
{
    m_fixedPointInvScale[0].Set(a, a, a, 1.0f);
    // Unlike a, c and d, which fill three components, b fills just two; the remaining components
    // are 1.
    m_fixedPointInvScale[1].Set(b, b, 1.0f, 1.0f);
    m_fixedPointInvScale[2].Set(c, c, c, 1.0f);
    m_fixedPointInvScale3.Set(d, d, d, 1.0f);
}

void eDrawContext::SetColor(eColor color)
{
    m_packedColor = color;
    // GetRGBA gets a pointer to x and fills the whole vector from there, which relies on the four
    // floats being contiguous.
    color.GetRGBA(&m_color.x);
}

void eDrawContext::SetInverseZProjection(float nearDist, float farDist, bool ortho)
{
    eCamera::GetInvZProjection(nearDist, farDist, ortho, &m_inverseZProjection);
}

void eDrawContext::SetLightAngle(float degrees)
{
    // Stores the cosine of half the angle, with 0.0174533 converting degrees to radians: 60
    // degrees gives cos 30, about 0.866.
    m_lightAngle.Set(std::cos(degrees * 0.5f * 0.0174533f), 0.0f, 0.0f, 0.0f);
}

mVec4 eDrawContext::MakeLightRadius(float r, float a, float b)
{
    // The bound keeps the divisor negative and away from 0. With r = 10, a = 4 and b = 0.5 it is
    // -2 and the result is (0.1, 4, -0.5, 0); with b = 1 it would be 0 and is held at -0.00001. r
    // itself must not be 0.
    const float m = std::min(a * b - a, -1e-5f);
    return mVec4(1.0f / r, a, 1.0f / m, 0.0f);
}

void eDrawContext::SetLightShadowProjection(const mMatrix4& m, int index)
{
    if (index >= 0 && index < kMaxShadowProjections)
        m_lightShadowProjections[index] = m;
}

void eDrawContext::SetLightCSMDistance(const float* distances, int count)
{
    // Cleared first so that cascades beyond count read as 0 and not as a previous light's
    // distance.
    for (float& d : m_fCSMDistances)
        d = 0.0f;
    const int n = std::min(count, kMaxCascades);
    for (int i = 0; i < n; ++i)
        m_fCSMDistances[i] = distances[i];
}

void eDrawContext::SetLightCSMFade(float distance, float width, int cascade)
{
    if (cascade < 0 || cascade >= kMaxCascades)
        return;
    // Each vector holds two cascades, in xy and zw, so cascade 3 lands in zw of the second one. A
    // distance of 100 with width 20 stores 90 and 0.05, a ramp that goes from 0 at 90 to 1 at 110.
    // The width must not be 0.
    float* pair = &m_csmFades[cascade / 2].x + (cascade % 2) * 2;
    pair[0] = distance - width * 0.5f;
    pair[1] = 1.0f / width;
}

cHandleT<eMaterial> eDrawContext::GetLightSetMtl(int slot) const
{
    // The light set belongs to the renderer of the current primary cull, so the getters below
    // return a null handle unless one is set.
    if (!eRendererConfig::s_pRendererConfig || !m_pCurPrimaryCull || !m_pCurPrimaryCull->m_pRenderer)
        return cHandleT<eMaterial>();
    const eRendererLightSet* lightSet = m_pCurPrimaryCull->m_pRenderer->m_lightSet.Get();
    if (!lightSet)
        return cHandleT<eMaterial>();
    return cHandleT<eMaterial>(lightSet->GetSlot(slot).Get());
}

cHandleT<eMaterial> eDrawContext::GetLightMaskMtl(int i) const
{
    return i >= 0 && i < 3 ? GetLightSetMtl(eRendererLightSet::kMask + i) : cHandleT<eMaterial>();
}

cHandleT<eMaterial> eDrawContext::GetOmniLightMtl(int i, bool variant) const
{
    // Slots 0 to 2 hold the plain materials and 3 to 5 the variants, so i = 1 with variant gives
    // slot 4.
    return i >= 0 && i < 3 ? GetLightSetMtl((variant ? 3 : 0) + i) : cHandleT<eMaterial>();
}

cHandleT<eMaterial> eDrawContext::GetSurfaceLightMtl(int i, bool variant) const
{
    // Plain materials are in slots 7 to 9 and variants in 10 to 12.
    return i >= 0 && i < 3 ? GetLightSetMtl((variant ? 10 : 7) + i) : cHandleT<eMaterial>();
}

cHandleT<eMaterial> eDrawContext::GetSpotOmniLightMtl(int i, int j) const
{
    // The pairs of i = 0, 1 and 2 are not consecutive.
    static constexpr int kSlots[3][2] = {{13, 16}, {14, 15}, {17, 18}};
    // j = 1 has no material. 0 picks the first column of the table and other values the second, so
    // i = 1 with j = 2 gives slot 15.
    if (j == 1 || i < 0 || i >= 3)
        return cHandleT<eMaterial>();
    return GetLightSetMtl(kSlots[i][j == 0 ? 0 : 1]);
}

cHandleT<eMaterial> eDrawContext::GetSpotLightMtl(int i) const
{
    return i >= 0 && i < 3 ? GetLightSetMtl(19 + i) : cHandleT<eMaterial>();
}

cHandleT<eMaterial> eDrawContext::GetDirLightMtl(int i) const
{
    return i >= 0 && i < 3 ? GetLightSetMtl(22 + i) : cHandleT<eMaterial>();
}

cHandleT<eMaterial> eDrawContext::GetSunLightMtl(eEnvironment::eSunType type) const
{
    // The preview material in slot 28 takes precedence over the sun type. Otherwise types 1 to 3
    // map to slots 25 to 27, and other types give a null handle.
    if (m_bPreviewBakedLighting)
        return GetLightSetMtl(28);
    const int t = static_cast<int>(type);
    return t >= 1 && t <= 3 ? GetLightSetMtl(24 + t) : cHandleT<eMaterial>();
}
