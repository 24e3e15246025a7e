#pragma once
// A list data source that scripts fill: either value slots, one float per
// row whose bit pattern is the row's item, or, without slots, bare rows
// whose items are the row numbers + 1. Its stored form holds only the
// number of slots; scripts add, remove, clear and set the values.
#include "core/cArray.h"
#include "core/cListSubscriber.h"

#include <cstdint>

class gcGenericSubscriber : public cListSubscriber
{
    C_REFLECTED_CLASS(gcGenericSubscriber, cListSubscriber)
public:
    static constexpr unsigned kVersion = 2;
    // More slots than this reject the block: the count comes from the file.
    static constexpr int kMaxSlots = 65536;

    explicit gcGenericSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}

    // The view state, then the value slots.
    void AssignCopy(const cBase* source) override;
    // A block of version 2: the list subscriber's block and the number of
    // slots. The slots are resized to it, keeping the values of slots that
    // existed and setting new ones to 0.0; 0 or less removes them all. A
    // block of another version, a failing base block, a missing count or
    // one above kMaxSlots is skipped and the read fails with the slots as
    // they were.
    bool Read(cFile& file, cMemPool* pool) override;

    bool IsModifiable() const override { return true; }
    // With slots: the first of the first count rows whose value equals the
    // item's bits read as a float (+0.0 and -0.0 match, NaN never does);
    // without: the item's number. -1 when none.
    int GetIndex(void* item) const override;
    // With slots: the bits of slot row, null outside the slots; without:
    // row + 1, null for a negative row.
    void* GetItem(int row) const override;
    // With slots and a row inside them, the slot takes the item's bits; the
    // count does not change.
    void SetItem(int row, void* item) override;
    // A full source (count at the number of slots) ignores the item;
    // otherwise it is counted and, with slots, stored in the next slot.
    void OnAdded(void* item) override;
    // Counts the item out, then, with slots, finds it again among the rows
    // left and moves the values after it down by one.
    void OnRemoved(void* item) override;

    // Resizes the slots as a read does: the values of slots that existed
    // stay, new ones are 0.0, 0 or less removes them all. False when slots
    // is above kMaxSlots (nothing changes) or the storage cannot be had.
    bool SetNumSlots(int32_t slots);
    int GetNumSlots() const { return m_values.GetSize(); }
    float GetValue(int slot) const { return m_values[slot]; }

private:
    int FindValue(float value, int rows) const;

    cArray<float> m_values;
};
