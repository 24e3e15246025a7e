/*
 * The constructor makes the objects in the pool, adds three of them to cManager and then links
 * them: the material points to its template and, through a texture property, to the texture. The
 * destructor deletes those three, so the pool must outlive this struct.
 */
#pragma once
// A material for drawing benchmarks: registered with its template and a
// 256 x 256 diffuse texture, all in the given pool.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureMap.h"

struct BenchMaterial
{
    explicit BenchMaterial(cMemPool& pool)
    {
        materialTemplate = new (&pool) eMaterialTemplate(nullptr);
        texture = new (&pool) eTextureMap(nullptr);
        texture->m_nWidth = texture->m_nHeight = 256;
        material = new (&pool) eMaterial(nullptr);
        for (cObject* o : {static_cast<cObject*>(materialTemplate), static_cast<cObject*>(texture),
                           static_cast<cObject*>(material)})
            cManager::Add(o);
        material->m_template = materialTemplate;
        // Gives the array its one slot, which Set fills below.
        material->m_properties.SetSize(1);
        auto* p = new (&pool) eMaterialPropertyTexture(material);
        p->m_texture = texture;
        material->m_properties.Set(0, p);
    }
    ~BenchMaterial()
    {
        // The material goes first because it refers to the other two.
        delete material;
        delete texture;
        delete materialTemplate;
    }
    eMaterialTemplate* materialTemplate;
    eTextureMap* texture;
    eMaterial* material;
};
