#pragma once
// One entry of a surface-property table: what a piece of collision geometry
// is made of. It says whether the surface is soft, whether it carries
// touching bodies along (sliding like a belt or turning like a platform) and
// which enumeration value a contact on it reports when no pair of the table
// overrides it. Its owner is the table; its id (index in the low 16 bits, an
// odd serial in bits 16-30) is the sub-handle that references carry.
#include "core/cEnumeration.h"
#include "core/cNamed.h"

#include <cstdint>

struct mBasis;
struct mVec3;

class eSurfaceProperty : public cNamed
{
    C_REFLECTED_CLASS(eSurfaceProperty, cNamed)
public:
    static constexpr unsigned kVersion = 4;
    // Surface flags.
    static constexpr uint32_t kFlagSoft = 0x1;
    static constexpr uint32_t kFlagLocalFrame = 0x2; // the velocity is given in the surface's own frame
    static constexpr uint32_t kFlagRotating = 0x4;

    explicit eSurfaceProperty(cBase* owner = nullptr) : cNamed(owner) {}
    ~eSurfaceProperty() override = default;

    // A block of versions 1 to 4: the name, the id; from version 2 the spare
    // value and the flags; from 3 the enumeration value; from 4 speed,
    // heading and pitch. Another version, a rejected name or data that ends
    // early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The name and every field (not the owner).
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits its enumeration when the handle is live.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    bool GetSurfaceFlag(int mask) const { return (m_flags & static_cast<uint32_t>(mask)) != 0; }
    // The velocity the surface gives a body touching it at point. A sliding
    // surface moves along its heading; a rotating one turns about the axis
    // of its heading and pitch through the origin of point's coordinates.
    // With kFlagLocalFrame the direction or axis is turned into frame's axes.
    void GetSurfaceVelocity(const mVec3& point, const mBasis& frame, mVec3* out) const;

    // The id, for references to the entry.
    uint32_t GetSubHandleValue() const { return m_id; }

    int32_t m_spare = -1; // stored and copied, not interpreted
    uint32_t m_flags = 0;
    float m_speed = 0.0f;   // units or radians per second; 0: the surface does not move
    float m_heading = 0.0f; // degrees
    float m_pitch = 0.0f;   // degrees; rotating surfaces only
    uint32_t m_id = 0;      // 0: not assigned yet
    cEnumerationValue m_enumeration;
};
