#include "engine/geom/eMeshInstanceDataManager.h"

#include "core/cMemPool.h"

C_REFLECTED_TYPE(eMeshInstanceData, "Mesh Instance Data", 0x2F6, &eMeshInstanceData::New, nullptr, nullptr, 0)

eMeshInstanceDataManager::tRef eMeshInstanceDataManager::GetInstanceData(const cGUID& instance,
                                                                         unsigned meshId) const
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
    {
        const eMeshInstanceData* entry = m_entries[i];
        if (entry && entry->m_instanceGuid == instance && entry->m_nMeshId == meshId)
            return tRef(this, entry->m_nSubHandle);
    }
    return tRef(this, 0);
}

eMeshInstanceData* eMeshInstanceDataManager::GetSubObject(cSubHandleT<eMeshInstanceData> sub, int offset) const
{
    if (offset < 0 || static_cast<uint32_t>(sub) == 0)
        return nullptr;
    const int index = sub.GetIndex();
    if (index + offset >= m_entries.GetSize())
        return nullptr;
    const eMeshInstanceData* named = m_entries[index];
    if (!named || named->m_nSubHandle != static_cast<uint32_t>(sub))
        return nullptr;
    return m_entries[index + offset];
}

eMeshInstanceData* eMeshInstanceDataManager::AddInstanceData(const cGUID& instance, unsigned meshId)
{
    const int index = m_entries.GetSize();
    if (index > 0xFFFF)
        return nullptr;
    eMeshInstanceData* entry = cPoolNew<eMeshInstanceData>(cMemPool::GetPoolFromPtr(this), this);
    if (!entry)
        return nullptr;
    if (!m_entries.InsertAt(index, entry))
    {
        delete entry;
        return nullptr;
    }
    entry->m_instanceGuid = instance;
    entry->m_nMeshId = meshId;
    entry->m_nSubHandle = static_cast<uint32_t>(index) | (static_cast<uint32_t>(m_nNextCheck) << 16);
    m_nNextCheck = static_cast<uint16_t>(m_nNextCheck == 0xFFFF ? 1 : m_nNextCheck + 1);
    return entry;
}
