#pragma once
// The one global effects pool: every particle, particle draw copy, projected
// decal and decal triangle of the program. Video start-up builds it from the
// engine configuration's capacities (an initializer of the engine's ring)
// and video shut-down releases it; maps and regions never touch it. Records
// are made once and only change hands: taking and returning one is a ring
// operation without allocation, in first-in, first-out order. Draw copies
// are handed out in slices, counted afresh each video frame.
//
// No lock: particles are taken and returned on the main thread during the
// update, draw copies are written at the frame hand-over, and decals and
// their triangles change hands under the decal system's geom lock.
#include "core/cMemPool.h"
#include "engine/effects/eDecal.h"
#include "engine/effects/eFreeRing.h"
#include "engine/effects/eParticle.h"

#include <cstdint>

class eParticleBin
{
public:
    // Capacities when there is no engine configuration.
    static constexpr int32_t kDefaultParticles = 10000;
    static constexpr int32_t kDefaultDecals = 100;
    static constexpr int32_t kDefaultDecalTris = 4000;
    // The largest reserve start-up takes for the pool: capacities that need
    // more make Initialize fail.
    static constexpr uint64_t kMaxReserveSize = 256u << 20;

    // The arrays of the given capacities (a negative one counts as 0) from
    // the pool that holds this object, 16-byte aligned, every record
    // constructed and every particle, decal and triangle put into its free
    // ring in array order, record 0 first.
    eParticleBin(int32_t numParticles, int32_t numDecals, int32_t numTris);
    // Frees the arrays through the pools that hold them.
    ~eParticleBin();
    eParticleBin(const eParticleBin&) = delete;
    eParticleBin& operator=(const eParticleBin&) = delete;

    // Builds the pool object from the engine configuration's capacities
    // (the defaults without one), releasing one built before. False, with
    // a report, when the reserve for the records would pass kMaxReserveSize
    // or cannot be had, or the pool object or one of its arrays cannot be
    // made.
    static bool Initialize();
    // The same with the given capacities (a negative one counts as 0).
    static bool InitializeCapacities(int32_t numParticles, int32_t numDecals, int32_t numTris);
    // Destroys the pool object, if any, and releases the reserve.
    static void Uninitialize();
    // Null before Initialize.
    static eParticleBin* Get() { return s_pParticleBin; }
    // Bytes Initialize reserves for the given capacities (negative ones
    // count as 0): the records at their host sizes with 16-byte alignment,
    // the pool object and the allocator's bookkeeping.
    static uint64_t GetReserveSize(int32_t numParticles, int32_t numDecals, int32_t numTris);

    // The head of a free ring with its links cleared; null when the ring
    // is empty. Its other fields are what its last owner left.
    eParticle* NewParticle() { return eFreeRing<eParticle>::PopHead(m_pFreeParticles); }
    eDecal* NewDecal() { return eFreeRing<eDecal>::PopHead(m_pFreeDecals); }
    eDecalTri* NewTri() { return eFreeRing<eDecalTri>::PopHead(m_pFreeTris); }
    // Clears the flags byte (nothing else) and appends the particle at the
    // tail of the free ring.
    void FreeParticle(eParticle* particle)
    {
        particle->m_nFlags = 0;
        eFreeRing<eParticle>::PushTail(m_pFreeParticles, particle);
    }
    // Appends the decal at the tail of the free ring. The caller gives its
    // triangles back first with eDecal::Reset; a decal that still holds
    // triangles is reset here, so none of them is lost to the pool.
    void FreeDecal(eDecal* decal)
    {
        if (decal->m_pFirstTri)
            decal->Reset();
        eFreeRing<eDecal>::PushTail(m_pFreeDecals, decal);
    }
    // Appends a triangle at the tail of the free ring (eDecal::Reset).
    void FreeTri(eDecalTri* tri) { eFreeRing<eDecalTri>::PushTail(m_pFreeTris, tri); }

    // Starts the draw-copy count afresh when frame is not the frame the
    // count belongs to (earlier or later alike).
    void BeginDrawFrame(int32_t frame)
    {
        if (frame != m_nDrawFrame)
        {
            m_nDrawUsed = 0;
            m_nDrawFrame = frame;
        }
    }
    // The next count draw copies of the frame (BeginDrawFrame first). Null
    // for a count of 0 or less, and for more copies than the frame has left
    // (nothing is taken then).
    eDrawParticle* NewDrawParticles(int count, int32_t frame)
    {
        BeginDrawFrame(frame);
        if (count <= 0 || count > m_nNumParticles - m_nDrawUsed)
            return nullptr;
        eDrawParticle* const slice = m_pDrawParticles + m_nDrawUsed;
        m_nDrawUsed += count;
        return slice;
    }
    // The same for the current video frame.
    eDrawParticle* NewDrawParticles(int count);

    int32_t GetNumParticles() const { return m_nNumParticles; }
    int32_t GetNumDecals() const { return m_nNumDecals; }
    int32_t GetNumTris() const { return m_nNumTris; }
    eParticle* GetParticles() const { return m_pParticles; }
    eDrawParticle* GetDrawParticles() const { return m_pDrawParticles; }
    eDecal* GetDecals() const { return m_pDecals; }
    eDecalTri* GetTris() const { return m_pTris; }
    eParticle* GetFreeParticles() const { return m_pFreeParticles; }
    eDecal* GetFreeDecals() const { return m_pFreeDecals; }
    eDecalTri* GetFreeTris() const { return m_pFreeTris; }
    int32_t GetDrawUsed() const { return m_nDrawUsed; }
    int32_t GetDrawFrame() const { return m_nDrawFrame; }
    // Every array of the capacities asked for was made.
    bool IsComplete() const
    {
        return m_nNumParticles == m_nWantedParticles && m_nNumDecals == m_nWantedDecals &&
               m_nNumTris == m_nWantedTris;
    }

    // "ParticleManager": the reserve all records live in.
    static cDynamicMemPool s_particlePool;
    static eParticleBin* s_pParticleBin;

private:
    // count records of T, 16-byte aligned, from the pool, each constructed;
    // null for a count of 0 or when the pool cannot supply them (the count
    // then becomes 0).
    template <class T>
    static T* MakeArray(cMemPool* pool, int32_t& count);
    // Appends the records to the ring in array order.
    template <class T>
    static void MakeRing(T* array, int32_t count, T*& head);
    template <class T>
    static void FreeArray(T* array, int32_t count);

    eParticle* m_pParticles = nullptr;
    eParticle* m_pFreeParticles = nullptr;
    eDrawParticle* m_pDrawParticles = nullptr;
    eDecal* m_pDecals = nullptr;
    eDecal* m_pFreeDecals = nullptr;
    eDecalTri* m_pTris = nullptr;
    eDecalTri* m_pFreeTris = nullptr;
    int32_t m_nDrawUsed = 0;
    int32_t m_nDrawFrame = -1;
    int32_t m_nNumParticles = 0;
    int32_t m_nNumDecals = 0;
    int32_t m_nNumTris = 0;
    // Capacities asked for, against which the arrays are checked.
    int32_t m_nWantedParticles = 0;
    int32_t m_nWantedDecals = 0;
    int32_t m_nWantedTris = 0;
};
