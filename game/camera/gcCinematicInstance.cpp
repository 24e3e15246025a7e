/*
 * Runs one playback of a cinematic: a clock moves forward step by step, events that come due start
 * their voice-over and then their actions, and the end is reported once the last event and
 * voice-over are past. Play puts the instance on two rings, its cinematic's and the active one,
 * UpdateActive drives Update, and Stop takes it off again and either plays the chained cinematic,
 * deletes the instance or queues it on the destroy ring. Event actions can stop, restart or orphan
 * the very instance that runs them, so flags, a play counter and a delivery count guard the steps
 * after each call. Checkpoints store the clock, event index and chain, and rebuild sound and text
 * from them.
 */
#include "game/camera/gcCinematicInstance.h"

#include "game/camera/gcCinematic.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcVoiceOver.h"
#include "core/cEnumeration.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cSaturate.h"
#include "core/dcast.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcExpression.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/save/gcGameSettings.h"
#include "engine/input/eInput.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/net/gcMsgCinematicEnded.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcCinematicInstance, "Cinematic Instance", 0x169, &gcCinematicInstance::New, nullptr, nullptr, 0)

gcCinematicInstance* gcCinematicInstance::s_pFirstActive = nullptr;
// Shares the link fields of the active ring, so an instance is on one of the two at most;
// m_bDestroyQueued tells which head applies.
gcCinematicInstance* gcCinematicInstance::s_pFirstDestroy = nullptr;
// Above zero while event actions run. Stop(true) then queues the instance instead of deleting it.
int gcCinematicInstance::s_nDelivering = 0;

namespace
{
// Counts one delivery of events for as long as it lives.
class cDelivery
{
public:
    // Deliveries nest: an action that fires another event takes the count from 1 to 2, and it is
    // back at 0 only when the outermost one has returned.
    explicit cDelivery(int& count) : m_count(count) { ++m_count; }
    ~cDelivery() { --m_count; }
    cDelivery(const cDelivery&) = delete;
    cDelivery& operator=(const cDelivery&) = delete;

private:
    int& m_count;
};

// Only the exact value 1 enables events; 0, 2 or a negative count all mean off.
bool EventsEnabled()
{
    return gcEvent::s_nEnableEvents == 1;
}

bool RestoreRunning()
{
    const gcGameSettings* settings = gcGameSettings::Get();
    return settings && (settings->GetRequestFlags() & gcGameSettings::kRestoreRunning) != 0;
}
} // namespace

// cBase has stored the owner by the time the body runs, so GetCinematic already works. A streamed
// cinematic must itself be owned by a gcStreamedCinematic, since the cast is unchecked. An
// instance without an owner registers nowhere.
gcCinematicInstance::gcCinematicInstance(cBase* owner) : cBase(owner), m_pUI(&gcUI::s_fullscreenUI)
{
    const gcCinematic* cinematic = GetCinematic();
    if (cinematic && cinematic->IsStreamed())
        static_cast<gcStreamedCinematic*>(cinematic->GetOwner())->SetInstance(this);
}

gcCinematicInstance::~gcCinematicInstance()
{
    // The playing sound holds a pointer to this instance as its user data, so it is stopped and
    // cleared before the memory goes.
    if (m_bVOPlaying)
        EndVoiceOver();
    CloseTextBoxes();
    if (m_owner)
    {
        // Must come before m_owner is cleared: the ring's head is reached through the owner.
        LeaveCinematicRing();
        m_owner = nullptr;
    }
    LeaveActiveOrDestroyRing();
    LeaveStreamedSlots();
}

// Copies the playback state and the raw ring links but not the owner, and joins no ring. Unlink
// copes with such links because the neighbours do not point back at the copy. A sound stays with
// the source too, as FindVOSound compares its user data with this. Null, itself or an object of
// another type changes nothing.
void gcCinematicInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcCinematicInstance*>(source);
    m_hInitiator = other->m_hInitiator;
    m_fParameter = other->m_fParameter;
    m_time = other->m_time;
    m_voEndTime = other->m_voEndTime;
    m_nNextEvent = other->m_nNextEvent;
    m_hSpeaker = other->m_hSpeaker;
    m_bVOPlaying = other->m_bVOPlaying;
    m_nVOSoundSlot = other->m_nVOSoundSlot;
    m_vo2DSound = other->m_vo2DSound;
    m_voTextBox = other->m_voTextBox;
    m_linkedTextBox = other->m_linkedTextBox;
    m_pUI = other->m_pUI;
    m_bStopping = other->m_bStopping;
    m_bDestroyQueued = other->m_bDestroyQueued;
    m_bChainStarted = other->m_bChainStarted;
    m_hChainCinematic = other->m_hChainCinematic;
    m_hChainInitiator = other->m_hChainInitiator;
    m_fChainParameter = other->m_fChainParameter;
    m_nPlays = other->m_nPlays;
    m_pPrevInstance = other->m_pPrevInstance;
    m_pNextInstance = other->m_pNextInstance;
    m_pPrevActive = other->m_pPrevActive;
    m_pNextActive = other->m_pNextActive;
}

