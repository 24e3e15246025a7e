#pragma once
// An animation event that plays or stops a sound on one of the sound
// channels of the entity that owns the playing model.
//
// Stored form: one block of version 1 or 2 holding the animation event's
// block, the sound reference, the channel value and, from version 2, the
// stop flag as one byte (version-1 events play).
#include "engine/anim/eAnimationEvent.h"
#include "game/ref/gcDesiredSoundEffect.h"
#include "game/ref/gcDesiredValue.h"

class gcEntity;

class gcAnimationEventSound : public eAnimationEvent
{
    C_REFLECTED_CLASS(gcAnimationEventSound, eAnimationEvent)
public:
    // Room GetName(char*) assumes, terminator included.
    static constexpr int kNameCapacity = 64;

    explicit gcAnimationEventSound(cBase* owner = nullptr);
    ~gcAnimationEventSound() override = default;

    // False, with the block skipped, for another version or a broken block;
    // the time and the stop flag are then as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the time, the reference (its node cloned into this event's
    // pool, the one held before destroyed), the channel value the same way
    // and the stop flag.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then walks the sound reference and the channel's
    // expression.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Runs in a script frame whose object is the model's owner: plays the
    // effect on the channel (from its start), or stops the channel when the
    // stop flag is set and the entity is active. Out-of-range channels and
    // unresolved effects do nothing.
    void Apply(const eDynamicModel* model) const override;
    eColor GetDisplayColor() const override { return eColor(0xFF0080C0); }

    // Appends the sound's text and " <Sound>" to out (kNameCapacity
    // characters); the second form keeps within capacity.
    void GetName(char* out) const override { GetName(out, kNameCapacity); }
    void GetName(char* out, int capacity) const;

    gcDesiredSoundEffect& GetSound() { return m_sound; }
    const gcDesiredSoundEffect& GetSound() const { return m_sound; }
    gcDesiredValue& GetChannel() { return m_channel; }
    const gcDesiredValue& GetChannel() const { return m_channel; }
    bool IsStop() const { return m_bStop; }
    void SetStop(bool stop) { m_bStop = stop; }

    // The entity that owns model; null when the owner is no entity.
    static gcEntity* GetModelEntity(const eDynamicModel* model);

private:
    gcDesiredSoundEffect m_sound;
    gcDesiredValue m_channel;
    bool m_bStop = false;
};
