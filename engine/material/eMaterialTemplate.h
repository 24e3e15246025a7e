#pragma once
// The shared definition of a family of materials: the material type that
// routes them into render bins, the default render state (complete, and
// never missing once the template is made in a pool), the ordered property
// definitions, how many of them a material carries, and the revision stamp
// that materials compare to know when to rebuild their property lists. The
// console half keeps per-render-pass shader records.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterialProperty.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialType.h"

#include <cstdint>

struct eShaderPassRecord;

class eMaterialTemplate : public cObject
{
    C_REFLECTED_CLASS(eMaterialTemplate, cObject)
public:
    static constexpr int kNewestVersion = 2;

    // Creates the default render state in the template's own pool, owned by
    // the template.
    explicit eMaterialTemplate(cBase* owner = nullptr);
    ~eMaterialTemplate() override;

    // Versions 1-2: the object part, the render state (a stored sub-object;
    // none gives a default state), the material type, the two template
    // values, the engine-time flag, the two template bytes, from version 2
    // the property count and the revision stamp, then the console block
    // (which holds the properties); then Reset. Another version, or a block
    // too short for its fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the has-procedural flag and resets the render state.
    void Reset(cMemPool* pool, bool flag) override;
    // Everything but the revision stamp and the console data, the properties
    // and the render state copied into this template's pool.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Console half: nothing.
    void GetExternalDependencies(cVector<cFilename>& out) const override;

    // How many properties a material of this template carries: the property
    // count, held to the length of the list.
    int GetNumMaterialProperties() const;

    // Console half: the console block (the properties, then a shader record
    // for every render pass), freeing the records, and what a copy and a
    // reference walk add (nothing on this console).
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree();
    void PlatformCopy(const eMaterialTemplate& from);
    void VisitPlatformReferences(unsigned mark, cVisitCallback callback, void* user, unsigned pass);
    // Whether the shader record of render pass `pass` holds programs for a
    // vertex format and a pixel format (0-2 each); false outside the
    // records.
    bool HasPrograms(int pass, int vertexFormat, int pixelFormat) const;
    // The property indices that the programs of a pass and formats sample;
    // null outside the records.
    const cArray<uint16_t>* GetPropertyRefs(int pass, int vertexFormat, int pixelFormat) const;

    cBaseArrayT<eMaterialProperty> m_properties;
    cBasePtrT<eMaterialRenderState> m_renderState;
    cHandleT<eMaterialType> m_materialType;
    uint16_t m_nTemplateValues[2] = {1, 1};
    uint16_t m_nPropertyCount = 0;
    uint32_t m_nRevisionStamp = 0;
    // The material time runs on the engine clock instead of the game clock.
    bool m_bEngineTime = false;
    // Some property is procedural: its textures are made before drawing.
    bool m_bHasProcedural = false;
    uint8_t m_nTemplateBytes[2] = {0, 0};

    // Console data: platform objects read from the console block, and one
    // shader record per render pass.
    cBaseArray m_platformObjects;
    cArray<eShaderPassRecord*> m_passRecords;

private:
    // A new default render state when the template has none.
    void EnsureRenderState();
};
