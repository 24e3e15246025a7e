// The network types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new network type here.
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

TEST(NetworkTypes, EveryNetworkTypeIsRegisteredAtStartUp)
{
    ExpectRegisteredTypes({
        {0x28C, "nwConfigBase", "Network Config", 1, nullptr, nullptr, 0, true},
    });
}
