#pragma once
// Works on the mixer's sound groups (volume, pause, resume, reverb level,
// the count of playing sounds) and on its DSP buses (the chain of DSP
// effects on a bus and the bus's effect level). Every check that fails
// answers 0.0 and changes nothing; only the playing-sound count answers
// anything else.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/audio/eSoundDSP.h"
#include "game/ref/gcDesiredSoundGroup.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

// The DSP chain of a bus operation. Version-2 blocks store a single handle,
// which becomes a one-entry chain; later blocks a counted list.
class gcAudioBusDSPList : public cArray<cHandleT<eSoundDSP>>
{
public:
    static constexpr uint32_t kCountedFrom = 3;
};

// The group of a bus operation. Blocks before version 5 hold an older
// operand in its place, passed over; the group is then the default one,
// which names no group.
class gcAudioBusGroup : public gcDesiredSoundGroup
{
public:
    using gcDesiredSoundGroup::gcDesiredSoundGroup;
    static constexpr uint32_t kStoredFrom = 5;
    // Back to the default reference: an explicit object, none named, no
    // relationship.
    void ResetToDefault();
};

// An operand kept, copied and freed with the action, which no operation
// evaluates (and so no walk reaches).
class gcAudioBusReservedValue : public gcDesiredValue
{
public:
    using gcDesiredValue::gcDesiredValue;
};

template <>
struct gcNodeFrame::Traits<gcAudioBusDSPList>
{
    static bool Read(void* m, cReadBlock& block, cMemPool*);
    static void Copy(void* m, const void* s)
    {
        *static_cast<gcAudioBusDSPList*>(m) = *static_cast<const gcAudioBusDSPList*>(s);
    }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass);
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kHandle;
    static constexpr const cType* (*kType)() = nullptr;
};

template <>
struct gcNodeFrame::Traits<gcAudioBusGroup>
{
    static bool Read(void* m, cReadBlock& block, cMemPool* pool);
    static void Copy(void* m, const void* s)
    {
        static_cast<gcDesiredSoundGroup*>(m)->AssignCopy(static_cast<const gcDesiredSoundGroup*>(s));
    }
    static void Visit(void* m, unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
    {
        cObject::VisitReference(static_cast<gcDesiredSoundGroup*>(m), mark, from, callback, user, pass);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Copy, &Visit};
    static constexpr gcNodeMemberKind kKind = gcNodeMemberKind::kReference;
    static constexpr const cType* (*kType)() = &gcDesiredSoundGroup::Type;
};

template <>
struct gcNodeFrame::Traits<gcAudioBusReservedValue> : gcNodeFrame::Traits<gcDesiredValue>
{
    static constexpr gcNodeMemberOps kOps = {&Traits<gcDesiredValue>::Read, &Traits<gcDesiredValue>::Copy, nullptr};
};

class gcDoAudioBusOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoAudioBusOp, gcAction)
    GC_NODE_FRAME(gcDoAudioBusOp)
public:
    enum eOp : int32_t
    {
        kAttachDSPs = 0,
        kSetDSPLevel = 2,
        kSetGroupVolume = 3,
        kPauseGroup = 4,
        kResumeGroup = 5,
        kSetGroupReverbLevel = 6,
        kGetGroupPlayingSounds = 7,
    };

    explicit gcDoAudioBusOp(cBase* owner = nullptr)
        : gcAction(owner), m_soundGroup(this), m_level(this), m_reservedValue(this), m_fadeTime(this)
    {
    }

    float Evaluate() const override;

    void SetOp(int32_t op) { m_op = op; }
    void SetBus(uint32_t bus) { m_bus = bus; }
    int32_t GetOp() const { return m_op; }
    uint32_t GetBus() const { return m_bus; }
    cArray<cHandleT<eSoundDSP>>& GetDSPs() { return m_dsps; }
    gcDesiredSoundGroup& GetSoundGroup() { return m_soundGroup; }
    gcDesiredValue& GetLevel() { return m_level; }
    gcDesiredValue& GetReservedValue() { return m_reservedValue; }
    gcDesiredValue& GetFadeTime() { return m_fadeTime; }

private:
    int32_t m_op = kSetGroupVolume;
    gcAudioBusDSPList m_dsps;
    uint32_t m_bus = 0;
    gcAudioBusGroup m_soundGroup;
    gcDesiredValue m_level;
    gcAudioBusReservedValue m_reservedValue;
    gcDesiredValue m_fadeTime;
};
