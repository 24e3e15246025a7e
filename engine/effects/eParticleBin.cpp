/*
 * Holds the fixed stock of particles, draw copies, decals and decal triangles for all effects. One
 * reserve is sized for everything, the bin is built inside it, and its constructor takes the
 * arrays from the same pool and links the free records into rings. The bin is published only when
 * complete. Teardown runs the other way: the bin and its arrays go first, then the reserve they
 * lie in.
 */
#include "engine/effects/eParticleBin.h"

#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eVideo.h"
#include "sdk/os/OSReport.h"

#include <algorithm>
#include <new>

cDynamicMemPool eParticleBin::s_particlePool("ParticleManager", 0, 0);
eParticleBin* eParticleBin::s_pParticleBin = nullptr;

namespace
{
constexpr uint64_t kAlignment = 16;
// What the pool's allocator spends on one piece besides its bytes: its tag
// words and the padding to the alignment, with room to spare.
constexpr uint64_t kPieceOverhead = 64;
// The allocator's own records in the reserve, and the rounding of a reserve
// down to whole 256-byte units.
constexpr uint64_t kAllocatorOverhead = 512;

uint64_t PieceSize(uint64_t count, uint64_t size)
{
    // 3 records of 40 bytes are 120 bytes, rounded up to 128, plus 64 of overhead: 192. An empty
    // array costs nothing because MakeArray allocates nothing for it.
    const uint64_t bytes = count * size;
    return bytes == 0 ? 0 : (bytes + kAlignment - 1) / kAlignment * kAlignment + kPieceOverhead;
}

int32_t Capacity(int32_t count)
{
    return std::max(count, 0);
}
} // namespace

uint64_t eParticleBin::GetReserveSize(int32_t numParticles, int32_t numDecals, int32_t numTris)
{
    const uint64_t particles = static_cast<uint64_t>(Capacity(numParticles));
    const uint64_t total = PieceSize(1, sizeof(eParticleBin)) + PieceSize(particles, sizeof(eParticle)) +
                           PieceSize(particles, sizeof(eDrawParticle)) +
                           PieceSize(static_cast<uint64_t>(Capacity(numDecals)), sizeof(eDecal)) +
                           PieceSize(static_cast<uint64_t>(Capacity(numTris)), sizeof(eDecalTri)) +
                           kAllocatorOverhead;
    // Rounded up, so that the allocator's rounding down takes nothing away: 1000 becomes 1024.
    return (total + 255) / 256 * 256;
}

template <class T>
T* eParticleBin::MakeArray(cMemPool* pool, int32_t& count)
{
    // The count is both input and result. It becomes 0 whenever no array is returned, so loops
    // over the array stay valid without a null test.
    if (count <= 0 || !pool)
    {
        count = 0;
        return nullptr;
    }
    static_assert(alignof(T) <= kAlignment, "effect records fit the pool's 16-byte alignment");
    void* memory = pool->GetAllocator()->Malloc(static_cast<unsigned>(static_cast<uint64_t>(count) * sizeof(T)),
                                                static_cast<int>(kAlignment), "eParticleBin", __LINE__);
    if (!memory)
    {
        count = 0;
        return nullptr;
    }
    T* array = static_cast<T*>(memory);
    // The allocator hands out raw memory, so each record is constructed in place; FreeArray
    // destroys them one by one to match.
    for (int32_t i = 0; i < count; ++i)
        new (&array[i]) T();
    return array;
}

template <class T>
void eParticleBin::MakeRing(T* array, int32_t count, T*& head)
{
    for (int32_t i = 0; i < count; ++i)
        eFreeRing<T>::PushTail(head, &array[i]);
}

template <class T>
void eParticleBin::FreeArray(T* array, int32_t count)
{
    if (!array)
        return;
    for (int32_t i = 0; i < count; ++i)
        array[i].~T();
    cMemPool::FreePtr(array);
}

