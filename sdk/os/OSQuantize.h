#pragma once
// The paired-single quantisation registers (GQR0-7): how quantised loads and
// stores convert. Nothing on the host converts through them; a set value is
// only kept, so that tests can read it back.
#include <cstdint>

void OSSetGQR(int reg, uint32_t value);
// The value last set (0 for registers never set or out of 0-7).
uint32_t OSHostGetGQR(int reg);
void OSHostResetGQR();
