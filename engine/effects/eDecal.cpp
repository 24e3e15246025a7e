#include "engine/effects/eDecal.h"

#include "engine/effects/eFreeRing.h"
#include "engine/effects/eParticleBin.h"

void eDecal::Reset()
{
    eParticleBin* bin = eParticleBin::Get();
    for (int32_t i = 0; i < m_nNumTris && m_pFirstTri; ++i)
    {
        eDecalTri* tri = eFreeRing<eDecalTri>::PopHead(m_pFirstTri);
        if (bin)
            bin->FreeTri(tri);
    }
    m_pFirstTri = nullptr;
    m_nNumTris = 0;
    m_pGeom = nullptr;
}
