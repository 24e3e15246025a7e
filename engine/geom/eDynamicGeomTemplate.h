#pragma once
// The base of templates of dynamic geoms.
#include "core/cReadBlock.h"
#include "engine/geom/eGeomTemplate.h"

class eDynamicGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicGeomTemplate, eGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 3;

    explicit eDynamicGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    ~eDynamicGeomTemplate() override = default;

    // A block of version 2 or 3 holding the geom-template block; version 2
    // then stores one word that is not used. Any other version, a failing
    // geom-template block or a block too short for its word is skipped
    // whole and the read fails with the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;

protected:
    // The block of a derived template that knows versions oldest to newest:
    // this class's block, then fields(block, version), which reads the
    // derived fields into scratch storage and says whether all of them were
    // there. Any other version, a failing parent block or missing fields
    // skip the block and fail with the stored-object part as it was.
    template <class Fields>
    bool ReadVersionedBlock(cFile& file, cMemPool* pool, unsigned oldest, unsigned newest, Fields fields)
    {
        const cName name = m_name;
        const unsigned flags = GetFlags();
        cReadBlock block(file, newest, true);
        const unsigned version = block.GetVersion();
        if (version < oldest || version > newest || !eDynamicGeomTemplate::Read(file, pool))
        {
            block.Skip();
            return false;
        }
        if (!fields(block, version))
        {
            block.Skip();
            m_name = name;
            SetFlags(flags);
            return false;
        }
        return true;
    }
};
