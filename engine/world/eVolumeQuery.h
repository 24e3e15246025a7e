#pragma once
// One volume query, built on the querier's stack: the segment the querier
// moved along, what it asks for, and the volumes it entered, stayed inside
// or left (at most 32 of each; further ones are dropped).
#include "math/mRay.h"
#include "math/mSphere.h"

#include <cstdint>

class eVolume;

class eVolumeQuery
{
public:
    static constexpr int kMaxListed = 32;
    // Query flags.
    static constexpr uint32_t kFlagStayIsEnter = 0x1; // a volume holding both points is also entered
    static constexpr uint32_t kFlagStayIsLeave = 0x2; // ... is left, not inside

    eVolumeQuery(const mVec3& start, const mVec3& end, uint32_t flags, uint32_t typeMask);

    mVec3 m_start;
    mVec3 m_end;
    uint32_t m_nQueryFlags;
    uint32_t m_nTypeMask;
    // Centre the midpoint, radius half the distance.
    mSphere m_segmentSphere;
    // From the start toward the end (a zero direction when they coincide).
    mRay m_ray;
    int m_nEntered = 0;
    int m_nInside = 0;
    int m_nLeft = 0;
    eVolume* m_entered[kMaxListed] = {};
    eVolume* m_inside[kMaxListed] = {};
    eVolume* m_left[kMaxListed] = {};
    // When set, only this volume is tested.
    eVolume* m_pOnlyVolume = nullptr;

    void AddEntered(eVolume* v) { Add(m_entered, m_nEntered, v); }
    void AddInside(eVolume* v) { Add(m_inside, m_nInside, v); }
    void AddLeft(eVolume* v) { Add(m_left, m_nLeft, v); }

private:
    static void Add(eVolume** list, int& count, eVolume* v)
    {
        if (count < kMaxListed)
            list[count++] = v;
    }
};
