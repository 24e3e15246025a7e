#pragma once
// The renderer configuration: the process-wide object that tells the
// renderer what it works with (passes, renderers, renderer variables, the
// fixed materials and textures engine code draws with) and owns the sun
// lights and the world's decal system. It is a factory whose groups hold the
// render objects loaded with it. It lives from video start-up to video
// shut-down in two bump-allocated pools of its own, whose memory is attached
// afresh by every Initialize.
#include "core/cArray.h"
#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"

class cEnumeration;
class eDecalSystem;
class eEnvironment;
class eFont;
class eGeom;
class eGeomTemplate;
class eMaterial;
class eMaterialLayer;
class eMaterialType;
class eRenderPass;
class eRenderer;
class eTexture;

class eRendererConfig : public cFactory
{
    C_REFLECTED_CLASS(eRendererConfig, cFactory)
public:
    static constexpr unsigned kNewestVersion = 92;
    static constexpr unsigned kOldestVersion = 89;
    static constexpr int kNumSunTypes = 3;

    // The configuration of the pool that holds it (and of its video pool),
    // with the GUID 1:1, the name "RendererConfig" and its groups.
    explicit eRendererConfig(cBase* owner = nullptr);
    // Tells the renderer-change callback that the current renderer becomes
    // null, destroys the sun lights, the decal system and the groups.
    ~eRendererConfig() override;

    // The object and factory parts and the stored fields; the copy owns no
    // sun lights and no decal system (its own Reset makes them).
    void AssignCopy(const cBase* source) override;
    // Versions 89-92: the factory part, the groups and the fields; then
    // Reset. Another version or a failing factory part skips the block and
    // fails with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // Sizes the renderer-variable defaults to the enumeration, builds the
    // sun lights of the templates and the decal system in pool, numbers the
    // passes and makes the default renderer current when none is.
    void Reset(cMemPool* pool, bool flag) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Destroys any existing configuration, attaches new memory to both pools
    // (sizes from the engine configuration), builds the configuration in
    // the first and loads it from its file. False only when the object
    // cannot be allocated: a file that does not load leaves an empty
    // configuration (IsLoaded answers false) and prints one line naming it.
    static bool Initialize();
    // Destroys the configuration; the pools keep their memory.
    static void Uninitialize();

    // The configuration, or null outside video start-up and shut-down.
    static eRendererConfig* Get() { return s_pRendererConfig; }
    // The number of render passes; 0 without a configuration.
    static int GetNumRenderPasses();
    // Whether the last Initialize loaded the configuration's file.
    static bool IsLoaded() { return s_bLoaded; }
    eDecalSystem* GetDecalSystem() const { return m_pDecalSystem; }
    // Destroys the sun lights (third first) and the decal system.
    void Free();
    // Gives every listed pass that resolves its position in the list as its
    // index.
    void NumberRenderPasses();

    bool m_bOcclusionEnabled = true;
    // A pass's position in this list is its index.
    cArray<cHandleT<eRenderPass>> m_renderPasses;
    cArray<cHandleT<eRenderer>> m_renderers;
    // Becomes the current renderer when none is.
    cHandleT<eRenderer> m_defaultRenderer;
    cHandleT<eRenderer> m_secondRenderer;
    cHandleT<eRenderer> m_thirdRenderer;
    // The pass that sprites, lights and passless draws use.
    cHandleT<eRenderPass> m_defaultRenderPass;
    // The lighting environment a map applies when it starts.
    cHandleT<eEnvironment> m_defaultEnvironment;
    // Names the renderer variables; its size fixes how many there are.
    cHandleT<cEnumeration> m_rendererVariableEnum;
    // One default value per renderer variable, indexed by entry.
    cArray<float> m_rendererVariableDefaults;
    cHandleT<eMaterialType> m_materialType;
    cHandleT<eTexture> m_textures[3];
    cArray<cHandleT<eTexture>> m_textureList;
    // The layer a light draws with in light mode 0, 1 or 2.
    cHandleT<eMaterialLayer> m_lightMaterialLayers[3];
    cHandleT<eMaterial> m_materials[3];
    cHandle m_spareReference;
    // The material room geometry culls with.
    cHandleT<eMaterial> m_roomMaterial;
    cHandleT<eMaterial> m_extraMaterials[2];
    // Drawn over the frame to copy a view into it.
    cHandleT<eMaterial> m_copyMaterial;
    // The materials of the lights' shadow passes.
    cHandleT<eMaterial> m_shadowMaterials[2];
    // The material the light environment renders with.
    cHandleT<eMaterial> m_lightEnvMaterial;
    // The material a widget draws its clipping mask with.
    cHandleT<eMaterial> m_maskMaterial;
    // The templates of the sun lights of sun types 1 to 3 (index type - 1).
    cHandleT<eGeomTemplate> m_sunLightTemplates[kNumSunTypes];
    // The textures shadow-map drawing chooses between.
    cHandleT<eTexture> m_shadowTextures[2];
    cHandleT<eMaterial> m_material;
    cHandleT<eFont> m_font;
    cHandle m_referenceTripleA[3];
    cHandle m_referenceTripleB[3];
    cHandle m_spareReferences[2];
    cHandleT<eMaterialType> m_secondMaterialType;
    cArray<cHandleT<eGeomTemplate>> m_geomTemplates;
    // Owned: the sun light of each sun type (index type - 1), built from its
    // template, and the world's decal system.
    eGeom* m_pSunLights[kNumSunTypes] = {nullptr, nullptr, nullptr};
    eDecalSystem* m_pDecalSystem = nullptr;

    static eRendererConfig* s_pRendererConfig;
    static cStaticMemPool s_memPool;   // "RendererConfig"
    static cStaticMemPool s_videoPool; // "RendererConfig Video"

private:
    bool ReadFields(cReadBlock& block, cMemPool* pool, unsigned version);

    static bool s_bLoaded;
};

// The group of renderer configurations; each is stored in a file of its own.
class eRendererConfigGroup : public cGroupT<eRendererConfig>
{
    C_REFLECTED_CLASS(eRendererConfigGroup, cGroupT<eRendererConfig>)
public:
    explicit eRendererConfigGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
