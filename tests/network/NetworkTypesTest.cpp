// The network types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new network type here.
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

TEST(NetworkTypes, EveryNetworkTypeIsRegisteredAtStartUp)
{
    using Expected = ExpectedType;
    const Expected expected[] = {
        {0x28C, "nwConfigBase", "Network Config", 1, nullptr, nullptr, 0, true},
        {0x5315C571, "nwScoreboard", "Scoreboard", 3, "Scoreboards", "sb", 5, true},
        {0xC4E8C137, "nwScoreboardGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x6FEB62FA, "nwScoreboardRowSubscriber", "Scoreboard Subscriber", 0x187, nullptr, nullptr, 0, true},
    };
    ExpectTypesRegistered(expected);
}
