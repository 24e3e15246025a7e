#pragma once
// The striped locks of scene objects whose geometry the main thread changes
// while the render thread draws the previous frame from it (decals, trails,
// beams). Eight mutexes serve every such object: an object's stripe is a
// hash of its address, so it always takes the same one, and objects of
// different stripes update and draw at once. A holder never takes a second
// stripe, so the stripes cannot deadlock against each other.
#include "core/cLock.h"

#include <cstdint>

class eGeomLock
{
public:
    static constexpr int kNumLocks = 8;

    // Takes the object's stripe; blocks until it is free.
    explicit eGeomLock(const void* object);
    // Gives the stripe back.
    ~eGeomLock();
    eGeomLock(const eGeomLock&) = delete;
    eGeomLock& operator=(const eGeomLock&) = delete;

    int GetStripe() const { return m_nStripe; }

    // The stripe of an address: the noise hash of its low 32 bits (a
    // counter starting at 0 each time), its low three bits.
    static int GetStripe(const void* object);
    // The mutex of an object's stripe, for holders that lock it directly.
    static const cLock& GetLock(const void* object) { return s_geomLocks[GetStripe(object)]; }

    static cLock s_geomLocks[kNumLocks];

private:
    const void* m_pObject;
    int32_t m_nStripe;
};
