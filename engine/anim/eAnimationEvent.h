#pragma once
// An event of an animation, fired by the model that plays it: timed events
// when the play position passes their time, the others when the animation
// starts, updates, ends or is done. The game supplies the concrete events;
// the model calls Apply unless a global event handler takes the event.
//
// Stored form of a concrete event: its own block, whose first content is
// this class's block (version 1: the time in ticks), then its own fields.
#include "core/cBase.h"
#include "core/cTimeValue.h"
#include "engine/platform/wii/eColor.h"

class eDynamicModel;

class eAnimationEvent : public cBase
{
    C_REFLECTED_CLASS(eAnimationEvent, cBase)
public:
    explicit eAnimationEvent(cBase* owner = nullptr) : cBase(owner) {}
    ~eAnimationEvent() override = default;

    // The event's own block: version 1 holds the time. Another version is
    // passed over and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override = 0;

    // Performs the event for the model that plays the animation.
    virtual void Apply(const eDynamicModel* model) const = 0;
    // The event's colour in tools.
    virtual eColor GetDisplayColor() const = 0;

    cTimeValue GetTime() const { return m_time; }
    void SetTime(cTimeValue time) { m_time = time; }

protected:
    // The event's own field, for the AssignCopy of concrete events.
    void AssignEvent(const eAnimationEvent& other) { m_time = other.m_time; }

    cTimeValue m_time = 0;
};

// The order of timed events: a before b when a's time is smaller; a null
// event sorts before everything.
struct eCompareAnimationTimedEvent
{
    bool operator()(const cBase* a, const cBase* b) const
    {
        if (!a || !b)
            return !a && b;
        return static_cast<const eAnimationEvent*>(a)->GetTime() < static_cast<const eAnimationEvent*>(b)->GetTime();
    }
};