gcCinematic* gcCinematicInstance::GetCinematic() const
{
    return m_owner && m_owner->IsA(gcCinematic::Type()) ? static_cast<gcCinematic*>(m_owner) : nullptr;
}

// Goes through a handle, so a chained cinematic that no longer resolves counts as no chain and
// Stop ends the playback normally.
gcCinematic* gcCinematicInstance::GetChainCinematic() const
{
    cObject* object = m_hChainCinematic.Get();
    return object && object->IsA(gcCinematic::Type()) ? static_cast<gcCinematic*>(object) : nullptr;
}

// Stop reads these when the current cinematic ends. Passing a null cinematic cancels the chain.
void gcCinematicInstance::SetChain(const gcCinematic* cinematic, cHandle initiator, float parameter)
{
    m_hChainCinematic = cHandle(cinematic);
    m_hChainInitiator = initiator;
    m_fChainParameter = parameter;
}

// ---------------------------------------------------------------------------
// Rings

void gcCinematicInstance::LinkTail(gcCinematicInstance*& head, gcRing ring)
{
    // A lone member points to itself both ways. Null links therefore mean "on no ring", which is
    // what Unlink tests first.
    if (!head)
    {
        head = this;
        Prev(ring) = this;
        Next(ring) = this;
        return;
    }
    // The head's previous link is the tail. With A and B on the ring, adding C gives B to C to A,
    // and the head stays A. The instance must not be on this ring already.
    gcCinematicInstance* tail = head->Prev(ring);
    Prev(ring) = tail;
    Next(ring) = head;
    tail->Next(ring) = this;
    head->Prev(ring) = this;
}

// Clears both links at the end, so a second call finds null links and returns. When the head
// leaves, the next member becomes the head, which keeps the start order.
void gcCinematicInstance::Unlink(gcCinematicInstance*& head, gcRing ring)
{
    gcCinematicInstance* next = Next(ring);
    gcCinematicInstance* prev = Prev(ring);
    if (!next || !prev)
        return;
    // A raw copy carries links of a ring it is not on: only they go.
    if (prev->Next(ring) != this || next->Prev(ring) != this)
    {
        Prev(ring) = nullptr;
        Next(ring) = nullptr;
        return;
    }
    if (next == this)
    {
        if (head == this)
            head = nullptr;
    }
    else
    {
        prev->Next(ring) = next;
        next->Prev(ring) = prev;
        if (head == this)
            head = next;
    }
    Prev(ring) = nullptr;
    Next(ring) = nullptr;
}

// Needs m_owner to still name the cinematic that Play linked the instance to; with no cinematic it
// does nothing.
void gcCinematicInstance::LeaveCinematicRing()
{
    if (gcCinematic* cinematic = GetCinematic())
        Unlink(cinematic->m_pFirstInstance, kCinematicRing);
}

void gcCinematicInstance::LeaveActiveOrDestroyRing()
{
    // The flag picks the head, so callers leave the ring first and set m_bDestroyQueued
    // afterwards. The other way round, s_pFirstActive could keep pointing at an instance that has
    // left.
    Unlink(m_bDestroyQueued ? s_pFirstDestroy : s_pFirstActive, kActiveRing);
}

// Walks a copy of the ring, because updates unlink instances and link new ones. An instance that
// Stop has queued in the meantime is still allocated and its Update returns at once; one started
// during the pass gets its first step in the next pass.
void gcCinematicInstance::UpdateActive(cTimeValue step, std::vector<gcCinematicInstance*>& snapshot)
{
    snapshot.clear();
    if (gcCinematicInstance* first = s_pFirstActive)
    {
        gcCinematicInstance* instance = first;
        do
        {
            snapshot.push_back(instance);
            instance = instance->GetNextActive();
        } while (instance && instance != first);
    }
    for (gcCinematicInstance* instance : snapshot)
        instance->Update(step);
}

