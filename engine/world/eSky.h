#pragma once
// A sky: a stored object naming a geometry template and a scale. Resetting
// it makes its own geom from the template, marked as a viewer-centred geom
// and scaled on every axis. The geom belongs to no world; the world's cull
// reaches it through the sky the camera's environment names.
#include "core/cHandle.h"
#include "core/cObject.h"

class eGeom;
class eGeomTemplate;

class eSky : public cObject
{
    C_REFLECTED_CLASS(eSky, cObject)
public:
    static constexpr unsigned kVersion = 6;
    static constexpr float kMinScale = 0.00001f;

    explicit eSky(cBase* owner = nullptr) : cObject(owner) {}
    // Deletes the sky geom.
    ~eSky() override;
    eSky(const eSky&) = delete;
    eSky& operator=(const eSky&) = delete;

    // One block of version 6: the cObject part, the geometry reference and
    // the scale; then Reset. Another version or a short block is skipped,
    // leaves the sky as it was and makes no geom.
    bool Read(cFile& file, cMemPool* pool) override;
    // Makes the sky geom from the template (reusing one made from the same
    // template), or deletes it when the template is missing or stale.
    void Reset(cMemPool* pool, bool dirty) override;
    // The cObject part, the geometry reference and the scale. The copy owns
    // no geom until its own Reset makes one.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    eGeom* GetSkyGeom() const { return m_pSkyGeom; }

    cHandleT<eGeomTemplate> m_geometry;
    float m_fScale = 1.0f;

private:
    eGeom* m_pSkyGeom = nullptr;
};
