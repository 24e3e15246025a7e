#pragma once
// One sub-geometry of an entity, as its template lists it: the geometry
// template it is made from, the node of the entity's model it hangs from,
// the entity age at which it is hung, its offset, rotation and scale
// relative to the node, and whether it gets a sub-geom controller. The
// concrete kinds (models, lights, particle systems, trails, curve beams)
// derive from it and name their controllers.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cName.h"
#include "core/cReadBlock.h"
#include "core/cTimeValue.h"
#include "math/mVec3.h"

class eGeomTemplate;

class gcEntityGeomConfig : public cBase
{
    C_REFLECTED_CLASS(gcEntityGeomConfig, cBase)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 3;
    // Room GetName needs, terminator included.
    static constexpr int kNameCapacity = 256;

    explicit gcEntityGeomConfig(cBase* owner = nullptr) : cBase(owner) {}

    // The block (versions 2 and 3): the geometry template, the node name
    // (then lower-cased), the attach time in ticks, the offset and the
    // rotation (three floats each), from version 3 the scale, and a
    // has-controller byte. Another version, or data that ends early, is
    // skipped whole and the read fails with the config unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The fields of another config.
    void AssignCopy(const cBase* source) override;
    // The name of the geometry template ("<none>" for no template, "[???]"
    // for one that is gone, "( Unnamed )" for an empty name), followed by
    // " [Controllable]" when the config is controllable. out holds
    // kNameCapacity characters; longer text is cut.
    void GetName(char* out) const override;
    // Reports itself, then walks the geometry template.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Writes name, with " [Controllable]" after it when controllable, into
    // out (kNameCapacity characters), cut to fit.
    static void FormatName(char* out, const char* name, bool controllable);

    // The reflected type of the sub-geom controller class of this kind of
    // sub-geometry; the generic config has none.
    virtual const cType* GetControllerType() const { return nullptr; }

    // Lower-cases A-Z of a node name in place and rebuilds its length and
    // checksum, as node names are kept.
    static void LowerCaseNodeName(cName& name);

    const cHandleT<eGeomTemplate>& GetGeomTemplate() const { return m_geomTemplate; }
    void SetGeomTemplate(cHandleT<eGeomTemplate> geomTemplate) { m_geomTemplate = geomTemplate; }
    const cName& GetNodeName() const { return m_nodeName; }
    cTimeValue GetAttachTime() const { return m_attachTime; }
    const mVec3& GetOffset() const { return m_offset; }
    const float* GetRotation() const { return m_rotation; }
    const mVec3& GetScale() const { return m_scale; }
    bool HasController() const { return m_bHasController; }
    void SetHasController(bool hasController) { m_bHasController = hasController; }

protected:
    // The kinds' stored form: their own block (oldest to newest version)
    // holding this class's block, then what readOwn reads of their own
    // fields (readOwn(block, version) answers whether it could). A version
    // outside the range, or any failure, skips the kind's block whole and
    // puts the generic fields back: the read fails with the config as it
    // was. readOwn must change nothing when it fails.
    template <class ReadOwn>
    bool ReadKind(cFile& file, cMemPool* pool, unsigned oldest, unsigned newest, ReadOwn readOwn);

private:
    cHandleT<eGeomTemplate> m_geomTemplate;
    cName m_nodeName;
    cTimeValue m_attachTime;
    mVec3 m_offset{0.0f, 0.0f, 0.0f};
    float m_rotation[3] = {};
    mVec3 m_scale{1.0f, 1.0f, 1.0f};
    bool m_bHasController = false;
};

template <class ReadOwn>
bool gcEntityGeomConfig::ReadKind(cFile& file, cMemPool* pool, unsigned oldest, unsigned newest, ReadOwn readOwn)
{
    cReadBlock block(file, newest, true);
    const unsigned version = block.GetVersion();
    if (version < oldest || version > newest)
    {
        block.Skip();
        return false;
    }
    const cHandleT<eGeomTemplate> geomTemplate = m_geomTemplate;
    const cName nodeName = m_nodeName;
    const cTimeValue attachTime = m_attachTime;
    const mVec3 offset = m_offset;
    const float rotation[3] = {m_rotation[0], m_rotation[1], m_rotation[2]};
    const mVec3 scale = m_scale;
    const bool hasController = m_bHasController;
    if (gcEntityGeomConfig::Read(file, pool) && readOwn(block, version))
        return true;
    m_geomTemplate = geomTemplate;
    m_nodeName = nodeName;
    m_attachTime = attachTime;
    m_offset = offset;
    for (int i = 0; i < 3; ++i)
        m_rotation[i] = rotation[i];
    m_scale = scale;
    m_bHasController = hasController;
    block.Skip();
    return false;
}