// An empty initiator matches every playback of the cinematic, and the earliest started one is
// returned.
gcCinematicInstance* gcCinematicInstance::FindPlayingCinematic(const gcCinematic* cinematic, cHandle initiator)
{
    // A handle that no longer resolves still names one initiator: only the
    // playbacks it started match, never another initiator's.
    gcCinematicInstance* first = s_pFirstActive;
    for (gcCinematicInstance* instance = first; instance;)
    {
        if (instance->GetCinematic() == cinematic && (initiator.IsEmpty() || instance->m_hInitiator == initiator))
            return instance;
        instance = instance->m_pNextActive;
        if (instance == first)
            break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Playback

void gcCinematicInstance::Play(cHandle initiator, float parameter)
{
    // The instance must be off both rings here: either it is new or Stop has just taken it off.
    if (gcCinematic* cinematic = GetCinematic())
        LinkTail(cinematic->m_pFirstInstance, kCinematicRing);
    LinkTail(s_pFirstActive, kActiveRing);
    // Lets Update notice that an action ended this playback and began another in the same object,
    // when neither stop flag is left set.
    ++m_nPlays;
    // The parameter is a copy on purpose: Stop passes m_hChainInitiator, which the started report
    // below empties.
    m_hInitiator = initiator;
    m_fParameter = parameter;
    m_time = cTimeValue(0);
    m_voEndTime = cTimeValue(0);
    m_nNextEvent = 0;
    // Reported once the state is reset, so actions see a playback at time 0. Events due at time 0
    // wait for the first non-zero step.
    if (EventsEnabled())
        OnCinematicEvent(kStarted);
}

// Returns true while the instance goes on playing, including after a switch to its chained
// cinematic, and false once it is stopped or queued.
bool gcCinematicInstance::Update(cTimeValue step)
{
    // A stopped instance waits for deletion; the map's pass may still hold it.
    if (m_bDestroyQueued)
        return false;
    // A zero step leaves everything as it is: no event fires and the playback cannot end.
    if (static_cast<int>(step) == 0)
        return true;
    const gcCinematic* cinematic = GetCinematic();
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    // Tested before the clock moves, so the end comes one step after the clock got there. With the
    // voice-over ending at 1200 and steps of 20, one step reaches 1200 and the next one stops. A
    // cinematic without events ends in its first non-zero step.
    if (m_nNextEvent >= count && m_time >= m_voEndTime)
        return Stop(false);

    // True in the one step that passes the end time. With a step of 20 from 100, an end of 110 is
    // handled now, while 120 waits for the step that starts at 120. Clearing the text before the
    // events run keeps it from wiping a subtitle they show.
    if (m_time <= m_voEndTime && m_voEndTime < m_time + step)
    {
        UpdateText(nullptr, nullptr);
        if (m_bVOPlaying)
            EndVoiceOver();
    }
    m_time += step;

    // An event's actions may stop or restart this playback: the step ends
    // there.
    const unsigned plays = m_nPlays;
    const auto interrupted = [&] { return m_bStopping || m_bDestroyQueued || m_nPlays != plays; };
    // A long step may run several events, in list order. A null entry counts as due and is passed
    // over, so it cannot hold up the ones behind it.
    while (m_nNextEvent < count)
    {
        const gcCinematicEvent* event = cinematic->GetEvents()[m_nNextEvent];
        if (event && event->GetTime() > m_time)
            break;
        // Starts the voice-over before the event's own actions. It delivers a game event itself,
        // hence the first interruption test.
        PlayVoiceOver(m_nNextEvent);
        if (interrupted())
            return !m_bDestroyQueued && !m_bStopping;
        // Moves on before the actions run, so a checkpoint written by one of them records this
        // event as done.
        ++m_nNextEvent;
        if (event)
            Fire(event->GetOnEvent());
        if (interrupted())
            return !m_bDestroyQueued && !m_bStopping;
    }

    if (count > 0)
    {
        // The end is the later of the last event's time and the voice-over's end, and the ending
        // report comes kEndingLead before it. If that lead were 600, an end of 3000 would give
        // 2400: the step from 2390 to 2410 reports, the next does not. An end no later than the
        // lead gives a point at or below 0, which a step from 0 does not cross.
        const gcCinematicEvent* last = cinematic->GetEvents()[count - 1];
        int end = last ? static_cast<int>(last->GetTime()) : 0;
        if (static_cast<int>(m_voEndTime) > end)
            end = m_voEndTime;
        const int ending = end - kEndingLead;
        if (m_time >= ending && m_time - step < ending)
        {
            OnCinematicEvent(kEnding);
            if (interrupted())
                return !m_bDestroyQueued && !m_bStopping;
        }
    }
    return true;
}

// Returns true only if the chained cinematic has taken over in this same object. After false from
// an immediate stop the instance may be deleted, so the caller must not touch it again.
bool gcCinematicInstance::Stop(bool immediate)
{
    if (m_bStopping)
        return false;
    // Set first, because the reports below can call Stop again; the nested call then returns at
    // once.
    m_bStopping = true;
    // The instance stays on its cinematic's ring while the end is reported:
    // the cinematic tells it if the reports delete the cinematic.
    LeaveActiveOrDestroyRing();
    if (m_bVOPlaying)
        EndVoiceOver();
    CloseTextBoxes();
    m_voEndTime = cTimeValue(0);
    if (EventsEnabled())
        OnCinematicEvent(kEnded);
    // The reports deleted the cinematic and LoseCinematic has already queued the instance, so
    // linking it again would break the destroy ring.
    if (m_bDestroyQueued)
        return false;
    LeaveCinematicRing();

    if (gcCinematic* chained = GetChainCinematic())
    {
        // Replaced before Play, which joins the ring of whatever cinematic m_owner names.
        // m_bStopping stays set during Play, so a Stop call from the started report is ignored.
        m_owner = chained;
        Play(m_hChainInitiator, m_fChainParameter);
        m_bStopping = false;
        return true;
    }
    // While events are delivered the instance may be the one running them:
    // it waits for the map instead.
    if (!immediate || s_nDelivering > 0)
    {
        // Set after the active ring was left and before the new link, so a later
        // LeaveActiveOrDestroyRing looks at the right head.
        m_bDestroyQueued = true;
        LinkTail(s_pFirstDestroy, kActiveRing);
        LeaveStreamedSlots();
        // Off its cinematic's ring the instance must not name the cinematic:
        // the cinematic may go before the map deletes the instance.
        m_owner = nullptr;
        return false;
    }
    delete this;
    return false;
}

// A chain from A to B reads as one playback. A's ending and end stay silent while the chain is
// set, B's start reports kOnCinematicChained and empties the handles, and B's end then reports
// normally, followed by B's own ended event. Streamed cinematics take their chain state from the
// map instead.
void gcCinematicInstance::OnCinematicEvent(gcCinematicEventType kind)
{
    gcCinematic* cinematic = GetCinematic();
    if (!cinematic)
        return;
    if (cinematic->IsStreamed())
    {
        OnStreamedCinematicEvent(kind, *cinematic);
        return;
    }
    const bool chain = GetChainCinematic() != nullptr;
    switch (kind)
    {
    case kStarted:
        if (chain)
        {
            // Used up here; otherwise the chained cinematic would still count as chained at its
            // own end and start over.
            m_hChainCinematic.Empty();
            m_hChainInitiator.Empty();
            FireGameEvent(gcGame::kOnCinematicChained);
            m_bChainStarted = true;
        }
        else
        {
            FireGameEvent(gcGame::kOnCinematicStarted);
        }
        break;
    case kEnding:
        if (!chain)
            FireGameEvent(gcGame::kOnCinematicEnding);
        break;
    case kEnded:
        if (!chain)
        {
            FireGameEvent(gcGame::kOnCinematicEnded);
            // The report may have deleted the cinematic.
            if ((cinematic = GetCinematic()) != nullptr)
                Fire(cinematic->GetOnEnded());
        }
        break;
    }
}

// Detaches the instance from a cinematic that is going away and queues it for deletion, without an
// ended report. The ring is left while m_owner is still set, then the owner is cleared so that the
// voice-over's ended event cannot reach the cinematic through this instance.
void gcCinematicInstance::LoseCinematic()
{
    LeaveCinematicRing();
    m_owner = nullptr;
    const bool stopping = m_bStopping;
    // Makes a Stop call from the voice-over's ended event return at once. If Stop was already
    // under way, it does the sound and text clean-up itself and that part is skipped here.
    m_bStopping = true;
    if (!stopping)
    {
        if (m_bVOPlaying)
            EndVoiceOver();
        CloseTextBoxes();
        m_voEndTime = cTimeValue(0);
    }
    // An instance Stop has queued is already on the destroy ring and must not be linked twice.
    if (!m_bDestroyQueued)
    {
        LeaveActiveOrDestroyRing();
        m_bDestroyQueued = true;
        LinkTail(s_pFirstDestroy, kActiveRing);
    }
    LeaveStreamedSlots();
}

// The map's chained state decides here, not this instance's chain handle. While it is set, ending
// and end report nothing and leave the map's flags alone, so a run of chained cinematics looks
// like one.
void gcCinematicInstance::OnStreamedCinematicEvent(gcCinematicEventType kind, const gcCinematic&)
{
    gcMap* map = gcMap::s_pMap;
    const bool chained = map && map->IsStreamedCinematicChained();
    switch (kind)
    {
    case kStarted:
        if (chained)
        {
            m_bChainStarted = true;
            FireGameEvent(gcGame::kOnStreamedCinematicChained);
            break;
        }
        if (map && map->GetFlag(gcMap::kFlagFullscreenCinematic))
        {
            map->SetFlag(gcMap::kFlagFullscreenStarted, true);
            // Player 0 stays active.
            for (int i = 1; i < gcPlayer::kNumPlayers; ++i)
            {
                const gcPlayer* player = gcPlayer::Get(i);
                if (gcEntity* entity = player ? player->GetEntityObject() : nullptr)
                    entity->Activate(false);
            }
        }
        FireGameEvent(gcGame::kOnStreamedCinematicStarted);
        break;
    case kEnding:
        if (!chained)
            FireGameEvent(gcGame::kOnStreamedCinematicEnding);
        break;
    case kEnded:
    {
        if (chained)
            break;
        // Read before the ended events run, so the messages below depend on the state the
        // cinematic ended in and not on what the actions leave behind.
        const bool fullscreen = map && map->GetFlag(gcMap::kFlagFullscreenCinematic);
        if (map)
            map->SetFlag(gcMap::kFlagCinematicInProgress | gcMap::kFlagCinematicPlaying | gcMap::kFlagFullscreenStarted,
                         false);
        FireGameEvent(gcGame::kOnStreamedCinematicEnded);
        // The report may have deleted the cinematic.
        if (const gcCinematic* cinematic = GetCinematic())
            Fire(cinematic->GetOnEnded());
        if (fullscreen)
        {
            constexpr nwConnectionHandle kNoConnection = 0;
            constexpr unsigned kAllPeers = 0xFFFFFFFFu;
            gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgCinematicEnded(), 0, kNoConnection, kAllPeers);
            // The state is taken after the ended events, so peers receive what those actions
            // produced.
            gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(true), 0, kNoConnection,
                                 kAllPeers);
            gcEntity::OnFullscreenCinematicEnded();
        }
        // Time spent watching without input does not count as idle time afterwards.
        eInput::ResetIdleTime();
        break;
    }
    }
}

