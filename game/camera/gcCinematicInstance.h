#pragma once
// One playback of one cinematic for one initiator object. The instance keeps
// the playback clock, fires each cinematic event when the clock reaches it,
// reports start, approaching end, end and chaining to scripts through the
// game's events and, when it stops, either plays the cinematic chained to it
// or is deleted.
//
// Rings: every playing instance is on the active ring (s_pFirstActive) and
// on its cinematic's ring (gcCinematic::m_pFirstInstance); an instance
// stopped without immediate waits on the destroy ring (s_pFirstDestroy)
// until the map deletes it after its pass. The rings are circular, doubly
// linked through the instances, appended at the tail; an instance is on at
// most one of the active and destroy rings.
//
// Deletion is never done under a running script: an instance stopped with
// immediate, or whose cinematic is deleted, while any instance delivers
// events goes to the destroy ring instead, so no action list frees the
// instance that runs it.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSound.h"
#include "game/ref/gcString.h"

#include <vector>

class cMemPool;
class gcCinematic;
class gcEntity;
class gcEvent;
class gcUI;
class gcUIDialogInstance;
class gcUITemplate;
class gcUIWidget;
class gcCinematicEvent;
class gcReplicationVisitor;
class gcVoiceOver;
class cInStream;
class cOutStream;

class gcCinematicInstance : public cBase
{
    C_REFLECTED_CLASS(gcCinematicInstance, cBase)
public:
    enum gcCinematicEventType : int
    {
        kStarted = 0,
        kEnding = 1,
        kEnded = 2,
    };
    // The "ending" event comes this long before the end.
    static constexpr int kEndingLead = cTimeValue::TICKS_PER_SECOND / 2;
    using gcTextBox = cHandlePairT<gcUITemplate, cSubHandleT<gcUIWidget>>;

    // owner: the cinematic to play. Not active until Play. An instance of a
    // streamed cinematic's cinematic becomes that streamed cinematic's.
    explicit gcCinematicInstance(cBase* owner = nullptr);
    // Ends a voice-over, closes its dialogs, leaves every ring and every
    // streamed-cinematic slot.
    ~gcCinematicInstance() override;
    // A raw snapshot of every member after the owner, links included; the
    // copy is never linked in.
    void AssignCopy(const cBase* source) override;

    // Starts playback: joins the cinematic's ring and the active ring and,
    // while events run, reports the start. The instance must be on no ring.
    void Play(cHandle initiator, float parameter);
    // Advances playback by step: fires the events the clock reaches, in
    // stored order, and the "ending" report. True while it goes on (also
    // after it chained), false once stopped.
    virtual bool Update(cTimeValue step);
    // Ends playback. True when a chained cinematic took over (the instance
    // stays active); false otherwise, also when a stop is already running.
    // Without immediate (or while events are delivered) the instance waits
    // on the destroy ring; with immediate it is deleted before this returns.
    bool Stop(bool immediate);
    // Plays the voice-over of event index (clamped to the cinematic's
    // events; nothing for a cinematic without events) and shows its subtitle
    // at once when there is no sound to wait for or a saved state is being
    // restored. The previous voice-over sound is detached and plays on.
    void PlayVoiceOver(int index);
    // The sound system's cinematic callback: a voice-over track starting
    // shows its subtitle and sets the end time from its length; the sound
    // stopping clears the text. Data: the instance; index: the event.
    static void OnVOSoundEvent(eSound::eEventType kind, const eSoundTrackData* track, void* data, int index);
    // With an event: shows its subtitle (else the voice-over's) and the
    // subtitle's linked string, opening the dialogs once per playback. With
    // none: clears both text boxes, leaving their dialogs open.
    void UpdateText(const gcCinematicEvent* event, const gcVoiceOver* voiceOver);
    // Checkpoints: writes every running instance of an ordinary cinematic,
    // or stops those and rebuilds the saved ones.
    static void MemCardReplicate(gcReplicationVisitor& visitor);
    // The saved playback state (initiator, parameter, clock, voice-over end,
    // next event, chain). Read answers false when the stream failed.
    void WriteRecord(cOutStream& stream) const;
    bool ReadRecord(cInStream& stream);
    // Fires the game events of a playback-level event.
    void OnCinematicEvent(gcCinematicEventType kind);
    // Its cinematic is being deleted while events are delivered: the
    // playback ends where it is, without reports of its own (a voice-over
    // still ends as a stop ends it), forgets the cinematic and waits on the
    // destroy ring; a step or stop in progress returns false.
    void LoseCinematic();
    // Whether any instance's events are being delivered.
    static bool IsDelivering() { return s_nDelivering > 0; }
    // The first active instance of cinematic whose initiator is the given
    // one (any initiator for the empty handle; a stale handle matches only
    // the playbacks it started); null when none.
    static gcCinematicInstance* FindPlayingCinematic(const gcCinematic* cinematic, cHandle initiator);
    // Steps every active instance once, in ring order, from a snapshot of
    // the ring taken first (an event may start, chain or stop playbacks).
    // Stopped instances are left on the destroy ring for the caller.
    static void UpdateActive(cTimeValue step, std::vector<gcCinematicInstance*>& snapshot);

