#pragma once
// The world's decal system for tests: a renderer configuration that owns a
// decal system, made current while the object lives (the configuration it
// replaced is current again after), and simple sprites for it to project.
// The decals come from the effects pool the test builds (eParticleBin); the
// system is reset on the engine configuration current when it is made.
#include "core/cGUID.h"

#include <functional>

class cMemPool;
class cTestFactory;
class eDecalSystem;
class eRendererConfig;
class eSpriteSimple;

class TestDecalSystem
{
public:
    // The configuration and its system in the pool.
    explicit TestDecalSystem(cMemPool* pool);
    // The configuration and its system deleted, the replaced one current.
    ~TestDecalSystem();
    TestDecalSystem(const TestDecalSystem&) = delete;
    TestDecalSystem& operator=(const TestDecalSystem&) = delete;

    eDecalSystem& Decals() const;
    eRendererConfig& Config() const { return *m_config; }

private:
    eRendererConfig* m_config = nullptr;
    eRendererConfig* m_saved = nullptr;
};

// A stored simple sprite over the whole of a textured material (64 by 32
// texels) of a material template, made by the factory, the four objects
// under the GUIDs next gives (template, material, texture, sprite); its
// property comes from the pool. Null when a part cannot be made.
eSpriteSimple* MakeDecalSprite(cTestFactory& factory, cMemPool& pool, const std::function<cGUID()>& next);
