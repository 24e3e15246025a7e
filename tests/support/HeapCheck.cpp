// Every test executable links this: after each test the pools whose heaps
// changed are walked, and every pool is checked as it lets its memory go, so
// a broken heap fails the test that broke it (or, after the tests, the run).
#include "core/cMemAllocator.h"
#include "core/cMemPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void OnHeapFault(const char* allocator, const char* fault)
{
    if (testing::UnitTest::GetInstance()->current_test_info())
    {
        ADD_FAILURE() << "the heap of pool \"" << allocator << "\" is broken: " << fault;
        return;
    }
    std::fprintf(stderr, "the heap of pool \"%s\" is broken: %s\n", allocator, fault);
    std::abort();
}

class HeapCheck : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { cMemPool::CheckPools(); }
};

const bool s_installed = [] {
    cMemAllocator::SetFaultHandler(&OnHeapFault);
    testing::UnitTest::GetInstance()->listeners().Append(new HeapCheck);
    return true;
}();
} // namespace
