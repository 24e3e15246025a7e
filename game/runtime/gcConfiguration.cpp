/*
 * Makes a configuration with four default records, reads stored ones over them and repairs the
 * result. Initialize drives this: the constructor publishes the object in s_pInstance and fills
 * it, the load reaches Read, and Read ends in Reset once the object part is in, so a missing or
 * unsuitable record is replaced there. The configuration owns its records and deletes them itself.
 * The game globals are made after the load succeeds and go first in Uninitialize.
 */
#include "game/runtime/gcConfiguration.h"

#include "core/cConfigBase.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eConfigWii.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGameGlobals.h"
#include "network/nwConfigBase.h"

C_REFLECTED_TYPE(gcConfiguration, "Configuration", 0x1B8, &gcConfiguration::New, "Configurations", "cfg", 1)

gcConfiguration* gcConfiguration::s_pInstance = nullptr;

namespace
{
// A new record of exactly type T, made by its type's factory.
template <class T>
T* NewRecord(cMemPool* pool, cBase* owner)
{
    cBase* made = T::Type()->New(pool, owner);
    return static_cast<T*>(made);
}

// Replaces a record that is missing or not exactly of type Expected with a
// new one of that type, then resets it.
template <class Expected, class Member>
void Repair(Member*& record, cMemPool* pool, cBase* owner, bool flag)
{
    // The test is for the exact type, so a record of a derived type is replaced too. If the
    // factory then gives nothing, the member is left null and the reset is passed over.
    if (!record || !record->IsExactlyA(Expected::Type()))
    {
        delete record;
        record = NewRecord<Expected>(pool, owner);
    }
    if (record)
        record->Reset(pool, flag);
}

// A copy of a record in pool, owned by owner; null for none.
template <class T>
T* CopyRecord(const T* record, cMemPool* pool, cBase* owner)
{
    return record ? static_cast<T*>(record->Copy(pool, owner)) : nullptr;
}
} // namespace

gcConfiguration::gcConfiguration(cBase* owner) : cObject(owner)
{
    s_pInstance = this;
    SetName(cGetPlatformName(cGetCurrentPlatform()));
    SetGUID(cGUID(kGUIDHigh, kGUIDLow));
    // The records go into whichever pool holds this object, found from its address.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pCoreConfig = NewRecord<cConfigBase>(pool, this);
    m_pEngineConfig = NewRecord<eConfigWii>(pool, this);
    m_pNetworkConfig = NewRecord<nwConfigBase>(pool, this);
    m_pGameConfig = new (pool) gcConfig(this);
}

gcConfiguration::~gcConfiguration()
{
    delete m_pGameConfig;
    delete m_pNetworkConfig;
    delete m_pEngineConfig;
    delete m_pCoreConfig;
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool gcConfiguration::Initialize()
{
    delete s_pInstance;
    cMemPool* global = cMemPool::AllocGlobalPool();
    gcConfiguration* configuration = new (global) gcConfiguration(nullptr);
    if (!configuration || !configuration->Load())
        return false;
    delete gcGameGlobals::s_pInstance;
    return new (global) gcGameGlobals(nullptr) != nullptr;
}

void gcConfiguration::Uninitialize()
{
    delete gcGameGlobals::s_pInstance;
    delete s_pInstance;
}

void gcConfiguration::AssignCopy(const cBase* source)
{
    // Copying from itself has to stop here: the records are deleted below before the source's are
    // copied.
    if (!source || !source->IsA(gcConfiguration::Type()) || source == this)
        return;
    const gcConfiguration* other = static_cast<const gcConfiguration*>(source);
    cObject::operator=(*other);
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    delete m_pCoreConfig;
    delete m_pEngineConfig;
    delete m_pNetworkConfig;
    delete m_pGameConfig;
    m_pCoreConfig = CopyRecord(other->m_pCoreConfig, pool, this);
    m_pEngineConfig = CopyRecord(other->m_pEngineConfig, pool, this);
    m_pNetworkConfig = CopyRecord(other->m_pNetworkConfig, pool, this);
    m_pGameConfig = CopyRecord(other->m_pGameConfig, pool, this);
}

bool gcConfiguration::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Reading stops at the first record that fails. The members after it keep the defaults from
    // the constructor or what they held before, and the Reset below still runs over all four.
    const bool ok = block.ReadBase(pool, this, m_pCoreConfig) && block.ReadBase(pool, this, m_pEngineConfig) &&
                    block.ReadBase(pool, this, m_pNetworkConfig) && block.ReadBase(pool, this, m_pGameConfig);
    if (!ok)
        block.Skip();
    Reset(pool, false);
    return ok;
}

void gcConfiguration::Reset(cMemPool* pool, bool flag)
{
    if (!pool)
        pool = cMemPool::GetPoolFromPtr(this);
    Repair<cConfigBase>(m_pCoreConfig, pool, this, flag);
    Repair<eConfigWii>(m_pEngineConfig, pool, this, flag);
    Repair<nwConfigBase>(m_pNetworkConfig, pool, this, flag);
    // Unlike the other three, this record is tested for null alone; its type is not compared.
    if (!m_pGameConfig)
        m_pGameConfig = new (pool) gcConfig(this);
    if (m_pGameConfig)
        m_pGameConfig->Reset(pool, flag);
}
