#pragma once
// The base of the handlers that work through the results of a cull query:
// the geoms to ignore, which bins to leave out, the bins, and the two
// operations every result goes through (the frame of its geometry, then the
// result itself).
#include "engine/physics/eCollisionIgnore.h"

#include <cstdint>

struct eCollisionInfo;
class eCollisionCullBins;
struct mOCS;

class eCollisionHandler : public eCollisionIgnore
{
public:
    static constexpr uint32_t kFlagSkipStatic = 0x1;
    static constexpr uint32_t kFlagSkipDynamic = 0x2;

    // Every result of the bins that the flags keep, static bin first: a
    // frame change whenever the geometry changes, then the result. Dynamic
    // results of ignored geoms (or of the one ignored collider) are passed
    // over. Nothing without bins.
    void ProcessAllCollisions();

    virtual void ProcessCollision(const eCollisionInfo& info) = 0;
    virtual void SetLocalToWorld(const mOCS& frame) = 0;

    uint32_t m_flags = 0;
    eCollisionCullBins* m_pBins = nullptr;

protected:
    eCollisionHandler(uint32_t flags, eCollisionCullBins* bins) : m_flags(flags), m_pBins(bins) {}
    ~eCollisionHandler() = default;
    eCollisionHandler(const eCollisionHandler&) = default;
    eCollisionHandler& operator=(const eCollisionHandler&) = default;
};
