#pragma once
// A scene for the static-model culling tests and benchmark: one material
// type whose template has programs for every format, materials (with further
// layers) in a material set, a static mesh whose visibility tree is built in
// memory, static models made from one template and placed without a world,
// and a draw context whose one cull group (of that material type) files what
// the models add.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eOcclusionMesh.h"
#include "math/mFrustum.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <memory>
#include <vector>

namespace StaticCullTest
{
constexpr cGUID kMaterialTypeGUID(0x5C0A1001, 0x1);

// A visibility tree as plain vectors.
struct Tree
{
    struct Node
    {
        int firstChild = -1; // the second, when there is one, follows it
        bool twoChildren = false;
        std::vector<mBox> items; // each with its entry
        std::vector<uint16_t> entries;
        mBox box; // filled by Close unless set
        bool ownBox = false;
    };
    std::vector<Node> nodes;

    // Node boxes that hold their items and children (nodes set by hand keep
    // theirs), children after parents.
    void Close()
    {
        for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i)
        {
            Node& n = nodes[static_cast<size_t>(i)];
            if (n.ownBox)
                continue;
            n.box.SetEmpty();
            for (const mBox& b : n.items)
                n.box.Extend(b);
            for (int c = 0; n.firstChild >= 0 && c < (n.twoChildren ? 2 : 1); ++c)
                n.box.Extend(nodes[static_cast<size_t>(n.firstChild + c)].box);
        }
    }

    void CopyTo(eStaticMeshVisTree& tree) const
    {
        int numItems = 0;
        for (const Node& n : nodes)
            numItems += static_cast<int>(n.items.size());
        tree.m_nodes.SetSize(static_cast<int>(nodes.size()));
        tree.m_nodeBoxes.SetSize(static_cast<int>(nodes.size()));
        tree.m_items.SetSize(numItems);
        tree.m_itemBoxes.SetSize(numItems);
        int item = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const Node& n = nodes[i];
            eStaticMeshVisNode& out = tree.m_nodes[static_cast<int>(i)];
            out.m_nFirstItem = static_cast<uint16_t>(item);
            out.m_nNumItems = static_cast<uint16_t>(n.items.size());
            out.m_nChildWord = 0;
            if (n.firstChild >= 0)
                out.m_nChildWord = eStaticMeshVisNode::kHasFirstChild | static_cast<uint32_t>(n.firstChild) |
                                   (n.twoChildren ? eStaticMeshVisNode::kHasSecondChild : 0u);
            tree.m_nodeBoxes[static_cast<int>(i)] = n.box;
            for (size_t k = 0; k < n.items.size(); ++k, ++item)
            {
                tree.m_items[item] = n.entries[k];
                tree.m_itemBoxes[item] = n.items[k];
            }
        }
    }
};

// A frustum whose inside is a box: x, y and z each between two planes.
inline mFrustum BoxFrustum(const mVec3& min, const mVec3& max)
{
    mFrustum f;
    f.planes[0].Set(mVec3(0, 1, 0), min.y);
    f.planes[1].Set(mVec3(0, -1, 0), -max.y);
    f.planes[2].Set(mVec3(1, 0, 0), min.x);
    f.planes[3].Set(mVec3(-1, 0, 0), -max.x);
    f.planes[4].Set(mVec3(0, 0, -1), -max.z);
    f.planes[5].Set(mVec3(0, 0, 1), min.z);
    return f;
}

// An occlusion mesh in the geom management pool: a square of side 2 in the
// local x-z plane.
inline eOcclusionMesh* NewSquareOccluder()
{
    auto* mesh = new (&eGeom::s_geomMgrPool) eOcclusionMesh;
    mesh->m_vertices.SetSize(4);
    mesh->m_vertices[0] = mVec4(-1, 0, -1, 0);
    mesh->m_vertices[1] = mVec4(1, 0, -1, 0);
    mesh->m_vertices[2] = mVec4(-1, 0, 1, 0.5f);
    mesh->m_vertices[3] = mVec4(1, 0, 1, 0.5f);
    mesh->m_boundsMin = mVec3(-1, 0, -1);
    mesh->m_boundsMax = mVec3(1, 0, 1);
    return mesh;
}