void gcCinematicInstance::Fire(const gcEvent& event)
{
    if (!EventsEnabled() || event.IsEmpty())
        return;
    // Raised before the actions run: a Stop(true) from one of them then queues this instance,
    // which is still executing, instead of deleting it.
    cDelivery delivery(s_nDelivering);
    event.Apply(gcEventParams(m_hInitiator.Get()), gcEventStackData(m_fParameter));
}

void gcCinematicInstance::FireGameEvent(int event)
{
    if (const gcGame* game = gcGame::s_pGame)
        Fire(game->GetEvent(event));
}

// ---------------------------------------------------------------------------
// Voice-over and text boxes

void gcCinematicInstance::SetVOSpeakerSound(cHandle speaker, int slot)
{
    m_hSpeaker = speaker;
    m_nVOSoundSlot = slot;
    m_vo2DSound = eSound2DHandle();
}

// The slot and the 2D handle exclude each other, with slot -1 selecting the handle. m_hSpeaker is
// kept, as the ended event still names the speaker.
void gcCinematicInstance::SetVO2DSound(eSound2DHandle sound)
{
    m_nVOSoundSlot = -1;
    m_vo2DSound = sound;
}

// Gives the sound only while its user data is this instance, so a channel reused by another play
// is neither stopped nor altered.
eSound* gcCinematicInstance::FindVOSound() const
{
    eSound* sound = nullptr;
    if (m_nVOSoundSlot >= 0)
    {
        cObject* object = m_hSpeaker.Get();
        if (object && object->IsA(gcEntity::Type()))
            sound = static_cast<gcEntity*>(object)->GetSoundChannel(m_nVOSoundSlot);
    }
    else
    {
        sound = m_vo2DSound.Get();
    }
    // The slot may hold another play by now.
    return sound && sound->m_pUserData == this ? sound : nullptr;
}

