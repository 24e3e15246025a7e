/*
 * Keeps one configuration reachable through s_pInstance, which names the instance constructed
 * last. Read gathers a block's values in locals and assigns them together once all have been read.
 */
#include "network/nwConfigBase.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(nwConfigBase, "Network Config", 0x28C, &nwConfigBase::New, nullptr, nullptr, 0)

nwConfigBase* nwConfigBase::s_pInstance = nullptr;

nwConfigBase::nwConfigBase(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
}

nwConfigBase::~nwConfigBase()
{
    // A later instance may have taken the pointer over; then it stays.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void nwConfigBase::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(nwConfigBase::Type()))
        return;
    const nwConfigBase* other = static_cast<const nwConfigBase*>(source);
    // Assigned one by one: a field added to the class must be added here and in Read.
    m_nSessionValue = other->m_nSessionValue;
    m_nPort = other->m_nPort;
    m_bLockStep = other->m_bLockStep;
    m_nScoreboardRows = other->m_nScoreboardRows;
    m_nBufferSize = other->m_nBufferSize;
}

bool nwConfigBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    uint32_t session = 0;
    uint16_t port = 0;
    int32_t bufferSize = 0;
    bool lockStep = false;
    // A version 1 block has no row count, so the present value is kept.
    int32_t rows = m_nScoreboardRows;
    bool ok = block.Read(session) && block.Read(port) && block.Read(bufferSize) && block.Read(lockStep);
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(rows);
    // Runs on failure too, leaving the file at the block's end.
    block.Skip();
    if (!ok)
        return false;
    m_nSessionValue = session;
    m_nPort = port;
    m_nBufferSize = bufferSize;
    m_bLockStep = lockStep;
    m_nScoreboardRows = rows;
    return true;
}
