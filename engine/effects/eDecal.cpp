#include "engine/effects/eDecal.h"

#include "engine/effects/eFreeRing.h"
#include "engine/effects/eParticleBin.h"

void eDecal::Reset()
{
    eParticleBin* bin = eParticleBin::Get();
    // The whole ring, whatever the count says: a count short of it would
    // strand the rest out of the pool.
    while (m_pFirstTri)
    {
        eDecalTri* tri = eFreeRing<eDecalTri>::PopHead(m_pFirstTri);
        if (bin)
            bin->FreeTri(tri);
    }
    m_pFirstTri = nullptr;
    m_nNumTris = 0;
    m_pGeom = nullptr;
}
