/*
 * Reads, copies and reports the shadow settings that eSunLight draws with. Read works in two
 * stages: ReadKindBase takes the kind base first, then the rest is gathered in locals and
 * committed when no step is left that can fail. The light reads these fields directly while
 * drawing, and outside preview the number of split distances sets the number of shadow buffers.
 */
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
    if (!ReadKindBase(block, file, pool, kVersion))
        return false;
    const unsigned version = block.GetVersion();
    if (version <= kLastDefaultsVersion)
    {
        // An old block counts as a good read: its rest is passed over and the shadow fields keep
        // what they held, with no Reset.
        block.Skip();
        return true;
    }
    eLightShadowFields shadow = *this;
    int32_t count = 0;
    float distances[kMaxSplits] = {};
    float fadeDivisor = 0.0f;
    float pullBack = 0.0f;
    cHandleT<eTexture> texture;
    bool ok = shadow.Read(block, version <= 7) && block.Read(count);
    // The count is checked against the light's four shadow maps and the
    // bytes left before anything is sized; none is read for 0 or less.
    const int n = count > 0 ? count : 0;
    // The limit test must come before the array read, since distances has room for four floats. A
    // stored count of 5 fails here, while -1 acts as 0.
    ok = ok && n <= kMaxSplits && block.CanHold(static_cast<uint64_t>(n), sizeof(float)) &&
         (n == 0 || block.Read(n, distances)) && block.Read(fadeDivisor) && block.Read(pullBack) &&
         (version < 6 || texture.Read(block, pool));
    if (ok && n > 0)
    {
        // Sizing is the last step that can fail, so it comes before the assignments below; the
        // size test catches an array that did not reach n.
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
    static_cast<eLightShadowFields&>(*this) = shadow;
    m_fSplitFadeDivisor = fadeDivisor;
    m_fShadowPullBack = pullBack;
    // A version 5 block holds no texture, so the one already set stays.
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
    static_cast<eLightShadowFields&>(*this) = other;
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
    // Agrees with eSunLight::GetSplitDistanceCount in both modes, as GetCullFrustum fits nothing
    // for a buffer at or past that count.
    return dc.GetPreviewBakedLighting() ? kMaxSplits : m_splitDistances.GetSize();
}