// The wanted counts copy the clamped ones, so those must be declared first in the class. They keep
// the requested sizes when MakeArray sets a count to 0.
eParticleBin::eParticleBin(int32_t numParticles, int32_t numDecals, int32_t numTris)
    : m_nNumParticles(Capacity(numParticles)),
      m_nNumDecals(Capacity(numDecals)),
      m_nNumTris(Capacity(numTris)),
      m_nWantedParticles(m_nNumParticles),
      m_nWantedDecals(m_nNumDecals),
      m_nWantedTris(m_nNumTris)
{
    // The pool is found from the bin's own address, so a bin has to be created inside a pool, as
    // InitializeCapacities does.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pParticles = MakeArray<eParticle>(pool, m_nNumParticles);
    // A separate variable, because MakeArray clears the count it is given on failure and the
    // particle count is still needed to destroy the particles.
    int32_t drawCopies = m_nNumParticles;
    m_pDrawParticles = MakeArray<eDrawParticle>(pool, drawCopies);
    if (drawCopies != m_nNumParticles)
    {
        // Without their draw copies the particles cannot be drawn: neither
        // array is kept.
        FreeArray(m_pParticles, m_nNumParticles);
        m_pParticles = nullptr;
        m_nNumParticles = 0;
    }
    m_pDecals = MakeArray<eDecal>(pool, m_nNumDecals);
    m_pTris = MakeArray<eDecalTri>(pool, m_nNumTris);
    // Linked only after the draw copies are settled; earlier, the ring could point into a particle
    // array that has been freed.
    MakeRing(m_pParticles, m_nNumParticles, m_pFreeParticles);
    MakeRing(m_pDecals, m_nNumDecals, m_pFreeDecals);
    MakeRing(m_pTris, m_nNumTris, m_pFreeTris);
}

eParticleBin::~eParticleBin()
{
    FreeArray(m_pTris, m_nNumTris);
    FreeArray(m_pDecals, m_nNumDecals);
    // The draw copies have no count of their own: the constructor keeps both particle arrays at
    // the same length or keeps neither.
    FreeArray(m_pDrawParticles, m_nNumParticles);
    FreeArray(m_pParticles, m_nNumParticles);
}

bool eParticleBin::Initialize()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    return InitializeCapacities(config ? config->m_nMaxParticles : kDefaultParticles,
                                config ? config->m_nMaxDecals : kDefaultDecals,
                                config ? config->m_nMaxDecalTriangles : kDefaultDecalTris);
}

bool eParticleBin::InitializeCapacities(int32_t numParticles, int32_t numDecals, int32_t numTris)
{
    // The old bin goes first, so a failure further down leaves no bin at all rather than the
    // previous one.
    Uninitialize();
    const int32_t particles = Capacity(numParticles);
    const int32_t decals = Capacity(numDecals);
    const int32_t tris = Capacity(numTris);
    const uint64_t reserve = GetReserveSize(particles, decals, tris);
    // Compared in 64 bits, before the size is narrowed to unsigned for the allocation.
    if (reserve > kMaxReserveSize)
    {
        OSReport("ParticleManager: %d particles, %d decals and %d decal triangles need %llu bytes, more than the "
                 "%llu allowed",
                 particles, decals, tris, static_cast<unsigned long long>(reserve),
                 static_cast<unsigned long long>(kMaxReserveSize));
        return false;
    }
    if (!s_particlePool.GetAllocator()->AllocPoolMemory(static_cast<unsigned>(reserve), nullptr))
    {
        OSReport("ParticleManager: no memory for a reserve of %llu bytes", static_cast<unsigned long long>(reserve));
        return false;
    }
    eParticleBin* bin = cPoolNew<eParticleBin>(&s_particlePool, particles, decals, tris);
    // A bin can exist with some of its arrays missing. It is destroyed before the reserve is
    // released, because its destructor still works on memory inside that reserve.
    if (!bin || !bin->IsComplete())
    {
        OSReport("ParticleManager: the records of %d particles, %d decals and %d decal triangles did not fit a "
                 "reserve of %llu bytes",
                 particles, decals, tris, static_cast<unsigned long long>(reserve));
        if (bin)
        {
            bin->~eParticleBin();
            cMemPool::FreePtr(bin);
        }
        s_particlePool.GetAllocator()->FreePoolMemory();
        return false;
    }
    s_pParticleBin = bin;
    return true;
}

void eParticleBin::Uninitialize()
{
    if (eParticleBin* bin = s_pParticleBin)
    {
        // Cleared first, so that the shared pointer never leads to a bin that is being destroyed.
        s_pParticleBin = nullptr;
        bin->~eParticleBin();
        cMemPool::FreePtr(bin);
    }
    // Also reached when there is no bin, as on the first initialization.
    s_particlePool.GetAllocator()->FreePoolMemory();
}

eDrawParticle* eParticleBin::NewDrawParticles(int count)
{
    return NewDrawParticles(count, eVideo::s_nCurFrame);
}
