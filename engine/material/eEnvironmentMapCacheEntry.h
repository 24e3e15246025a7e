#pragma once
// One entry of the environment-map cache: the cube map of one bound map,
// captured face by face, compressed on the compressor thread and faded in.
//
// The entry's mutex guards the map, the next face and the compressed state:
// a release on the update thread empties the entry while the drawing
// thread's Cull picks it and counts its faces, and the compressor sets the
// compressed state. Whoever also needs the compressor command's mutex takes
// that one first.
#include "core/cHandle.h"
#include "core/cLock.h"
#include "engine/platform/wii/eEnvironmentMapCachePlatform.h"

#include <cstdint>

class eEnvironmentMap;

class eEnvironmentMapCacheEntry
{
public:
    static constexpr int32_t kNumFaces = 6;
    // The compressed state of a finished cube map.
    static constexpr int32_t kCompressed = 6;

    eEnvironmentMapCacheEntry() = default;
    eEnvironmentMapCacheEntry(const eEnvironmentMapCacheEntry&) = delete;
    eEnvironmentMapCacheEntry& operator=(const eEnvironmentMapCacheEntry&) = delete;

    // Map null, weight 0, no face queued, not compressed. Takes the mutex.
    void Empty()
    {
        cLockRef hold(m_mutex, true);
        m_map.Empty();
        m_fWeight = 0.0f;
        m_nNextFace = 0;
        m_nCompressedState = 0;
    }

    eEnvironmentMapCacheEntryPlatform m_platform;
    cHandleT<eEnvironmentMap> m_map;
    float m_fWeight = 0.0f;       // how far the finished cube map has faded in, 0 to 1
    int32_t m_nNextFace = 0;      // faces queued for capture so far, 0 to 6
    int32_t m_nCompressedState = 0; // 0 not ready, 6 written by the compressor
    cLock m_mutex;
};
