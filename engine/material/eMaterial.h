#pragma once
// A material: what scene objects, sprites, fonts, effects and full-screen
// quads draw with. It names its template, which supplies the material type,
// the default render state and the property definitions, and holds its own
// values of those properties, index for index. It may hold a render state
// of its own whose override mask marks the groups of settings it sets
// itself, and names the layer it is drawn in and further materials drawn
// over the same geometry after it.
//
// The property list follows the template lazily: Reset rebuilds it when the
// template's revision stamp differs from the one the material stored,
// keeping the values of the properties that still match.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialProperty.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eMaterialTemplate;
class eTexCoordGen;
class eTexture;

class eMaterial : public cObject
{
    C_REFLECTED_CLASS(eMaterial, cObject)
public:
    static constexpr int kNewestVersion = 17;
    // Cull flags of a material that has no render state to answer from.
    static constexpr uint16_t kCullFlagsUnresolved = 0x1F;

    // The console's fixed-function description of the material, which the
    // draw-state set-up applies.
    struct ePlatformData
    {
        // Texture coordinates from the normals when there is no generator.
        static constexpr uint32_t kFlagEnvironmentMap = 0x10;
        // The material colour as it stands, with a white ambient colour.
        static constexpr uint32_t kFlagUnlit = 0x20;

        uint32_t m_nFlags = 0;
        cHandleT<eTexture> m_texture; // bound to stage 0
        eColor m_color{0xFFFFFFFFu};
        eColor m_ambientColor;
        eTexCoordGen* m_pTexCoordGen = nullptr; // owned; gives stage 0's texture matrix
    };

    explicit eMaterial(cBase* owner = nullptr) : cObject(owner), m_properties(this), m_renderState(this) {}
    ~eMaterial() override;

    // Versions 1-17. Versions 16 and 17: the object part, the template, the
    // layer materials, the layer, the properties, the render state and, in
    // version 17, the console block; then the stored stamp is cleared and
    // the material reset, so that it checks its properties against its
    // template. Versions 1-15 keep only the object part and answer true.
    // Another version, or a block too short for its fields, is skipped and
    // the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the has-procedural flag, resets the own render state and,
    // when the template's stamp differs from the stored one, rebuilds the
    // property list in the template's order: a property that matches keeps
    // its value, a missing one takes the template's default, the rest are
    // dropped. Without a template the list is emptied.
    void Reset(cMemPool* pool, bool flag) override;
    // Everything but the stored stamp and the console data; properties and
    // render state are copied into this material's pool.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The cull flags of the own render state, else of the template's; 0x1F
    // when neither can answer.
    uint16_t GetCullFlags() const;
    // From the same render state: 2 with the alpha test, else 1 without
    // culling, else 0 (also when no state can answer).
    int GetPixelFormat() const;
    // Console half: the texture of the first property that is exactly a 2-D
    // texture property; null without a template or such a property.
    eTexture* GetDiffuseMap() const;

    // Console half: the console block, and freeing its record.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformFree();

    cHandleT<eMaterialTemplate> m_template;
    // Drawn after this material, on the same geometry, in this order.
    cArray<cHandleT<eMaterial>> m_layerMaterials;
    cHandleT<eMaterialLayer> m_layer;
    cBaseArrayT<eMaterialProperty> m_properties;
    // Empty when the material sets nothing itself.
    cBasePtrT<eMaterialRenderState> m_renderState;
    // The template's revision stamp at the last check of the properties.
    uint32_t m_nRevisionStamp = 0;
    bool m_bHasProcedural = false;
    // Made and freed by the console reader; null when the file carries
    // none.
    ePlatformData* m_pPlatformData = nullptr;

private:
    // The render state that answers for the material.
    const eMaterialRenderState* GetAnsweringState() const;
    void RebuildProperties(const eMaterialTemplate& materialTemplate, cMemPool* pool);
};
