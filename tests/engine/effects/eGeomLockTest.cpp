// The striped scene-object locks: an object always takes the same stripe,
// the stripe is the hash of the address's low 32 bits, and a guard gives
// its stripe back on every way out of the guarded code.
#include "engine/effects/eGeomLock.h"

#include "core/cRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
// The stripe as the hash defines it.
int ExpectedStripe(uintptr_t address)
{
    unsigned counter = 0;
    return static_cast<int>(cRandomNumber(counter, static_cast<unsigned>(address & 0xFFFFFFFFu)) & 7u);
}

TEST(GeomLock, AnObjectAlwaysTakesTheStripeOfItsAddress)
{
    int objects[16];
    for (int& object : objects)
    {
        const int stripe = eGeomLock::GetStripe(&object);
        EXPECT_EQ(stripe, ExpectedStripe(reinterpret_cast<uintptr_t>(&object)));
        EXPECT_EQ(eGeomLock(&object).GetStripe(), stripe);
        EXPECT_EQ(eGeomLock(&object).GetStripe(), stripe) << "the same stripe every time";
        EXPECT_EQ(&eGeomLock::GetLock(&object), &eGeomLock::s_geomLocks[stripe]);
    }

    // Pinned addresses. Only the low 32 bits take part. The hash multiplies
    // the address by 60 first, so every even address lands on stripe 7.
    const struct
    {
        uintptr_t address;
        int stripe;
    } pinned[] = {{0x1000u, 7}, {0x1002u, 7}, {0x1001u, 3}, {0x80001235u, 3}};
    for (const auto& p : pinned)
    {
        EXPECT_EQ(eGeomLock::GetStripe(reinterpret_cast<const void*>(p.address)), p.stripe) << p.address;
        if constexpr (sizeof(uintptr_t) > 4)
        {
            const uintptr_t high = p.address | (uintptr_t{0x7F12} << 32);
            EXPECT_EQ(eGeomLock::GetStripe(reinterpret_cast<const void*>(high)), p.stripe) << p.address;
        }
    }
}

// Guarded code that leaves early or by an exception still frees the stripe:
// another thread can take it afterwards.
TEST(GeomLock, AGuardReleasesItsStripeOnEveryWayOut)
{
    int object = 0;
    auto guarded = [&](int way) {
        eGeomLock lock(&object);
        if (way == 0)
            return 0;
        if (way == 1)
            throw 1;
        return 2;
    };
    for (int way : {0, 1, 2})
    {
        try
        {
            guarded(way);
        }
        catch (int)
        {
        }
        std::atomic<bool> taken{false};
        std::thread other([&] {
            eGeomLock lock(&object);
            taken = true;
        });
        other.join();
        EXPECT_TRUE(taken) << way;
    }
}
} // namespace
