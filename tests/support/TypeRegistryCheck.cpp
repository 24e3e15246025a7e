// Every test executable links this: the runtime's types (every area is
// linked whole) and the executable's own test types all register before
// main. The registry refuses registrations only once it is full, so a full
// registry means classes may have been left without their types.
#include "core/cType.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(TypeRegistry, HoldsEveryRegisteredType)
{
    const int held = cType::GetTypeCount();
    EXPECT_LT(held, cType::kMaxTypes) << "the registry is full with " << held << " types: "
                                      << "registrations past " << cType::kMaxTypes << " were refused";
    std::printf("%d of %d types registered\n", held, cType::kMaxTypes);
}
