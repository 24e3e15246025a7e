/*
 * Answers a list's row requests straight from the static scoreboard table, so a subscriber stores
 * no rows itself. Items are row keys cast to pointers, not addresses of rows.
 */
#include "network/nwScoreboardRowSubscriber.h"

#include "core/cReadBlock.h"
#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(nwScoreboardRowSubscriber, "Scoreboard Subscriber", 0x6FEB62FA, &nwScoreboardRowSubscriber::New,
                 nullptr, nullptr, 0)

nwScoreboardRowSubscriber::~nwScoreboardRowSubscriber()
{
    // A subscriber freed while attached must not stay in the ring.
    UnlinkFromRing(nwScoreboard::s_pSubscribers, this);
}

void nwScoreboardRowSubscriber::AssignCopy(const cBase* source)
{
    cListSubscriber::AssignCopy(source);
}

bool nwScoreboardRowSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The version must be known before the base class reads its own nested block.
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return cListSubscriber::Read(file, pool);
}

void nwScoreboardRowSubscriber::Attach()
{
    cListSubscriber::Attach();
    LinkToRing(nwScoreboard::s_pSubscribers, this);
}

void nwScoreboardRowSubscriber::Detach()
{
    // The reverse order of Attach: the ring lets go before the base class clears its state.
    UnlinkFromRing(nwScoreboard::s_pSubscribers, this);
    cListSubscriber::Detach();
}

int nwScoreboardRowSubscriber::GetIndex(void* item) const
{
    return nwScoreboard::FindRowIndex(item);
}

void* nwScoreboardRowSubscriber::GetItem(int row) const
{
    const nwScoreboardRow* found = nwScoreboard::GetRow(row);
    return found ? reinterpret_cast<void*>(found->m_key) : nullptr;
}
