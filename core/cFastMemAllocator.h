#pragma once
// Bump allocator: hands out memory from a cursor that only moves forward;
// nothing is freed until the whole range is reset. The memory past the
// cursor is poisoned for the sanitizer.
#include "core/cMemAllocator.h"

class cFastMemAllocator : public cMemAllocator
{
public:
    cFastMemAllocator(const char* name, unsigned size, unsigned flags, void* memory);

    void Reset() override;
    unsigned GetUsedSize() const override;
    // size 0 gives null; alignments below 8 count as 8. Null, with nothing
    // changed, when the range is used up or the allocator has no memory.
    void* Malloc(unsigned size, int alignment, const char* file, int line) override;
    void Free(void*) override {}
    float GetSizeScale() const override { return 1.0f; }
    bool CheckHeap(char* fault, size_t capacity) const override;

private:
    char* m_cursor = nullptr;
};
