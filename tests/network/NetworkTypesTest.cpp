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
    };
    ExpectTypesRegistered(expected);
}
