#pragma once
// One placed, unmoving model of a region ("StaticInstances", "sti"; stored
// inside the region's file): the geometry made from its static-model
// template, a uniform scale, the lighting baked for this very instance, and
// its way into the world and out of it.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/script/gcGroupT.h"

class eGeom;
class eGeomTemplate;
class eWorld;

class gcStaticInstance : public cObject
{
    C_REFLECTED_CLASS(gcStaticInstance, cObject)
public:
    static constexpr unsigned kVersion = 11;
    static constexpr unsigned kOldestVersion = 9;
    // The least scale a geometry is given.
    static constexpr float kMinScale = 0.00001f;

    explicit gcStaticInstance(cBase* owner = nullptr) : cObject(owner) {}
    // Deletes the geometry.
    ~gcStaticInstance() override;

    // Versions 9 to 11; ends with Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // Makes, keeps or deletes the geometry of the template, keeping the
    // geometry's frame, and gives it the scale and the baked lighting; the
    // flag is not used. An instance in the world puts its geometry back.
    void Reset(cMemPool* pool, bool full) override;
    // The cObject part, the template and the scale of a static-instance
    // source, then a Reset and the source geometry's frame; the copy is
    // named after the template.
    void AssignCopy(const cBase* source) override;
    // The cObject part, then the template.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Puts the instance into the world and remembers the world; the
    // geometry enters it only when it is not in it yet, and is activated.
    void AddToWorld(eWorld* world);
    // Takes the instance out of its world; the world stays remembered.
    void RemoveFromWorld();

    eWorld* GetWorld() const { return m_pWorld; }
    bool IsInWorld() const { return m_inWorld; }
    const cHandleT<eGeomTemplate>& GetTemplate() const { return m_template; }
    void SetTemplate(cHandleT<eGeomTemplate> geomTemplate) { m_template = geomTemplate; }
    eGeom* GetGeom() const { return m_pGeom; }
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }

private:
    gcStaticInstance(const gcStaticInstance&) = delete;
    gcStaticInstance& operator=(const gcStaticInstance&) = delete;

    // Binds a static model of a mesh baked per instance to this instance's
    // record in the region's lighting object.
    void BindInstanceLighting();

    cHandleT<eGeomTemplate> m_template;
    eGeom* m_pGeom = nullptr;
    eWorld* m_pWorld = nullptr;
    float m_fScale = 1.0f;
    bool m_inWorld = false;
};

GC_GROUP_CLASS(gcStaticInstanceGroup, gcStaticInstance)
