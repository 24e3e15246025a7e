// The console half of the material template: the console block, which holds
// the properties, and one shader record per render pass.
#include "engine/material/eMaterialTemplate.h"

#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eShaderProgram.h"
#include "engine/render/eRendererConfig.h"

namespace
{
// Frees the program buffers, then runs the destructor by hand, because the record's memory belongs
// to a pool and goes back through cMemPool::FreePtr. Null is accepted, since that is how
// m_passRecords marks a pass whose record could not be made.
void DestroyRecord(eShaderPassRecord* record)
{
    if (!record)
        return;
    for (auto& set : record->m_programs)
        for (auto& row : set)
            for (eShaderProgram& program : row)
                if (program.m_pBuffer)
                {
                    cMemPool::FreePtr(program.m_pBuffer);
                    program.m_pBuffer = nullptr;
                }
    record->~eShaderPassRecord();
    cMemPool::FreePtr(record);
}

// A record whose 18 programs carry their buffer; null when the pool has no
// room (nothing is left behind).
eShaderPassRecord* CreateRecord(cMemPool* pool)
{
    auto* record = cPoolNew<eShaderPassRecord>(pool);
    if (!record)
        return nullptr;
    for (auto& set : record->m_programs)
        for (auto& row : set)
            for (eShaderProgram& program : row)
            {
                program.m_pBuffer = static_cast<uint8_t*>(operator new(1, pool));
                if (!program.m_pBuffer)
                {
                    // DestroyRecord also serves a half-filled record: its null test passes over
                    // the programs not reached yet, so the buffers of a fresh record have to start
                    // out null.
                    DestroyRecord(record);
                    return nullptr;
                }
            }
    return record;
}
} // namespace

bool eMaterialTemplate::PlatformRead(cFile& file, cMemPool* pool)
{
    if (!pool)
        pool = cMemPool::GetPoolFromPtr(this);
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
        return false;
    // A failed read is kept in ok rather than returned at once: the block is skipped and the pass
    // records are still rebuilt.
    const bool ok = m_properties.Read(block);
    if (!ok)
        block.Skip();
    // Only a block that opened gets this far, so a failed open leaves the earlier records in
    // place.
    PlatformFree();
    const int passes = eRendererConfig::GetNumRenderPasses();
    m_passRecords.SetSize(passes, nullptr);
    // A record that finds no room stays null in its slot and does not change the answer; the
    // lookups below test for it.
    for (int i = 0; i < m_passRecords.GetSize(); ++i)
        m_passRecords[i] = CreateRecord(pool);
    return ok;
}

void eMaterialTemplate::PlatformFree()
{
    for (int i = 0; i < m_passRecords.GetSize(); ++i)
        DestroyRecord(m_passRecords[i]);
    m_passRecords.RemoveAll();
}

void eMaterialTemplate::PlatformCopy(const eMaterialTemplate&)
{
}

void eMaterialTemplate::VisitPlatformReferences(unsigned, cVisitCallback, void*, unsigned)
{
}

void eMaterialTemplate::GetExternalDependencies(cVector<cFilename>&) const
{
}

bool eMaterialTemplate::HasPrograms(int pass, int vertexFormat, int pixelFormat) const
{
    if (pass < 0 || pass >= m_passRecords.GetSize())
        return false;
    const eShaderPassRecord* record = m_passRecords[pass];
    return record && record->HasPrograms(vertexFormat, pixelFormat);
}

const cArray<uint16_t>* eMaterialTemplate::GetPropertyRefs(int pass, int vertexFormat, int pixelFormat) const
{
    // The formats are checked here because they index m_propertyRefs directly, whereas HasPrograms
    // hands them on to the record. The pointer returned leads into the record, so it is good only
    // until PlatformFree destroys that record, which a new PlatformRead also does.
    if (pass < 0 || pass >= m_passRecords.GetSize() || vertexFormat < 0 ||
        vertexFormat >= eShaderPassRecord::kNumVertexFormats || pixelFormat < 0 ||
        pixelFormat >= eShaderPassRecord::kNumPixelFormats)
        return nullptr;
    const eShaderPassRecord* record = m_passRecords[pass];
    return record ? &record->m_propertyRefs[vertexFormat][pixelFormat] : nullptr;
}
