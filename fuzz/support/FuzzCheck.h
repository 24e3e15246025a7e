#pragma once
// Each fuzz target defines LLVMFuzzerTestOneInput as usual; the build
// compiles the target's source with that name mapped to FuzzTargetOneInput,
// and the real entry point (FuzzCheck.cpp) calls it and then checks the
// pools' heaps.
#include <cstddef>
#include <cstdint>

extern "C" int FuzzTargetOneInput(const uint8_t* data, size_t size);
