// Any bytes as the block of a network object: the first byte picks the
// reader (0 a scoreboard, 1 a scoreboard row subscriber, 2 the network
// configuration), the rest is the file. Whatever was read is copied, and a
// scoreboard's queries and data run over a row table.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "network/nwConfigBase.h"
#include "network/nwScoreboard.h"
#include "network/nwScoreboardRowSubscriber.h"

#include <cstdint>

namespace
{
void ReadNetworkObject(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz network objects", 256 * 1024, 0);
    switch (selector % 3)
    {
    case 0:
    {
        nwScoreboard board;
        const bool read = board.Read(file, &pool);
        volatile uint32_t sink = static_cast<uint32_t>(board.GetSetting(0)) ^ static_cast<uint32_t>(board.GetSetting(2));
        board.SetData(board.GetSetting(0), board.GetSetting(1), 1, 2, 3);
        nwScoreboard copy;
        copy.AssignCopy(&board);
        nwScoreboardRow rows[2] = {};
        rows[1].m_key = 0x1234;
        nwScoreboard::s_pRows = rows;
        nwScoreboard::s_nMaxRows = 2;
        nwScoreboard::s_nRows = read ? 2 : 0;
        sink = sink ^ static_cast<uint32_t>(nwScoreboard::GetScore(board.GetSetting(2)))
               ^ static_cast<uint32_t>(nwScoreboard::FindRowIndex(&rows[1]));
        nwScoreboard::s_pRows = nullptr;
        nwScoreboard::s_nMaxRows = 1;
        nwScoreboard::s_nRows = 0;
        (void)sink;
        break;
    }
    case 1:
    {
        nwScoreboardRowSubscriber subscriber;
        if (subscriber.Read(file, &pool))
        {
            subscriber.Attach();
            volatile void* item = subscriber.GetItem(0);
            (void)item;
            nwScoreboardRowSubscriber copy;
            copy.AssignCopy(&subscriber);
            subscriber.Detach();
        }
        break;
    }
    default:
    {
        nwConfigBase* previous = nwConfigBase::s_pInstance;
        {
            nwConfigBase config;
            config.Read(file, &pool);
            nwConfigBase copy;
            copy.AssignCopy(&config);
        }
        nwConfigBase::s_pInstance = previous;
        break;
    }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadNetworkObject);
    return 0;
}
