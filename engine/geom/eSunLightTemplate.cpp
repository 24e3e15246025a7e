#include "engine/geom/eSunLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSunLight.h"
#include "engine/material/eTexture.h"
#include "engine/render/eDrawContext.h"

C_REFLECTED_TYPE(eSunLightTemplate, "Sun Light Template", 0x2E8, &eSunLightTemplate::New, nullptr, nullptr, 0)

eSunLightTemplate::~eSunLightTemplate()
{
    m_splitDistances.RemoveAll();
}

bool eSunLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < 1 || version > kVersion || !eLightTypeTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (version <= kLastDefaultsVersion)
    {
        block.Skip();
        return true;
    }
    int32_t type = 0;
    int32_t size = 0;
    bool soft = false;
    float bias1 = 0.0f;
    float bias2 = 0.0f;
    uint32_t dropped = 0;
    int32_t count = 0;
    float distances[kMaxSplits] = {};
    float fadeDivisor = 0.0f;
    float pullBack = 0.0f;
    cHandleT<eTexture> texture;
    bool ok = block.Read(type) && block.Read(soft) && block.Read(size) && (version > 7 || block.Read(dropped)) &&
              block.Read(bias1) && block.Read(bias2) && block.Read(count);
    // The count is checked against the light's four shadow maps and the
    // bytes left before anything is sized; none is read for 0 or less.
    const int n = count > 0 ? count : 0;
    ok = ok && n <= kMaxSplits && block.CanHold(static_cast<uint64_t>(n), sizeof(float)) &&
         (n == 0 || block.Read(n, distances)) && block.Read(fadeDivisor) && block.Read(pullBack) &&
         (version < 6 || texture.Read(block, pool));
    if (ok && n > 0)
    {
        m_splitDistances.SetSize(n, 0.0f);
        ok = m_splitDistances.GetSize() == n;
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    if (n == 0)
        m_splitDistances.RemoveAll();
    for (int i = 0; i < n; ++i)
        m_splitDistances[i] = distances[i];
    m_nShadowBufferType = type;
    m_bSoftShadow = soft;
    m_nShadowBufferSize = size;
    m_fShadowBias1 = bias1;
    m_fShadowBias2 = bias2;
    m_fSplitFadeDivisor = fadeDivisor;
    m_fShadowPullBack = pullBack;
    if (version >= 6)
        m_attenuationTexture = texture;
    Reset(pool, true);
    return true;
}

void eSunLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSunLightTemplate& other = *static_cast<const eSunLightTemplate*>(source);
    CopyKindBase(other);
    m_nShadowBufferType = other.m_nShadowBufferType;
    m_nShadowBufferSize = other.m_nShadowBufferSize;
    m_bSoftShadow = other.m_bSoftShadow;
    m_fShadowBias1 = other.m_fShadowBias1;
    m_fShadowBias2 = other.m_fShadowBias2;
    m_splitDistances = other.m_splitDistances;
    m_fSplitFadeDivisor = other.m_fSplitFadeDivisor;
    m_fShadowPullBack = other.m_fShadowPullBack;
    m_attenuationTexture = other.m_attenuationTexture;
}

void eSunLightTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_attenuationTexture.Get(), mark, this, callback, user, pass);
}

const cType* eSunLightTemplate::GetInstanceType() const
{
    return eSunLight::Type();
}

int eSunLightTemplate::GetNumShadowBuffers(eDrawContext& dc) const
{
    return dc.GetPreviewBakedLighting() ? kMaxSplits : m_splitDistances.GetSize();
}