    gcCinematic* GetCinematic() const;
    cHandle GetInitiator() const { return m_hInitiator; }
    float GetParameter() const { return m_fParameter; }
    int GetNextEvent() const { return m_nNextEvent; }
    bool IsStopping() const { return m_bStopping; }
    bool IsDestroyQueued() const { return m_bDestroyQueued; }
    bool IsPlaying() const { return m_pNextActive != nullptr && !m_bDestroyQueued; }

    // The cinematic to play when this playback stops, for that initiator
    // with that parameter (null: none).
    void SetChain(const gcCinematic* cinematic, cHandle initiator, float parameter);
    gcCinematic* GetChainCinematic() const;
    cHandle GetChainInitiator() const { return m_hChainInitiator; }
    float GetChainParameter() const { return m_fChainParameter; }

    // The user interface whose dialogs show the text boxes; the full-screen
    // one after construction.
    gcUI* GetUI() const { return m_pUI; }
    void SetUI(gcUI* ui) { m_pUI = ui; }

    // Time since Play.
    cTimeValue GetElapsed() const { return m_time; }
    void SetElapsed(cTimeValue elapsed) { m_time = elapsed; }
    // The playback began as a chained continuation.
    bool IsChained() const { return m_bChainStarted; }
    void SetChained(bool on) { m_bChainStarted = on; }

    // The voice-over in play: its end time and where its sound is found
    // again (the speaker's sound slot, or a 2-D play), never the sound
    // itself, which may go with its emitter.
    cTimeValue GetVOEndTime() const { return m_voEndTime; }
    void SetVOEndTime(cTimeValue end) { m_voEndTime = end; }
    bool IsVOPlaying() const { return m_bVOPlaying; }
    void SetVOSpeakerSound(cHandle speaker, int slot);
    void SetVO2DSound(eSound2DHandle sound);
    // The voice-over's sound while it still plays for this instance; null
    // when none, when the speaker is gone or the slot holds another sound.
    eSound* FindVOSound() const;
    // The text boxes in use.
    gcTextBox& GetVOTextBox() { return m_voTextBox; }
    gcTextBox& GetLinkedTextBox() { return m_linkedTextBox; }

    // The next instance of the active ring or, once queued, of the destroy
    // ring (the rings close on themselves); null on neither.
    gcCinematicInstance* GetNextActive() const { return m_pNextActive; }
    gcCinematicInstance* GetNextDestroy() const { return m_bDestroyQueued ? m_pNextActive : nullptr; }
    // The next instance of the cinematic's ring.
    gcCinematicInstance* GetNextOfCinematic() const { return m_pNextInstance; }

    static gcCinematicInstance* s_pFirstActive;
    static gcCinematicInstance* s_pFirstDestroy;

private:
    enum gcRing
    {
        kCinematicRing,
        kActiveRing,
    };
    void LinkTail(gcCinematicInstance*& head, gcRing ring);
    void Unlink(gcCinematicInstance*& head, gcRing ring);
    // The ring links of one kind.
    gcCinematicInstance*& Prev(gcRing ring) { return ring == kCinematicRing ? m_pPrevInstance : m_pPrevActive; }
    gcCinematicInstance*& Next(gcRing ring) { return ring == kCinematicRing ? m_pNextInstance : m_pNextActive; }
    void LeaveCinematicRing();
    void LeaveActiveOrDestroyRing();
    // Runs an action list with self the initiator and the parameter as
    // first argument, counted as a delivery.
    void Fire(const gcEvent& event);
    void FireGameEvent(int event);
    // The reports of a streamed cinematic's playback, with the running
    // map's state: chaining, the full-screen start and end.
    void OnStreamedCinematicEvent(gcCinematicEventType kind, const gcCinematic& cinematic);
    // Ends a voice-over in play: its sound stopped at once and detached,
    // then "OnCinematicVOEnded".
    void EndVoiceOver();
    // Detaches the voice-over sound: it plays on but no longer reports.
    void DetachVOSound();
    // Shows a text in the widget of the text box, opening the text box's
    // dialog when asked to and it is not open.
    void ShowText(const gcTextBox& box, const gcStringTableEntry& text);
    gcUIDialogInstance* OpenTextBoxDialog(const gcTextBox& box);
    // Closes the text boxes' dialogs, clears the pairs, frees the destroyed
    // dialogs of the user interface.
    void CloseTextBoxes();
    // Clears the streamed-cinematic slots' hold on this instance and marks
    // them finished.
    void LeaveStreamedSlots();

    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
    cTimeValue m_time;
    cTimeValue m_voEndTime;
    int m_nNextEvent = -1;
    cHandle m_hSpeaker;
    bool m_bVOPlaying = false;
    int m_nVOSoundSlot = -1;
    eSound2DHandle m_vo2DSound;
    gcTextBox m_voTextBox;
    gcTextBox m_linkedTextBox;
    gcUI* m_pUI;
    bool m_bStopping = false;
    bool m_bDestroyQueued = false;
    bool m_bChainStarted = false;
    cHandle m_hChainCinematic;
    cHandle m_hChainInitiator;
    float m_fChainParameter = 0.0f;
    // Counts Play calls: an event that restarted or stopped the playback
    // ends the step that fired it.
    unsigned m_nPlays = 0;
    gcCinematicInstance* m_pPrevInstance = nullptr;
    gcCinematicInstance* m_pNextInstance = nullptr;
    gcCinematicInstance* m_pPrevActive = nullptr;
    gcCinematicInstance* m_pNextActive = nullptr;

    // Deliveries of any instance's events under way.
    static int s_nDelivering;
};
