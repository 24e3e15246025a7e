#pragma once
// Pseudo-random numbers from one integer noise hash of (counter, seed).
//
// cRand is the synchronized generator that network peers keep in step;
// cIRand the independent one for local choices that must not disturb it;
// cRandomNumber gives an object a repeatable sequence from its own counter.

// The noise hash of (counter, seed); increments counter.
unsigned cRandomNumber(unsigned& counter, unsigned seed);
unsigned cRand();
// Seeded at start-up from the clock and the host's random source, so that
// two programs started together draw different numbers. Any thread may draw:
// each draw takes a counter value of its own, and one thread's draws follow
// one another as if it drew alone.
unsigned cIRand();
// Puts cIRand at a known point: tests, and a host whose clock starts at the
// same point every run (manual retraces), so that a run repeats exactly.
void cSetIRandSeed(unsigned seed, unsigned counter);
void cGetRandomSeed(unsigned* seed, unsigned* counter);
void cSetRandomSeed(unsigned seed, unsigned counter);
