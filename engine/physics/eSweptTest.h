#pragma once
// The options that ray and sphere casts share: the three masks, the geoms
// to ignore (each with everything attached below it; at most 8, further ones
// dropped) and four switches. Soft surfaces are ignored unless asked.
#include <cstdint>

class eDynamicGeom;

class eSweptTest
{
public:
    static constexpr int kMaxIgnoreGeoms = 8;

    eSweptTest(uint32_t collisionMask, uint32_t ignoreMask) : m_collisionMask(collisionMask), m_ignoreMask(ignoreMask)
    {
    }

    void AddIgnoreGeom(const eDynamicGeom* geom)
    {
        if (m_nIgnoreGeoms < kMaxIgnoreGeoms)
            m_ignoreGeoms[m_nIgnoreGeoms++] = geom;
    }
    void SetIgnoreSoft(bool on) { m_bIgnoreSoft = on; }
    void SetCheckBackfaces(bool on) { m_bCheckBackfaces = on; }
    void SetCountEmbedded(bool on) { m_bCountEmbedded = on; }

    // The collision-iterator flags these options ask for (line of sight
    // aside).
    uint32_t GetIteratorFlags() const;
    int GetNumIgnoreGeoms() const { return m_nIgnoreGeoms; }
    const eDynamicGeom* GetIgnoreGeom(int i) const { return m_ignoreGeoms[i]; }

    uint32_t m_collisionMask;
    uint32_t m_ignoreMask;
    uint32_t m_bodyMask = 0xFFFFFFFFu;
    int m_nIgnoreGeoms = 0;
    const eDynamicGeom* m_ignoreGeoms[kMaxIgnoreGeoms] = {};
    bool m_bIgnoreSoft = true;
    bool m_bCheckBackfaces = false;
    bool m_bCountEmbedded = false;
    bool m_bApplyBodyMask = false;
};