// Stops the sound and reports the end with the speaker, not the initiator, as the event's object.
// With events off the sound is still stopped and only the report is dropped.
void gcCinematicInstance::EndVoiceOver()
{
    // Cleared first, so a Stop reached from the ended event does not end the same voice-over
    // again.
    m_bVOPlaying = false;
    if (eSound* sound = FindVOSound())
    {
        sound->Stop(true);
        sound->m_pUserData = nullptr;
        sound->m_nUserValue = 0;
    }
    m_nVOSoundSlot = -1;
    m_vo2DSound = eSound2DHandle();
    if (!EventsEnabled() || !gcGame::s_pGame)
        return;
    cObject* speaker = m_hSpeaker.Get();
    cDelivery delivery(s_nDelivering);
    gcGame::s_pGame->GetEvent(gcGame::kOnCinematicVOEnded).Apply(gcEventParams(speaker), gcEventStackData(0.0f));
}

void gcCinematicInstance::CloseTextBoxes()
{
    gcUI* ui = m_pUI;
    const gcUITemplate* voTemplate = m_voTextBox.Get();
    const gcUITemplate* linkedTemplate = m_linkedTextBox.Get();
    if (ui)
    {
        // Both handles can name the same template; the second entry is then null and the dialog is
        // closed once.
        for (const gcUITemplate* dialogTemplate : {voTemplate, linkedTemplate != voTemplate ? linkedTemplate : nullptr})
        {
            if (!dialogTemplate)
                continue;
            if (gcUIDialogInstance* dialog = ui->FindDialog(dialogTemplate))
            {
                gcUI* own = dialog->GetUI() ? dialog->GetUI() : ui;
                gcEventParams params(dialog);
                own->CloseDialog(dialog, nullptr, params, gcEventStackData());
            }
        }
    }
    // Emptied so that a repeated call, such as Stop followed by the destructor, finds no dialog to
    // close.
    m_voTextBox.Empty();
    m_linkedTextBox.Empty();
    if (ui)
        ui->FreeDestroyed();
}

// Clears every slot that names this instance and marks its streamed cinematic finished and ready
// for removal, so no slot keeps a pointer to it. A second call finds no match.
void gcCinematicInstance::LeaveStreamedSlots()
{
    for (int slot = 0; slot < gcStreamedCinematic::kSlots; ++slot)
    {
        gcStreamedCinematic* streamed = gcStreamedCinematic::GetInSlot(slot);
        if (streamed && streamed->GetInstance() == this)
        {
            streamed->SetInstance(nullptr);
            streamed->SetRemovePending(true);
            streamed->SetFinished(true);
        }
    }
}

