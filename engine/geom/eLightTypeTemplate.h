#pragma once
// The base of the light kind templates (omni, spot, surface, spot-omni and
// sun): what does not change per placement, above all the light's shadow
// buffers. Its instance type is the light kind it makes.
#include "engine/geom/eDynamicGeomTemplate.h"

class cReadBlock;

#include <cstdint>

class eDrawContext;

class eLightTypeTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eLightTypeTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kVersion = 22;
    // The first version that stores the kind word.
    static constexpr unsigned kWordVersion = 22;

    explicit eLightTypeTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eLightTypeTemplate() override = default;

    // Versions 1 to 22: the dynamic-geom-template block, then (version 22)
    // the kind word; older versions read nothing more. Version 0, a newer
    // one or a failing nested block is skipped whole and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // The light's shadow buffers: how many (at most 4), and each one's
    // configured type (0 none, 1 cached, 2 dynamic), size in texels per side
    // and softness.
    virtual int GetNumShadowBuffers(eDrawContext& dc) const = 0;
    virtual int GetShadowBufferType(int buffer) const = 0;
    virtual int GetShadowBufferSize(int buffer) const = 0;
    virtual bool IsShadowBufferSoft(int buffer) const = 0;
    // Whether buffer sizes follow the light's distance from the camera.
    virtual bool UseLODs() const { return true; }

    int32_t GetKindWord() const { return m_nKindWord; }

protected:
    // Reads the kind base block inside a kind's open block: false, with the
    // block passed over, for a version outside 1 to newest or a failing base
    // block.
    bool ReadKindBase(cReadBlock& block, cFile& file, cMemPool* pool, unsigned newest);

    // The copy the kind templates share: the stored-object part and the
    // kind word; each kind then copies its own fields.
    void CopyKindBase(const eLightTypeTemplate& other)
    {
        cObject::operator=(other);
        m_nKindWord = other.m_nKindWord;
    }

    // -1 until a block of version 22 stores it.
    int32_t m_nKindWord = -1;
};
