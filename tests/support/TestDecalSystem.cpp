/*
 * Builds a decal system inside a renderer configuration of its own, switches the global
 * configuration pointer to it, and puts the earlier pointer back on destruction. Each object
 * remembers the pointer it replaced, so nested ones must be destroyed in reverse order of
 * construction. The sprite builder takes no part in that switch and works from a factory and a
 * pool alone.
 */
#include "tests/support/TestDecalSystem.h"

#include "core/cMemPool.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"
#include "engine/render/eRendererConfig.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/support/TestObjects.h"

TestDecalSystem::TestDecalSystem(cMemPool* pool) : m_saved(eRendererConfig::s_pRendererConfig)
{
    m_config = new (pool) eRendererConfig(nullptr);
    m_config->m_pDecalSystem = new (pool) eDecalSystem(m_config);
    eRendererConfig::s_pRendererConfig = m_config;
    // The global pointer has already been switched, so a lookup of the current configuration
    // during Reset finds this one.
    m_config->m_pDecalSystem->Reset(nullptr, true);
}

TestDecalSystem::~TestDecalSystem()
{
    // The pointer is restored only after the delete, so teardown still sees this configuration as
    // current.
    delete m_config;
    eRendererConfig::s_pRendererConfig = m_saved;
}

eDecalSystem& TestDecalSystem::Decals() const
{
    return *m_config->m_pDecalSystem;
}

eSpriteSimple* MakeDecalSprite(cTestFactory& factory, cMemPool& pool, const std::function<cGUID()>& next)
{
    auto* materialTemplate = factory.Make<eMaterialTemplate>(next(), "decal template");
    auto* material = factory.Make<eMaterial>(next(), "decal material");
    auto* texture = factory.Make<eTextureMap>(next(), "decal texture");
    auto* sprite = factory.Make<eSpriteSimple>(next(), "decal sprite");
    auto* property = material ? cPoolNew<eMaterialPropertyTexture>(&pool, material) : nullptr;
    // Stored objects that were made before a failure stay in the factory's list and are deleted
    // with it.
    if (!materialTemplate || !material || !texture || !sprite || !property)
        return nullptr;
    texture->m_nWidth = 64;
    texture->m_nHeight = 32;
    property->m_texture = cHandleT<eTexture>(texture);
    material->m_template = cHandleT<eMaterialTemplate>(materialTemplate);
    material->m_properties.SetSize(1);
    material->m_properties.Set(0, property);
    sprite->m_material = cHandleT<eMaterial>(material);
    sprite->m_texCoord1 = mVec2(0.0f, 0.0f);
    sprite->m_texCoord2 = mVec2(1.0f, 1.0f);
    return sprite;
}