// Lets go of the sound without stopping it or reporting an end, unlike EndVoiceOver. A new
// voice-over uses this so that the previous sound is no longer taken for its own.
void gcCinematicInstance::DetachVOSound()
{
    if (eSound* sound = FindVOSound())
    {
        sound->m_pUserData = nullptr;
        sound->m_nUserValue = 0;
    }
    m_nVOSoundSlot = -1;
    m_vo2DSound = eSound2DHandle();
}

void gcCinematicInstance::PlayVoiceOver(int index)
{
    const gcCinematic* cinematic = GetCinematic();
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    // Callers' indices (a restored next-event index among them) are kept
    // inside the events.
    if (count <= 0)
        return;
    // With five events, -3 becomes 0 and 7 becomes 4.
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    const gcCinematicEvent* event = cinematic->GetEvents()[index];
    if (!event)
        return;
    const eSoundEffect* effect = event->GetVOSound().Get();

    if (effect)
    {
        // Only an estimate; OnVOSoundEvent replaces it with the sample's length once a voice-over
        // sample starts.
        m_voEndTime = m_time + effect->GetLengthEstimate();
    }
    else if (!m_bVOPlaying)
    {
        // A silent event's subtitle lasts until the next event: with events at 600 and 1500 it
        // ends at 1500. For the last event the end is the present clock. A voice-over that is
        // still playing keeps its own end time instead.
        const gcCinematicEvent* next = index + 1 < count ? cinematic->GetEvents()[index + 1] : nullptr;
        m_voEndTime = next ? next->GetTime() : m_time;
    }
    // While a restore is running no sound is started, only the text is shown, but the end time
    // above has been set.
    if (!effect || RestoreRunning())
    {
        UpdateText(event, nullptr);
        return;
    }

    // Must precede the change of m_hSpeaker below, because the old sound is looked up through the
    // old speaker's channel.
    DetachVOSound();

    gcEntity* speaker = nullptr;
    if (event->IsMapSpeaker() && gcMap::s_pMap)
        speaker = gcMap::s_pMap->GetEntity().Get();
    else
        speaker = event->GetSpeaker().Get();
    const cEnumerationValue& relationship = event->GetRelationship();
    // A relationship redirects the line: the speaker found so far is only where the lookup starts.
    // If it leads to no entity, the speaker becomes null and the sound plays in 2D.
    if (speaker && static_cast<uint32_t>(relationship.GetSubHandle()) != 0)
    {
        const cEnumeration* enumeration = relationship.Get();
        if (enumeration && enumeration->IsValid(relationship.GetSubHandle(), 0))
        {
            int set = -1;
            int entry = -1;
            speaker->FindRelationshipSet(relationship, true, &set, &entry);
            speaker = dcast<gcEntity*>(speaker->GetRelationship(set, entry));
        }
    }
    m_hSpeaker = cHandle(speaker);

    if (speaker && !event->IsPlay2D())
    {
        int slot = 0;
        if (const gcExpression* value = event->GetSoundSlot())
        {
            gcEventParams params(speaker);
            gcEventStackData data(m_fParameter);
            const gcEvent::gcStack* current = gcEvent::gcStack::s_pCurStackItem;
            // The slot expression is evaluated with the speaker as its object and this playback's
            // parameter as its data. If the frame cannot be pushed, slot 0 is used.
            gcEvent::gcStack frame(current ? current->GetEvent() : nullptr, params, data);
            if (frame.IsPushed())
                slot = cFloatToInt(value->Evaluate());
        }
        // The instance is handed over as user data, which FindVOSound compares, and the index lets
        // the callback find the event's subtitle again.
        speaker->PlaySound(slot, event->GetVOSound(), cTimeValue(0), event->IsNotifyEntity(), &OnVOSoundEvent, this,
                           index, -1);
        // Only a slot the speaker has is remembered. With four channels that is 0 to 3; otherwise
        // the slot stays at the -1 set by DetachVOSound.
        if (slot >= 0 && slot < speaker->GetNumSoundChannels())
            SetVOSpeakerSound(m_hSpeaker, slot);
    }
    else
    {
        SetVO2DSound(eSound::Play2D(effect, cTimeValue(0), &OnVOSoundEvent, this, index, -1, -1));
    }
    // Set before the started event, so that a Stop from one of its actions also ends this
    // voice-over.
    m_bVOPlaying = true;

    if (EventsEnabled() && gcGame::s_pGame)
    {
        cDelivery delivery(s_nDelivering);
        gcGame::s_pGame->GetEvent(gcGame::kOnCinematicVOStarted).Apply(gcEventParams(speaker), gcEventStackData(0.0f));
    }
}

