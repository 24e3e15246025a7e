#pragma once
// The base of the kind templates with one shadow buffer (omni, spot and
// surface): the shadow settings they store alike, answered for any buffer
// index, and their copy.
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"

class eShadowKindTemplate : public eLightTypeTemplate, public eLightShadowFields
{
public:
    explicit eShadowKindTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    ~eShadowKindTemplate() override = default;

    // Reading applies nothing more.
    void Reset(cMemPool*, bool) override {}
    // The settings refer to nothing.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        cObject::VisitReferences(mark, from, callback, user, pass);
    }

    // One buffer; the index is not used.
    int GetNumShadowBuffers(eDrawContext&) const override { return 1; }
    int GetShadowBufferType(int) const override { return m_nShadowBufferType; }
    int GetShadowBufferSize(int) const override { return m_nShadowBufferSize; }
    bool IsShadowBufferSoft(int) const override { return m_bSoftShadow; }

protected:
    // The reader the one-buffer kinds share: the kind base block inside a
    // block of versions 1 to newest; up to lastDefaults nothing more (the
    // defaults stay and Reset is not called); otherwise readRun(block,
    // version, fields) reads the shadow run and whatever the kind stores
    // with it, and the settings are taken, then Reset, only when all of it
    // reads. Anything else is skipped whole and fails.
    template <class ReadRun>
    bool ReadShadowKind(cFile& file, cMemPool* pool, unsigned newest, unsigned lastDefaults, ReadRun&& readRun)
    {
        cReadBlock block(file, newest, true);
        if (!ReadKindBase(block, file, pool, newest))
            return false;
        const unsigned version = block.GetVersion();
        if (version <= lastDefaults)
        {
            block.Skip();
            return true;
        }
        eLightShadowFields fields = *this;
        if (!readRun(block, version, fields))
        {
            block.Skip();
            return false;
        }
        static_cast<eLightShadowFields&>(*this) = fields;
        Reset(pool, true);
        return true;
    }

    // The stored-object part, the kind word and the shadow settings.
    void CopyShadowKind(const eShadowKindTemplate& other)
    {
        CopyKindBase(other);
        static_cast<eLightShadowFields&>(*this) = other;
    }
};