class Scene
{
public:
    Scene(int maxInfos, unsigned poolSize) : m_pool("static cull scene", poolSize, 0), m_objects(&m_pool)
    {
        m_config.m_nMaxDrawInfos = maxInfos;
        m_ready = eDrawContext::Initialize();
        m_type = m_objects.New<eMaterialType>(kMaterialTypeGUID);
        m_template = m_objects.New<eMaterialTemplate>();
        m_template->m_materialType = m_type;
        m_template->m_passRecords.SetSize(1, nullptr);
        m_template->m_passRecords[0] = MakeFullPassRecord(&m_pool);
        m_materials = m_objects.New<eMaterialSet>();
        m_mesh = m_objects.New<eStaticMesh>();
        m_mesh->SetNumMaterialGroups(1);
        m_modelTemplate = m_objects.New<eStaticModelTemplate>();
        m_modelTemplate->SetMesh(cHandleT<eMesh>(m_mesh));
        m_modelTemplate->SetMaterialSet(cHandleT<eMaterialSet>(m_materials));
        m_dc = std::make_unique<eDrawContext>();
        StartPass();
    }
    ~Scene()
    {
        for (eStaticModel* model : m_models)
            delete model;
        m_dc.reset();
        m_objects.Clear();
        eDrawContext::Uninitialize();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool IsReady() const { return m_ready; }

    // A material with further layers, appended to the set; null handles
    // (unresolved materials) are appended with AddEmptyMaterial.
    eMaterial* AddMaterial(int furtherLayers)
    {
        eMaterial* material = NewMaterial();
        material->m_layerMaterials.SetSize(furtherLayers);
        for (int i = 0; i < furtherLayers; ++i)
            material->m_layerMaterials[i] = cHandleT<eMaterial>(NewMaterial());
        Append(cHandleT<eMaterial>(material));
        return material;
    }
    void AddEmptyMaterial() { Append(cHandleT<eMaterial>()); }

    void SetTree(const Tree& tree) { tree.CopyTo(m_mesh->GetVisTree()); }

    // A model of the template at a frame and scale (axis bits 0xE0 for all
    // three), reset and active, its draw state copied.
    eStaticModel* AddModel(const mOCS& frame, float scale = 1.0f, unsigned axes = eGeom::kFlagScaleAxes,
                           unsigned flags = 0)
    {
        auto* model = static_cast<eStaticModel*>(eStaticModel::New(&m_pool, nullptr));
        if (!model)
            return nullptr;
        m_models.push_back(model);
        model->SetTemplatePointer(m_modelTemplate);
        model->ApplyLocalToWorld(frame);
        model->SetScale(scale, axes);
        model->Reset(&m_pool, false);
        model->SetGeomFlagsOnOff(eGeom::kFlagActive | flags, 0);
        model->UpdateLocalToWorld();
        model->CopyUpdateToDrawState();
        return model;
    }

    // Empties the records and files into the one group again.
    void StartPass()
    {
        m_dc->Reset(0x1, 0);
        m_group = m_dc->GetInfoGroup(0);
        m_group->m_materialTypeGUID = kMaterialTypeGUID;
        m_group->m_nPassIndex = 0;
        m_group->m_pInfos = nullptr;
        m_dc->SetCullGroups(&m_group, 1);
    }

    std::vector<const eDrawContext::eInfo*> Records() const
    {
        std::vector<const eDrawContext::eInfo*> out;
        for (const eDrawContext::eInfo* info = m_group->m_pInfos; info; info = info->m_pNext)
            out.push_back(info);
        return out;
    }
    int CountRecords() const { return static_cast<int>(Records().size()); }

    eDrawContext& Context() { return *m_dc; }
    eStaticMesh& Mesh() { return *m_mesh; }
    eMaterialSet& Materials() { return *m_materials; }
    eStaticModelTemplate& ModelTemplate() { return *m_modelTemplate; }
    cMemPool& Pool() { return m_pool; }

private:
    eMaterial* NewMaterial()
    {
        eMaterial* material = m_objects.New<eMaterial>();
        material->m_template = cHandleT<eMaterialTemplate>(m_template);
        return material;
    }
    void Append(cHandleT<eMaterial> handle)
    {
        const int n = m_materials->m_materials.GetSize();
        m_materials->m_materials.SetSize(n + 1);
        m_materials->m_materials[n] = handle;
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool;
    RegisteredObjects m_objects;
    bool m_ready = false;
    eMaterialType* m_type = nullptr;
    eMaterialTemplate* m_template = nullptr;
    eMaterialSet* m_materials = nullptr;
    eStaticMesh* m_mesh = nullptr;
    eStaticModelTemplate* m_modelTemplate = nullptr;
    std::unique_ptr<eDrawContext> m_dc;
    eDrawContext::eInfoGroup* m_group = nullptr;
    std::vector<eStaticModel*> m_models;
};
} // namespace StaticCullTest