void gcCinematicInstance::OnVOSoundEvent(eSound::eEventType kind, const eSoundTrackData* track, void* data, int index)
{
    auto* instance = static_cast<gcCinematicInstance*>(data);
    if (!instance)
        return;
    if (kind == eSound::kEventStarted)
    {
        const eSoundData* sample = track ? track->m_sample.Get() : nullptr;
        // Other samples show no subtitle and keep the estimated end time. The test also justifies
        // the cast below.
        if (!sample || !sample->IsVoiceOver())
            return;
        const auto* voiceOver = static_cast<const gcVoiceOver*>(sample);
        const gcCinematic* cinematic = instance->GetCinematic();
        const int count = cinematic ? cinematic->GetNumEvents() : 0;
        // Checked again because the instance may have moved on to another cinematic since the
        // sound was requested; the voice-over's own subtitle can then still be used.
        const gcCinematicEvent* event = index >= 0 && index < count ? cinematic->GetEvents()[index] : nullptr;
        instance->UpdateText(event, voiceOver);
        // Ticks to seconds and back, in single precision.
        const float seconds = (1.0f / 600.0f) * static_cast<float>(static_cast<int>(voiceOver->m_length));
        // Counted from the present clock: a length of 1200 ticks is about 2 seconds, so a sound
        // that starts at 300 ends at about 1500.
        instance->m_voEndTime = instance->m_time + cTimeValue(cFloatToInt(1.0f * seconds * 600.0f));
    }
    else if (kind == eSound::kEventStopped)
    {
        // Only the text goes. The end time stays, so a sound that stops early does not shorten the
        // playback.
        instance->UpdateText(nullptr, nullptr);
    }
}

gcUIDialogInstance* gcCinematicInstance::OpenTextBoxDialog(const gcTextBox& box)
{
    gcUITemplate* dialogTemplate = box.Get();
    if (!dialogTemplate || !m_pUI)
        return nullptr;
    gcEventParams params(nullptr, m_hInitiator.Get());
    return m_pUI->OpenDialog(dialogTemplate, nullptr, nullptr, params, gcEventStackData());
}

// Writes only into a dialog that is already open, so clearing the text does not open a box.
void gcCinematicInstance::ShowText(const gcTextBox& box, const gcStringTableEntry& text)
{
    const gcUITemplate* dialogTemplate = box.Get();
    gcUIDialogInstance* dialog = dialogTemplate && m_pUI ? m_pUI->FindDialog(dialogTemplate) : nullptr;
    if (!dialog)
        return;
    if (auto* textBox = dcast<gcUITextBoxInstance*>(dialog->GetWidget(box.GetSubHandle())))
        textBox->SetText(text, 0, -1);
}

// A null event blanks both boxes but leaves their dialogs open for the next line. Otherwise the
// event's own subtitle wins over the voice-over's, and if neither has a string the shown text
// stays.
void gcCinematicInstance::UpdateText(const gcCinematicEvent* event, const gcVoiceOver* voiceOver)
{
    if (!event)
    {
        ShowText(m_voTextBox, gcStringTableEntry());
        ShowText(m_linkedTextBox, gcStringTableEntry());
        return;
    }
    const gcStringTableEntry* subtitle = nullptr;
    if (event->GetSubtitle().GetSubObject(0))
        subtitle = &event->GetSubtitle();
    else if (voiceOver)
        subtitle = &voiceOver->GetSubtitle();
    const gcString* string = subtitle ? subtitle->GetSubObject(0) : nullptr;
    if (!string)
        return;
    const gcCinematic* cinematic = GetCinematic();

    const gcUITemplate* voTemplate = m_voTextBox.Get();
    if (!(voTemplate && m_pUI && m_pUI->FindDialog(voTemplate)) && cinematic)
    {
        // Kept in the member as well as opened, because CloseTextBoxes finds the dialog through
        // it.
        m_voTextBox = cinematic->GetVOTextBox();
        OpenTextBoxDialog(m_voTextBox);
    }
    ShowText(m_voTextBox, *subtitle);

    const gcStringTableEntry& linked = string->GetLinked();
    if (!linked.GetSubObject(0))
        return;
    const gcUITemplate* linkedTemplate = m_linkedTextBox.Get();
    if (!(linkedTemplate && m_pUI && m_pUI->FindDialog(linkedTemplate)) && cinematic)
    {
        const gcTextBox& own = cinematic->GetLinkedTextBox();
        // If both boxes use one template, the linked text is not shown, as it would overwrite the
        // subtitle just written.
        if (own.Get() && own.Get() != m_voTextBox.Get())
        {
            m_linkedTextBox = own;
            OpenTextBoxDialog(m_linkedTextBox);
        }
    }
    ShowText(m_linkedTextBox, linked);
}

// ---------------------------------------------------------------------------
// Checkpoints

void gcCinematicInstance::WriteRecord(cOutStream& stream) const
{
    // Order and widths must match ReadRecord. Speaker, sound and text boxes are not stored;
    // PlayVoiceOver builds them anew after a restore.
    m_hInitiator.Write(stream);
    stream.Write(m_fParameter, true);
    m_time.Write(stream);
    m_voEndTime.Write(stream);
    stream.Write(m_nNextEvent, 32, true);
    m_hChainCinematic.Write(stream);
    m_hChainInitiator.Write(stream);
    stream.Write(m_fChainParameter, true);
}

