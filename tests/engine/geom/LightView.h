#pragma once
// What a light needs to be culled into a view and drawn: a material type
// with a render pass and a material template that has programs for it, a
// renderer light set (a material in every light slot, 0-28, and the
// dynamic lights' mask material) read into the renderer configuration, and a current
// renderer with that light set, a shadow renderer and a soft-shadow
// renderer, each with one bin of the material type. The renderer
// configuration must be initialised first; the caller opens the light sets'
// stored bytes as a file (its disc). Shared by the light tests, benchmarks
// and fuzz target.
#include "core/cFile.h"
#include "core/cManager.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tools/objectfile/RendererFiles.h"

#include <functional>
#include <vector>

class LightView
{
public:
    static constexpr cGUID kType{0x11A7F001, 0x1};
    // Writes the bytes where cFile::Open finds them under the name.
    using tWriteFile = std::function<void(const char* name, const std::vector<uint8_t>& bytes)>;

    LightView(cMemPool* pool, tWriteFile writeFile) : m_pool(pool), m_objects(pool), m_writeFile(std::move(writeFile))
    {
        m_savedRenderer = eDrawContext::s_hCurrentRenderer;
        type = m_objects.New<eMaterialType>(kType);
        pass = m_objects.New<eRenderPass>();
        pass->m_nIndex = 0;
        materialTemplate = m_objects.New<eMaterialTemplate>();
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(pool);

        std::vector<cGUID> slots(eRendererLightSet::kNumSlots);
        for (int i = 0; i < eRendererLightSet::kMask; ++i)
            slots[i] = cGUID(0x11A7F002, static_cast<uint32_t>(i + 1));
        slots[eRendererLightSet::kMask] = cGUID(0x11A7F002, 0x100);
        std::vector<cGUID> withSunMask = slots;
        withSunMask[eRendererLightSet::kMask + 1] = cGUID(0x11A7F002, 0x300);
        lightSet = LightSet(withSunMask);
        noMaskSet = LightSet(std::vector<cGUID>(slots.begin(), slots.begin() + 6));
        std::vector<cGUID> maskOnly(eRendererLightSet::kNumSlots);
        maskOnly[eRendererLightSet::kMask] = slots[eRendererLightSet::kMask];
        maskOnlySet = LightSet(maskOnly);

        shadowRenderer = Renderer();
        softRenderer = Renderer();
        renderer = Renderer();
        renderer->m_lightSet = lightSet;
        renderer->m_referenceA = cHandle(shadowRenderer);
        renderer->m_referenceB = cHandle(softRenderer);
        eDrawContext::s_hCurrentRenderer = renderer;
    }
    ~LightView()
    {
        eDrawContext::s_hCurrentRenderer = m_savedRenderer;
        m_objects.Clear();
    }
    LightView(const LightView&) = delete;
    LightView& operator=(const LightView&) = delete;

    // A material of the configuration's factory drawn with the template.
    eMaterial* ConfigMaterial(const cGUID& guid)
    {
        auto* material = static_cast<eMaterial*>(
            eRendererConfig::Get()->CreateObject(eMaterial::Type(), guid, false, 0, false));
        if (material)
            material->m_template = materialTemplate;
        return material;
    }

    // A light set of the configuration holding these materials (made when
    // missing); an empty GUID leaves its slot empty.
    eRendererLightSet* LightSet(std::vector<cGUID> slots)
    {
        slots.resize(eRendererLightSet::kNumSlots);
        for (const cGUID& guid : slots)
            if (guid != cGUID() && !eRendererConfig::Get()->FindObject(eMaterial::Type(), guid, false))
                ConfigMaterial(guid);
        auto* set = static_cast<eRendererLightSet*>(eRendererConfig::Get()->CreateObject(
            eRendererLightSet::Type(), cGUID(0x11A7F003, static_cast<uint32_t>(++m_sets)), false, 0, false));
        ObjectFileWriter w;
        renderer_files::LightSetBlock(w, 3, slots);
        const std::string name = "lightset" + std::to_string(m_sets) + ".bin";
        m_writeFile(name.c_str(), w.Finish());
        cFile file;
        if (set && file.Open(name.c_str()))
        {
            set->Read(file, &eRendererConfig::s_memPool);
            file.Close(false);
        }
        return set;
    }

    // A renderer with one bin of the material type.
    eRenderer* Renderer()
    {
        eRenderer* r = m_objects.New<eRenderer>();
        auto* bin = new (m_pool) eRenderBin(r);
        bin->m_materialType = type;
        bin->m_renderPass = pass;
        r->m_steps.InsertAt(r->m_steps.GetSize(), bin);
        return r;
    }

    eMaterial* SlotMaterial(int slot) const { return lightSet->GetSlot(slot).Get(); }
    eRenderBin* ViewBin() const { return static_cast<eRenderBin*>(renderer->m_steps[0]); }

    template <class T>
    T* New(cGUID guid = cGUID())
    {
        return m_objects.New<T>(guid);
    }

    eMaterialType* type = nullptr;
    eRenderPass* pass = nullptr;
    eMaterialTemplate* materialTemplate = nullptr;
    eRendererLightSet* lightSet = nullptr;
    eRendererLightSet* noMaskSet = nullptr;
    eRendererLightSet* maskOnlySet = nullptr;
    eRenderer* shadowRenderer = nullptr;
    eRenderer* softRenderer = nullptr;
    eRenderer* renderer = nullptr;

private:
    cMemPool* m_pool;
    RegisteredObjects m_objects;
    tWriteFile m_writeFile;
    cHandleT<eRenderer> m_savedRenderer;
    int m_sets = 0;
};
