#pragma once
// The renderer step that draws the scene: while a view is culled, objects
// file their draw records into the info group of each bin whose material
// type their material has; when the step runs, the bin draws its groups,
// optionally framed by two full-screen quads and with a texture override
// published to the draw context.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/render/eRenderEntry.h"

#include <cstdint>

class eMaterial;
class eMaterialLayer;
class eMaterialType;
class eRenderPass;
class eTexture;

class eRenderBin : public eRenderEntry
{
    C_REFLECTED_CLASS(eRenderBin, eRenderEntry)
public:
    static constexpr unsigned kNewestVersion = 15;
    static constexpr int kNumFlags = 4;
    static constexpr int kNumOverrideSwitches = 6;

    explicit eRenderBin(cBase* owner = nullptr) : eRenderEntry(owner) {}
    ~eRenderBin() override;

    // Versions 1-15. Versions 1-11 hold the step settings inline (no buffer
    // id, no background-colour switch; version 1 only the named part), later
    // ones the step's own block. Then the material type and render pass,
    // the layer override and quad materials, the four flags, the exclude
    // mask, the reserved value and reference, the material and material-type
    // lists and the texture override, each from the version that added it;
    // then Reset. Another version, a failing named or step part, or data
    // that ends early skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The step part and every field, the lists in storage of this bin's own.
    void AssignCopy(const cBase* source) override;
    // Callback (from, this, user) when given; then the material type, render
    // pass, layer override, both quad materials, the materials and the
    // material types.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Draws the groups of the ring that starts at group, once around. A bin
    // without an info group of its own (its material type or render pass
    // does not resolve) draws nothing and passes the index on unchanged; a
    // bin that has one moves it on by one, even when given no group.
    int Draw(eDrawContext& dc, bool wireframe, const eCamera& camera, const eViewport& viewport,
             eDrawContext::eInfoGroup* group, int groupIndex) const override;
    const char* GetDisplayName() const override { return "Bin"; }

    // True when a view gives the bin an info group: its material type and
    // render pass both resolve.
    bool TakesInfoGroup() const;

    cHandleT<eMaterialType> m_materialType;
    cHandleT<eRenderPass> m_renderPass;
    // Every record of the bin is drawn with this layer when set.
    cHandleT<eMaterialLayer> m_layerOverride;
    // Drawn over the view before and after the records.
    cHandleT<eMaterial> m_preQuadMaterial;
    cHandleT<eMaterial> m_postQuadMaterial;
    bool m_bFlags[kNumFlags] = {}; // stored and copied only
    // Materials whose render state shares a flag with it are not filed here.
    uint32_t m_nExcludeMask = 0;
    uint32_t m_nReservedValue = 0; // stored and copied only
    cHandle m_reservedReference;   // stored and copied only
    cArray<cHandleT<eMaterial>> m_materials;         // stored, copied and visited only
    cArray<cHandleT<eMaterialType>> m_materialTypes; // stored, copied and visited only
    // Published to the draw context while the bin draws.
    bool m_bTextureOverride = false;
    cArray<cHandleT<eTexture>> m_overrideTextures;
    bool m_bOverrideSwitches[kNumOverrideSwitches] = {};

private:
    // The step settings as versions 1-11 hold them.
    bool ReadInlineEntry(cReadBlock& block, cMemPool* pool);
    bool ReadFields(cReadBlock& block, cMemPool* pool);
};