bool gcCinematicInstance::ReadRecord(cInStream& stream)
{
    cHandle initiator;
    float parameter = 0.0f;
    cTimeValue time;
    cTimeValue voEnd;
    int nextEvent = 0;
    cHandleT<gcCinematic> chain;
    cHandle chainInitiator;
    float chainParameter = 0.0f;
    initiator.Read(stream);
    stream.Read(parameter, true);
    time.Read(stream);
    voEnd.Read(stream);
    stream.Read(nextEvent, 32, true);
    chain.Read(stream);
    chainInitiator.Read(stream);
    stream.Read(chainParameter, true);
    // All fields go into locals first, so a stream that ends early leaves the instance unchanged.
    if (stream.HasOverrun())
        return false;
    m_hInitiator = initiator;
    m_fParameter = parameter;
    m_time = time;
    m_voEndTime = voEnd;
    // A next event outside 0 .. count would index past the events.
    const gcCinematic* cinematic = GetCinematic();
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    // The count itself is allowed and means that every event has run: with five events, -1 becomes
    // 0, 9 becomes 5 and 5 stays.
    m_nNextEvent = nextEvent < 0 ? 0 : (nextEvent > count ? count : nextEvent);
    m_hChainCinematic = cHandle(chain.Get());
    m_hChainInitiator = chainInitiator;
    m_fChainParameter = chainParameter;
    return true;
}

// The stored form is a true bit, the cinematic's handle and its record for each ordinary playback,
// closed by a false bit. Streamed playbacks are neither written nor stopped here.
void gcCinematicInstance::MemCardReplicate(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return;
        if (gcCinematicInstance* first = s_pFirstActive)
        {
            gcCinematicInstance* instance = first;
            do
            {
                const gcCinematic* cinematic = instance->GetCinematic();
                if (cinematic && !cinematic->IsStreamed())
                {
                    out->Write(true);
                    cHandleT<gcCinematic>(cinematic).Write(*out);
                    instance->WriteRecord(*out);
                }
                instance = instance->m_pNextActive;
            } while (instance && instance != first);
        }
        out->Write(false);
        return;
    }
    if (!visitor.IsReadOp())
        return;
    cInStream* in = visitor.GetInStream();
    if (!in)
        return;
    // Lives until the function returns, so it spans the stops as well as the restored plays.
    const gcEventDisable noEvents;

    // The running ordinary playbacks end for good: a chain would otherwise
    // play on beside the restored ones.
    std::vector<gcCinematicInstance*> running;
    // Collected before any is stopped, since Stop takes instances off the ring being walked.
    if (gcCinematicInstance* first = s_pFirstActive)
    {
        gcCinematicInstance* instance = first;
        do
        {
            const gcCinematic* cinematic = instance->GetCinematic();
            if (!cinematic || !cinematic->IsStreamed())
                running.push_back(instance);
            instance = instance->m_pNextActive;
        } while (instance && instance != first);
    }
    for (gcCinematicInstance* instance : running)
    {
        // Without this, Stop would start the chained cinematic instead of ending the playback.
        instance->SetChain(nullptr, cHandle(), 0.0f);
        instance->Stop(true);
    }

    gcGame* game = gcGame::s_pGame;
    for (;;)
    {
        // Starts as false, so a read that delivers nothing ends the loop.
        bool present = false;
        in->Read(present);
        if (!present || in->HasOverrun())
            break;
        cHandleT<gcCinematic> handle;
        handle.Read(*in);
        gcCinematic* cinematic = handle.Get();
        gcCinematicInstance* instance = nullptr;
        if (cinematic && game)
        {
            cMemPool* pool = &game->GetDynamicInstancePool();
            instance = new (pool) gcCinematicInstance(cinematic);
            if (instance)
            {
                instance->Reset(pool, true);
                // Comes before ReadRecord because Play resets the clock and the event index; the
                // record then overwrites these placeholder arguments.
                instance->Play(cHandle(), 0.0f);
            }
        }
        if (!instance)
        {
            // Read to its end and skipped: the stream stays in step.
            gcCinematicInstance scratch;
            // Without a UI, the scratch object's destructor leaves the fullscreen UI alone when it
            // closes its text boxes.
            scratch.SetUI(nullptr);
            if (!scratch.ReadRecord(*in))
                break;
            continue;
        }
        if (!instance->ReadRecord(*in))
        {
            // Removes the instance just started; playbacks restored earlier in the loop stay.
            instance->Stop(true);
            break;
        }
        // Brings back the voice-over or text of the event that ran last, without running its
        // actions again: a next index of 3 gives event 2, and 0 stays 0.
        if (cinematic->GetNumEvents() > 0)
            instance->PlayVoiceOver(instance->m_nNextEvent > 0 ? instance->m_nNextEvent - 1 : 0);
    }
}
