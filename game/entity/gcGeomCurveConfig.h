#pragma once
// A sub-geometry config for a beam (its geometry template makes an
// eGeomCurve) from the node to a target, which may test its path for
// collisions: how many segments the test walks, its collision mask, the
// entities whose geometry it passes through, the surface property it
// presents, and the "OnCollide" event (with the parameters it is given) run
// when it hits. A new one is controllable; one read from a file takes the
// file's flag.
#include "core/cArray.h"
#include "core/cBasePtr.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class gcGeomCurveConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(gcGeomCurveConfig, gcEntityGeomConfig)
public:
    // Controllable, one collision segment, every collision bit.
    explicit gcGeomCurveConfig(cBase* owner = nullptr);
    // Frees the ignored entities, the event parameters and the event.
    ~gcGeomCurveConfig() override;

    static constexpr unsigned kOldestVersion = 4;
    static constexpr unsigned kNewestVersion = 5;

    const cType* GetControllerType() const override;
    // A block of version 4 or 5: the generic config's block; whether the
    // beam collides (a byte); the segment count; the hit event; the event
    // parameters (a stored object, kept only when it is event parameters);
    // the collision mask; in version 4 a byte, a handle and a sub-handle no
    // longer used (read and dropped), in version 5 the surface property;
    // then the count of ignored entities and each selection. A count that
    // the rest of the block cannot hold, another version, or data that
    // fails is skipped whole and the read fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base fields, the collision settings and surface by value, the
    // event by its own assignment and a copy of the event parameters in this
    // config's pool.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then walks the geometry template, the hit event, the
    // event parameters, the surface's table and every ignored entity.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    bool Collides() const { return m_bCollides; }
    void SetCollides(bool collides) { m_bCollides = collides; }
    int32_t GetCollisionSegments() const { return m_nCollisionSegments; }
    void SetCollisionSegments(int32_t segments) { m_nCollisionSegments = segments; }
    uint32_t GetCollisionMask() const { return m_nCollisionMask; }
    void SetCollisionMask(uint32_t mask) { m_nCollisionMask = mask; }
    gcEvent& GetHitEvent() { return m_hitEvent; }
    const gcEvent& GetHitEvent() const { return m_hitEvent; }
    gcDesiredEventParams* GetEventParams() const { return m_eventParams.Get(); }
    // Takes the parameters (deleting those held before); null for none.
    void SetEventParams(gcDesiredEventParams* params) { m_eventParams.Set(params); }
    const eSurfacePropertyRef& GetSurfaceProperty() const { return m_surfaceProperty; }
    void SetSurfaceProperty(const eSurfacePropertyRef& surface) { m_surfaceProperty = surface; }
    cArray<gcDesiredEntityHelper>& GetIgnoredEntities() { return m_ignoredEntities; }
    const cArray<gcDesiredEntityHelper>& GetIgnoredEntities() const { return m_ignoredEntities; }

private:
    bool m_bCollides = false;
    int32_t m_nCollisionSegments = 1;
    gcEvent m_hitEvent{this, "OnCollide"};
    cBasePtrT<gcDesiredEventParams> m_eventParams{this};
    uint32_t m_nCollisionMask = 0xFFFFFFFFu;
    eSurfacePropertyRef m_surfaceProperty;
    cArray<gcDesiredEntityHelper> m_ignoredEntities;
};
