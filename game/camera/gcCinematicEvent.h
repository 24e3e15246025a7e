#pragma once
// One timed event of a cinematic: when the playback clock reaches m_time the
// instance runs m_onEvent and hands the voice-over and subtitle fields to
// its voice-over playing. The owner is the cinematic.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cTimeValue.h"
#include "game/ref/gcString.h"
#include "game/script/gcEvent.h"

class eSoundEffect;
class gcEntity;
class gcExpression;

class gcCinematicEvent : public cBase
{
    C_REFLECTED_CLASS(gcCinematicEvent, cBase)
public:
    static constexpr unsigned kOldestVersion = 5;
    static constexpr unsigned kVersion = 9;

    explicit gcCinematicEvent(cBase* owner = nullptr);
    // The sound-slot value, the actions and the label go with it.
    ~gcCinematicEvent() override = default;

    // A block of version 5 to 9 (see the writer in tools/objectfile). Another
    // version, or a label count the block cannot hold, is skipped whole and
    // the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every stored field: actions and sound-slot value deeply, handles and
    // references as values.
    void AssignCopy(const cBase* source) override;
    // The action list, the sound-slot value, the voice-over sound, the
    // subtitle's string table and the speaker.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cArray<char>& GetLabel() const { return m_label; }
    cTimeValue GetTime() const { return m_time; }
    void SetTime(cTimeValue time) { m_time = time; }
    gcEvent& GetOnEvent() { return m_onEvent; }
    const gcEvent& GetOnEvent() const { return m_onEvent; }
    const cHandleT<eSoundEffect>& GetVOSound() const { return m_hVOSound; }
    const gcStringTableEntry& GetSubtitle() const { return m_subtitle; }
    const cHandleT<gcEntity>& GetSpeaker() const { return m_hSpeaker; }
    const cEnumerationValue& GetRelationship() const { return m_relationship; }
    gcExpression* GetSoundSlot() const { return m_pSoundSlot.Get(); }
    bool IsPlay2D() const { return m_bPlay2D; }
    bool IsMapSpeaker() const { return m_bMapSpeaker; }
    bool IsNotifyEntity() const { return m_bNotifyEntity; }
    // Setters for events built in memory.
    void SetVOSound(const eSoundEffect* sound);
    void SetSubtitle(const gcStringTableEntry& subtitle) { m_subtitle = subtitle; }
    void SetSpeaker(const gcEntity* speaker);
    void SetSoundSlot(gcExpression* slot) { m_pSoundSlot.Set(slot); }
    void SetPlay2D(bool on) { m_bPlay2D = on; }
    void SetMapSpeaker(bool on) { m_bMapSpeaker = on; }

private:
    bool ReadFields(cReadBlock& block, cFile& file, cMemPool* pool);

    cArray<char> m_label;
    cTimeValue m_time;
    gcEvent m_onEvent;
    cHandleT<eSoundEffect> m_hVOSound;
    gcStringTableEntry m_subtitle;
    cHandleT<gcEntity> m_hSpeaker;
    cEnumerationValue m_relationship;
    cBasePtrT<gcExpression> m_pSoundSlot;
    bool m_bPlay2D = false;
    bool m_bMapSpeaker = false;
    bool m_bNotifyEntity = false;
};
