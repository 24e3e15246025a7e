#pragma once
// The host margin of pool sizes that come from data.
//
// Pool and reserve sizes recorded in the game's data (the map and region
// pools, recorded object sizes, the budgets of the configuration) were
// measured on the console, whose pointers are 4 bytes. Objects are larger on
// this host, so every pool whose size is read from data is given this many
// times the recorded size. It is applied once, where the size is read, never
// anywhere else; start-up reports it.
#include <cstdint>

constexpr uint32_t kHostPoolMargin = 2;

// A recorded pool size with the margin applied, saturating at the largest
// 32-bit size.
constexpr uint32_t cHostPoolSize(uint32_t recorded)
{
    const uint64_t size = static_cast<uint64_t>(recorded) * kHostPoolMargin;
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}
