#pragma once
// The renderer configuration: the process-wide object that tells the
// renderer what it works with. It lives from video start-up to video
// shut-down in two bump-allocated pools of its own, whose memory is attached
// afresh by every Initialize.
#include "core/cArray.h"
#include "core/cFactory.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"

class eGeom;
class eMaterial;
class eRenderPass;

class eRendererConfig : public cFactory
{
public:
    explicit eRendererConfig(cBase* owner = nullptr);
    ~eRendererConfig() override;
    void AssignCopy(const cBase* source) override;

    // Destroys any existing configuration, attaches new memory to both pools
    // (sizes from the engine configuration) and builds the configuration in
    // the first. False only when the object cannot be allocated.
    static bool Initialize();
    // Destroys the configuration; the pools keep their memory.
    static void Uninitialize();

    // The configuration, or null outside video start-up and shut-down.
    static eRendererConfig* Get() { return s_pRendererConfig; }
    // The number of render passes; 0 without a configuration.
    static int GetNumRenderPasses();
    // Gives every listed pass that resolves its position in the list as its
    // index.
    void NumberRenderPasses();

    // A pass's position in this list is its index.
    cArray<cHandleT<eRenderPass>> m_renderPasses;
    // The pass that sprites and passless draws use.
    cHandleT<eRenderPass> m_defaultRenderPass;
    // One default value per renderer variable, indexed by entry.
    cArray<float> m_rendererVariableDefaults;
    // Drawn over the frame to copy a view into it.
    cHandleT<eMaterial> m_copyMaterial;
    // The sun geom of each sun type (1 to 3, at index type - 1), the decal
    // system's geom and the material room hulls are drawn with; each may be
    // missing.
    eGeom* m_pSunGeoms[3] = {nullptr, nullptr, nullptr};
    eGeom* m_pDecalSystemGeom = nullptr;
    cHandleT<eMaterial> m_roomHullMaterial;

    static eRendererConfig* s_pRendererConfig;
    static cStaticMemPool s_memPool;   // "RendererConfig"
    static cStaticMemPool s_videoPool; // "RendererConfig Video"
};
