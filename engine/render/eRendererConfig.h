#pragma once
// The renderer configuration: the process-wide object that tells the
// renderer what it works with. It lives from video start-up to video
// shut-down in two bump-allocated pools of its own, whose memory is attached
// afresh by every Initialize.
#include "core/cFactory.h"
#include "core/cMemPool.h"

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

    static eRendererConfig* s_pRendererConfig;
    static cStaticMemPool s_memPool;   // "RendererConfig"
    static cStaticMemPool s_videoPool; // "RendererConfig Video"
};
