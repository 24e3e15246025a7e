#pragma once
// A concrete animation event for tests: stored as its own block (version 1)
// holding the event block and an s32 tag; Apply records each call.
#include "engine/anim/eAnimationEvent.h"
#include "tools/objectfile/AnimationFiles.h"

#include <cstdint>
#include <vector>

constexpr unsigned kTestAnimationEventId = 0x7EA10001;

class TestAnimationEvent : public eAnimationEvent
{
    C_REFLECTED_CLASS(TestAnimationEvent, eAnimationEvent)
public:
    struct Call
    {
        const TestAnimationEvent* event;
        const eDynamicModel* model;
        int tag;
    };

    explicit TestAnimationEvent(cBase* owner = nullptr) : eAnimationEvent(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void Apply(const eDynamicModel* model) const override;
    eColor GetDisplayColor() const override { return eColor(0xFF30A060); }

    // Every Apply since the last Clear, in order.
    static std::vector<Call>& Calls();

    int tag = 0;
};

// The stored form of a test event with its time and tag.
AnimationFiles::Event TestEvent(int32_t time, int32_t tag);
