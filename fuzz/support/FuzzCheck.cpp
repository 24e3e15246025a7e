// The entry point of every fuzz target: runs the target's own function
// (FuzzTargetOneInput: the build renames each target's LLVMFuzzerTestOneInput
// to it) and then walks the heaps of the pools the input changed; every pool
// is also checked as it lets its memory go. A broken heap stops the run.
#include "fuzz/support/FuzzCheck.h"

#include "core/cMemAllocator.h"
#include "core/cMemPool.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void OnHeapFault(const char* allocator, const char* fault)
{
    std::fprintf(stderr, "the heap of pool \"%s\" is broken: %s\n", allocator, fault);
    std::abort();
}

const bool s_installed = [] {
    cMemAllocator::SetFaultHandler(&OnHeapFault);
    return true;
}();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = FuzzTargetOneInput(data, size);
    cMemPool::CheckPools();
    return result;
}
