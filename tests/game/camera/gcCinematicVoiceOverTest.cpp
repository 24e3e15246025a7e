// Voice-overs of cinematic events: which subtitle shows and when, the end
// time the sound and its tracks set, the 2-D sound detached by the next line,
// the dialogs opened once per playback, restores that show the text at once
// and play nothing; and checkpoints of the running playbacks.
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcVoiceOver.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/save/gcReplicationVisitor.h"
#include "core/dcast.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcStringTable.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/save/gcGameSettings.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/UITemplateBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gcCinematicVoiceOverTestNs
{
using VOInstance = gcCinematicInstance;
// The text boxes of both dialogs share this sub-handle, so in these tests a box is told apart by
// its dialog alone.
constexpr uint32_t kBox = UITemplateBuilder::Sub(1);

// A sound-slot value that answers a number and notes the frame's self.
class cSlotValue : public gcExpression
{
    C_REFLECTED_CLASS(cSlotValue, gcExpression)
public:
    explicit cSlotValue(cBase* owner = nullptr) : gcExpression(owner) {}
    // Copies nothing: a copy keeps its own value, 0 unless set.
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        // There are no parameters when the value is evaluated outside an event, and self is then
        // null. It is mutable because Evaluate is const.
        self = params ? params->m_pObjects[0] : nullptr;
        return m_fValue;
    }
    float m_fValue = 0.0f;
    mutable cBase* self = nullptr;
};
} // namespace gcCinematicVoiceOverTestNs

// The type is registered at global scope, so the namespace is closed before this and opened again
// after it, and the names are written out in full.
C_REFLECTED_TYPE(gcCinematicVoiceOverTestNs::cSlotValue, "Test Slot Value", 0x7E57C0E5,
                 &gcCinematicVoiceOverTestNs::cSlotValue::New, nullptr, nullptr, 0)

namespace gcCinematicVoiceOverTestNs
{
class CinematicVoiceOver : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        // The tables are built before the audio is initialized; the ASSERT ends the set-up if that
        // fails, as every test here plays sounds.
        eAudio::ConstructTables();
        ASSERT_TRUE(eAudio::Initialize(0));
        m_table = Make<gcStringTable>("Subtitles");
        // The tests name these texts by slot: 0 is the event's own line, 1 and 2 belong to
        // voice-overs, 3 is the linked string and 4 the line of a later event. Moving a text
        // changes what the tests expect.
        m_table->SetSize(6);
        const char16_t* texts[] = {u"event line", u"voice line", u"second track", u"linked", u"other", u"spare"};
        for (int i = 0; i < 6; ++i)
            m_table->Set(i, texts[i]);
        m_subtitles = Dialog("Subtitles");
        m_linked = Dialog("Linked");
        m_cinematic = Make<gcCinematic>("Scene");
        // The cinematic is built in memory and not read from a file, so it has to be marked as
        // loaded by hand.
        m_cinematic->AddFlags(cObject::kFlagLoaded);
        m_cinematic->SetOwnVOTextBox(gcCinematic::gcTextBox(m_subtitles, kBox));
        m_cinematic->SetLinkedTextBox(gcCinematic::gcTextBox(m_linked, kBox));
        EventProbe::Attach(game->GetGame()->GetEvent(gcGame::kOnCinematicVOStarted), "vo started");
        EventProbe::Attach(game->GetGame()->GetEvent(gcGame::kOnCinematicVOEnded), "vo ended");
        // Empties the log, so each test sees only the events it causes itself.
        EventProbe::Take();
    }
    void TearDown() override
    {
        // The list head is read anew on each round, because Stop takes the playback off the active
        // list. The stopped ones are then deleted from the destroy list. Playbacks go before the
        // dialogs they opened and before the audio they play through.
        while (VOInstance* instance = VOInstance::s_pFirstActive)
            instance->Stop(true);
        while (VOInstance* dead = VOInstance::s_pFirstDestroy)
            delete dead;
        ui.CloseAllDialogs(true);
        ui.FreeDestroyed();
        eAudio::Uninitialize();
        EventProbe::Take();
        // A static that outlives the test, put back to 1 so that a test ending with events
        // switched off cannot silence the next one.
        gcEvent::s_nEnableEvents = 1;
        UIInstanceFixture::TearDown();
    }

    gcUIDialog* Dialog(const char* name)
    {
        gcUIDialog* t = Make<gcUIDialog>(name);
        auto* box = New<gcUITextBox>(t);
        box->SetSubHandle(kBox);
        t->GetRootWidget()->AddWidget(box);
        // Reset comes after the box has been added, so that it covers the finished widget tree.
        t->Reset(Pool(), true);
        return t;
    }
    gcStringTableEntry Entry(int slot) const
    {
        // The handle is taken from the string object itself and not from the slot number, since
        // the two need not be equal.
        return gcStringTableEntry(m_table, cSubHandleT<gcString>(m_table->GetSubObject(slot)->GetSubHandleValue()));
    }
    // A voice-over of length ticks with the subtitle of the slot (-1 none).
    gcVoiceOver* VoiceOver(int length, int slot)
    {
        auto* vo = Make<gcVoiceOver>("vo");
        vo->m_length = cTimeValue(length);
        if (slot >= 0)
            vo->SetSubtitle(Entry(slot));
        return vo;
    }
    // An effect with one track per voice-over, played one after another.
    eSoundEffect* Effect(std::initializer_list<gcVoiceOver*> voiceOvers)
    {
        auto* effect = Make<eSoundEffect>("line");
        // In sequential mode the lengths add up: tracks of 300 and 120 ticks give an estimate of
        // 420.
        effect->m_ePlayMode = eSoundEffect::kSequential;
        for (gcVoiceOver* vo : voiceOvers)
        {
            auto* track = cPoolNew<eSoundTrackData>(Pool(), effect);
            track->m_sample = vo;
            // Inserting at the current size appends, so the order of the list is the order of
            // play.
            effect->m_tracks.InsertAt(effect->m_tracks.GetSize(), track);
            m_tracks.push_back(track);
        }
        return effect;
    }
    gcCinematicEvent* Event(int time, eSoundEffect* sound, int subtitle)
    {
        auto* event = cPoolNew<gcCinematicEvent>(Pool(), m_cinematic);
        event->SetTime(time);
        event->SetVOSound(sound);
        if (subtitle >= 0)
            event->SetSubtitle(Entry(subtitle));
        // Appended without sorting. Callers add events in rising time, which is also the order of
        // the indices given to PlayVoiceOver.
        m_cinematic->GetEvents().InsertAt(m_cinematic->GetNumEvents(), event);
        return event;
    }
    VOInstance* Play()
    {
        auto* instance = cPoolNew<VOInstance>(Pool(), m_cinematic);
        // Sends the dialogs to the fixture's own interface, the one Shown looks in. Playbacks made
        // by a restore have not had this call and open theirs in the full-screen interface.
        instance->SetUI(&ui);
        instance->Play(cHandle(), 0.0f);
        return instance;
    }
    // The text of the dialog's box; "<closed>" when the dialog is not open.
    std::u16string Shown(const gcUITemplate* t) const
    {
        gcUIDialogInstance* dialog = ui.FindDialog(t);
        if (!dialog)
            return u"<closed>";
        auto* box = dcast<gcUITextBoxInstance*>(dialog->GetWidget(kBox));
        // A cleared box gives an empty string, which tells a dialog that is open without text from
        // a closed one and from one whose box or text is missing.
        return box && box->GetText() ? std::u16string(box->GetText()) : u"<no box>";
    }
    static eSoundTrackData* Track(const eSoundEffect* effect, int i)
    {
        return static_cast<eSoundTrackData*>(effect->m_tracks[i]);
    }

    gcUI ui;
    gcStringTable* m_table = nullptr;
    gcUIDialog* m_subtitles = nullptr;
    gcUIDialog* m_linked = nullptr;
    gcCinematic* m_cinematic = nullptr;
    std::vector<eSoundTrackData*> m_tracks;
};

// The subtitle waits for the voice-over's first track: the event's own
// wins over the voice-over's; each further track shows its own and moves
// the end; the sound stopping clears the text but keeps the dialog.
TEST_F(CinematicVoiceOver, TracksShowTheirSubtitleAndMoveTheEnd)
{
    gcVoiceOver* first = VoiceOver(300, 1);
    gcVoiceOver* second = VoiceOver(120, 2);
    eSoundEffect* effect = Effect({first, second});
    struct
    {
        const char* name;
        int eventSubtitle;
        std::u16string firstText, secondText;
    } cases[] = {
        {"event's own subtitle", 0, u"event line", u"event line"},
        {"voice-over's subtitles", -1, u"voice line", u"second track"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the event of the row before, so event 0 is always the one this row adds.
        m_cinematic->GetEvents().SetSize(0);
        Event(0, effect, c.eventSubtitle);
        VOInstance* instance = Play();
        // Called directly, without Update, so the clock stays at 0 and the estimated end is 0 +
        // 300 + 120 = 420.
        instance->PlayVoiceOver(0);
        EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 420) << "the effect's estimate";
        EXPECT_EQ(Shown(m_subtitles), u"<closed>") << "nothing before the track starts";

        // The test calls the callback itself in place of the audio, so the moment a track starts
        // is exact. The end drops from the estimate of 420 to this track's own 0 + 300.
        VOInstance::OnVOSoundEvent(eSound::kEventStarted, Track(effect, 0), instance, 0);
        EXPECT_EQ(Shown(m_subtitles), c.firstText);
        EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 300);

        // The end is counted from the clock when the track starts: 300 + 120 = 420. Without moving
        // the clock it would come out as 120.
        instance->SetElapsed(cTimeValue(300));
        VOInstance::OnVOSoundEvent(eSound::kEventStarted, Track(effect, 1), instance, 0);
        EXPECT_EQ(Shown(m_subtitles), c.secondText);
        EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 420);

        // A stop needs no track, only the playback.
        VOInstance::OnVOSoundEvent(eSound::kEventStopped, nullptr, instance, 0);
        EXPECT_EQ(Shown(m_subtitles), u"") << "cleared, the dialog stays";
        instance->Stop(true);
        EXPECT_EQ(Shown(m_subtitles), u"<closed>");
    }
}

TEST_F(CinematicVoiceOver, CallbacksWithoutDataOrAVoiceOverTrackChangeNothing)
{
    auto* plain = Make<eSoundDataMap>("plain");
    // A length that would show up at once in the end time if a track without a voice-over were
    // allowed to move it.
    plain->m_length = cTimeValue(999);
    auto* effect = Make<eSoundEffect>("plain line");
    auto* track = cPoolNew<eSoundTrackData>(Pool(), effect);
    track->m_sample = plain;
    effect->m_tracks.InsertAt(0, track);
    Event(0, effect, 0);
    VOInstance* instance = Play();
    instance->PlayVoiceOver(0);
    // Noted after the line has started, because the test is about the callbacks not moving the
    // end, whatever it is.
    const int end = instance->GetVOEndTime();
    // The calls go through the missing pieces in turn: no playback for a start and for a stop,
    // then a track whose sample is not a voice-over, then no track at all.
    VOInstance::OnVOSoundEvent(eSound::kEventStarted, track, nullptr, 0);
    VOInstance::OnVOSoundEvent(eSound::kEventStopped, nullptr, nullptr, 0);
    VOInstance::OnVOSoundEvent(eSound::kEventStarted, track, instance, 0);
    VOInstance::OnVOSoundEvent(eSound::kEventStarted, nullptr, instance, 0);
    EXPECT_EQ(Shown(m_subtitles), u"<closed>");
    EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), end);
}

// A new line detaches the sound of the one before (it plays on, silent to
// the instance); a line without voice-over keeps the running end and shows
// its own subtitle at once.
TEST_F(CinematicVoiceOver, ANewLineDetachesTheOldSoundAndALineWithoutOneKeepsTheEnd)
{
    eSoundEffect* long_ = Effect({VoiceOver(600, 1)});
    eSoundEffect* short_ = Effect({VoiceOver(60, 2)});
    Event(0, long_, -1);
    Event(10, short_, -1);
    Event(20, nullptr, 4);
    VOInstance* instance = Play();
    // The event at 0 is played with the clock already at 1, so the end is 1 + 600 = 601.
    instance->Update(1);
    eSound* old = instance->FindVOSound();
    ASSERT_NE(old, nullptr) << "a 2-D play";
    EXPECT_EQ(old->m_pUserData, instance);
    EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 601);

    // The clock is now 11, past the event at 10, and the end becomes 11 + 60 = 71. The new line
    // may shorten the end; it does not have to be later than the old one.
    instance->Update(10);
    eSound* now = instance->FindVOSound();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    // The user data is how a sound finds its playback. With it null, late callbacks of the old
    // sound arrive without a playback and change nothing, so they cannot clear the new line's
    // text.
    EXPECT_EQ(old->m_pUserData, nullptr) << "detached";
    EXPECT_EQ(now->m_pUserData, instance);
    EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 71);
    // Two starts and no end: a line replaced by the next one does not count as ended.
    EXPECT_EQ(EventProbe::Take(), "vo started - - 0.00 0.00 | vo started - - 0.00 0.00");

    // The clock reaches 21 and the event at 20 has no sound. Its text replaces the old one, but
    // the end stays at 71, so the line still counts as playing.
    instance->Update(10);
    EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 71) << "kept while the line plays";
    EXPECT_EQ(Shown(m_subtitles), u"other");
    EXPECT_TRUE(instance->IsVOPlaying());
}

TEST_F(CinematicVoiceOver, DuringARestoreTheSubtitleShowsAtOnceAndNoSoundPlays)
{
    eSoundEffect* effect = Effect({VoiceOver(300, 1)});
    Event(0, effect, 0);
    VOInstance* instance = Play();
    // The flag is set only around the call. While it is on, no track will ever start, so the text
    // cannot wait for one and the end comes from the length, 0 + 300.
    game->GetGame()->GetSettings().SetRequestFlags(gcGameSettings::kRestoreRunning);
    instance->PlayVoiceOver(0);
    game->GetGame()->GetSettings().SetRequestFlags(0);
    EXPECT_EQ(Shown(m_subtitles), u"event line");
    EXPECT_EQ(static_cast<int>(instance->GetVOEndTime()), 300);
    EXPECT_EQ(instance->FindVOSound(), nullptr);
    EXPECT_FALSE(instance->IsVOPlaying());
    EXPECT_EQ(EventProbe::Take(), "");
}

// The linked string shows in the cinematic's linked box, unless that box is
// on the subtitle's own dialog; the subtitle dialog opens once per
// playback.
TEST_F(CinematicVoiceOver, TheLinkedBoxAndTheDialogOpenedOnce)
{
    // String 0 now leads to string 3, and only the event that shows string 0 has a linked text.
    // The later event shows string 4 without one.
    m_table->GetSubObject(0)->SetLinked(Entry(3));
    Event(0, nullptr, 0);
    Event(10, nullptr, 4);
    for (bool sameTemplate : {false, true})
    {
        SCOPED_TRACE(sameTemplate);
        // When both boxes are on one dialog, the linked text would overwrite the subtitle. It is
        // then left out, and the box keeps the event's line.
        m_cinematic->SetLinkedTextBox(gcCinematic::gcTextBox(sameTemplate ? m_subtitles : m_linked, kBox));
        VOInstance* instance = Play();
        instance->Update(1);
        // Kept to compare the pointer after the next event: the same instance must still be there,
        // not a new one of the same template.
        gcUIDialogInstance* dialog = ui.FindDialog(m_subtitles);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Shown(m_subtitles), u"event line");
        EXPECT_EQ(Shown(m_linked), sameTemplate ? u"<closed>" : u"linked");
        instance->Update(10);
        EXPECT_EQ(ui.FindDialog(m_subtitles), dialog) << "reused";
        EXPECT_EQ(Shown(m_subtitles), u"other");
        instance->Stop(true);
        EXPECT_EQ(ui.FindDialog(m_subtitles), nullptr);
        EXPECT_EQ(ui.FindDialog(m_linked), nullptr);
    }
}

// A speaker without that sound slot plays nothing yet the line counts as
// playing; the slot value runs with the speaker as self; a speaker gone
// mid-line leaves nothing behind.
TEST_F(CinematicVoiceOver, ASpeakerWithoutTheSlotAndASpeakerGoneMidLine)
{
    eSoundEffect* effect = Effect({VoiceOver(30, 1)});
    gcCinematicEvent* event = Event(0, effect, -1);
    auto* speaker = Make<gcEntity>("speaker");
    // The slot value belongs to the event, so the test does not delete it.
    auto* slot = cPoolNew<cSlotValue>(Pool(), event);
    // Truncates to channel 0, which would be valid on a speaker with channels. This one has none,
    // so nothing plays.
    slot->m_fValue = -0.5f;
    event->SetSpeaker(speaker);
    event->SetSoundSlot(slot);
    VOInstance* instance = Play();
    instance->Update(1);
    EXPECT_EQ(slot->self, speaker);
    EXPECT_TRUE(instance->IsVOPlaying());
    EXPECT_EQ(instance->FindVOSound(), nullptr);
    EXPECT_EQ(EventProbe::Take(), "vo started speaker - 0.00 0.00");
    // Taken away at clock 1, with the line running to 1 + 30 = 31. The next update moves the clock
    // to 41 and must end the line without the speaker, which is why the log shows none for the
    // end.
    Remove(speaker);
    instance->Update(40);
    EXPECT_FALSE(instance->IsVOPlaying());
    EXPECT_EQ(EventProbe::Take(), "vo ended - - 0.00 0.00");
}

// On a speaker with sound channels the slot value picks the channel by
// truncation: the line plays there, attached to the playback; a value
// outside the channels plays nothing, yet the line counts as playing.
TEST_F(CinematicVoiceOver, TheSlotValuePicksTheSpeakersChannel)
{
    auto* entityTemplate = Make<gcEntityTemplate>("speaker template");
    cBaseArrayT<gcEntitySoundConfig>& configs = entityTemplate->GetSoundConfigs();
    configs.SetSize(2);
    for (int i = 0; i < 2; ++i)
        configs.Set(i, cPoolNew<gcEntitySoundConfig>(Pool(), entityTemplate));
    auto* speaker = Make<gcEntity>("speaker");
    speaker->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
    // The channels are made from the template's configs, so the configs and the template have to
    // be in place before Reset. The ASSERT below guards the channel indices used later.
    speaker->Reset(Pool(), false);
    ASSERT_EQ(speaker->GetNumSoundChannels(), 2);

    eSoundEffect* effect = Effect({VoiceOver(30, 1)});
    gcCinematicEvent* event = Event(0, effect, -1);
    auto* slot = cPoolNew<cSlotValue>(Pool(), event);
    event->SetSpeaker(speaker);
    event->SetSoundSlot(slot);
    const struct
    {
        float value;
        // Truncation goes toward zero: -0.5 and 0.9 both give channel 0, where rounding down would
        // turn -0.5 into -1. 1.5 gives 1, while 2.0 and -1.0 fall outside the two channels.
        int channel; // -1: none of the speaker's
    } rows[] = {{-0.5f, 0}, {0.9f, 0}, {1.5f, 1}, {2.0f, -1}, {-1.0f, -1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        // The one slot object is changed between playbacks, so the value has to be evaluated anew
        // for each line.
        slot->m_fValue = row.value;
        VOInstance* instance = Play();
        instance->Update(1);
        EXPECT_TRUE(instance->IsVOPlaying());
        // Null for a value outside the channels: the line must not fall back to a 2-D sound.
        eSound* expected = row.channel >= 0 ? speaker->GetSoundChannel(row.channel) : nullptr;
        EXPECT_EQ(instance->FindVOSound(), expected);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(speaker->GetSoundChannel(i)->m_pUserData, i == row.channel ? instance : nullptr) << i;
        EXPECT_EQ(EventProbe::Take(), "vo started speaker - 0.00 0.00");
        instance->Stop(true);
        // Stopping has to clear the user data, as the channels belong to the speaker and live
        // longer than the playback.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(speaker->GetSoundChannel(i)->m_pUserData, nullptr) << "let go: " << i;
        // Throws away what the stop logged, so the next row's log begins with its own start.
        EventProbe::Take();
    }
}

// Any index is kept inside the events; a cinematic without events plays
// nothing.
TEST_F(CinematicVoiceOver, IndicesAreClampedToTheEvents)
{
    VOInstance* empty = Play();
    empty->PlayVoiceOver(0);
    EXPECT_EQ(Shown(m_subtitles), u"<closed>");
    empty->Stop(true);
    Event(0, nullptr, 0);
    Event(10, nullptr, 4);
    // With two events, -7 becomes 0 and 99 becomes 1, the last one.
    for (int index : {-7, 99})
    {
        VOInstance* instance = Play();
        instance->PlayVoiceOver(index);
        EXPECT_EQ(Shown(m_subtitles), index < 0 ? u"event line" : u"other");
        instance->Stop(true);
    }
}

// Checkpoints of running playbacks.
class CinematicSave : public CinematicVoiceOver
{
protected:
    std::vector<uint8_t> Save()
    {
        std::vector<uint8_t> bytes(4096);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        VOInstance::MemCardReplicate(visitor);
        EXPECT_FALSE(out.HasBufferOverflowed());
        // Counted in bits and taken before the buffer is cut to whole bytes, so a test can see
        // that an empty section uses a single bit.
        m_bits = out.GetCurrentOffset();
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    void Restore(const std::vector<uint8_t>& bytes)
    {
        // The flag covers just the read, as a restore in the game would have it, and is cleared
        // before the test looks at the result.
        game->GetGame()->GetSettings().SetRequestFlags(gcGameSettings::kRestoreRunning);
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        VOInstance::MemCardReplicate(visitor);
        game->GetGame()->GetSettings().SetRequestFlags(0);
        // The read must leave the event switch as it found it; a switch left off would keep later
        // events from firing.
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    }
    static std::vector<VOInstance*> Active()
    {
        std::vector<VOInstance*> ring;
        // The list is a ring, so the walk stops when the next entry is the first again. The comma
        // adds the entry before that test, so a ring of one is not lost. An empty list has no
        // first entry and gives an empty result.
        for (VOInstance* i = VOInstance::s_pFirstActive; i; i = i->GetNextActive())
            if (ring.push_back(i), i->GetNextActive() == VOInstance::s_pFirstActive)
                break;
        return ring;
    }
    gcCinematic* Other(const char* name)
    {
        gcCinematic* other = Make<gcCinematic>(name);
        other->AddFlags(cObject::kFlagLoaded);
        // Uses the linked dialog for its subtitles, so its text can be told from that of the main
        // cinematic when both play.
        other->SetOwnVOTextBox(gcCinematic::gcTextBox(m_linked, kBox));
        return other;
    }
    int m_bits = 0;
};

TEST_F(CinematicSave, AnEmptySectionIsOneZeroBitAndReadingItStopsThePlaybacks)
{
    std::vector<uint8_t> empty = Save();
    // The bit says whether another record follows; a single false is the whole section.
    EXPECT_EQ(m_bits, 1);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], 0);
    Event(0, nullptr, 0);
    Play()->Update(1);
    Restore(empty);
    EXPECT_TRUE(Active().empty());
    // The log also covers the update before the restore, so an event without a voice-over sends no
    // start either.
    EXPECT_EQ(EventProbe::Take(), "") << "nothing fires";
}

// Two playbacks, one with a chain, come back with their clocks, next events
// and chain; the running ones are gone, chained ones included; a streamed
// cinematic's playback is neither saved nor stopped.
TEST_F(CinematicSave, PlaybacksRoundTripWithTheirChainAndRunningChainsEnd)
{
    Event(0, nullptr, 0);
    Event(10, nullptr, 4);
    gcCinematic* next = Other("Next");
    auto* tail = cPoolNew<gcCinematicEvent>(Pool(), next);
    tail->SetTime(50);
    tail->SetSubtitle(Entry(1));
    next->GetEvents().InsertAt(0, tail);

    VOInstance* first = Play();
    // At 15 both events, at 0 and 10, are behind the clock, so the next event is 2, one past the
    // last. The second playback stops at 7, before its event at 50, and keeps 0.
    first->Update(15);
    first->SetChain(next, cHandle(next), 0.5f);
    auto* second = cPoolNew<VOInstance>(Pool(), next);
    second->SetUI(&ui);
    second->Play(cHandle(), 0.25f);
    second->Update(7);

    cDynamicMemPool streamedPool{"streamed", 64 * 1024, 0};
    auto* streamed = new (&streamedPool) gcStreamedCinematic();
    // A playback of the cinematic inside a streamed one. It is in the same active ring as the
    // others, but its state is saved with the streamed cinematic and not in this section.
    auto* streamedPlay = cPoolNew<VOInstance>(Pool(), &streamed->GetCinematic());
    streamedPlay->Play(cHandle(), 0.0f);

    const std::vector<uint8_t> saved = Save();
    Restore(saved);
    const std::vector<VOInstance*> ring = Active();
    // The streamed playback and the two restored ones. If stopping the first had started its
    // chain, a fourth would be in the ring.
    ASSERT_EQ(ring.size(), 3u) << "no chained playback survives beside the restored ones";
    EXPECT_EQ(ring[0], streamedPlay) << "untouched";
    VOInstance* a = ring[1];
    VOInstance* b = ring[2];
    EXPECT_EQ(a->GetCinematic(), m_cinematic);
    EXPECT_EQ(static_cast<int>(a->GetElapsed()), 15);
    EXPECT_EQ(a->GetNextEvent(), 2);
    EXPECT_EQ(a->GetChainCinematic(), next);
    EXPECT_EQ(a->GetChainInitiator().Get(), next);
    EXPECT_FLOAT_EQ(a->GetChainParameter(), 0.5f);
    EXPECT_EQ(b->GetCinematic(), next);
    EXPECT_EQ(static_cast<int>(b->GetElapsed()), 7);
    EXPECT_EQ(b->GetNextEvent(), 0);
    EXPECT_FLOAT_EQ(b->GetParameter(), 0.25f);
    EXPECT_EQ(b->GetChainCinematic(), nullptr);
    EXPECT_EQ(static_cast<int>(b->GetVOEndTime()), 7) << "event 0 has no voice-over and no next event";
    // The text is shown at once in the full-screen interface.
    EXPECT_NE(gcUI::s_fullscreenUI.FindDialog(m_subtitles), nullptr);
    EXPECT_NE(gcUI::s_fullscreenUI.FindDialog(m_linked), nullptr) << "event 0 of the playback not reached yet";
    EXPECT_EQ(EventProbe::Take(), "");
    // Stopped before the streamed cinematic is deleted, because the playback refers to the
    // cinematic inside it.
    streamedPlay->Stop(true);
    delete streamed;
}

// Crafted records: a next event outside the events is kept inside them; a
// record whose cinematic is gone is read to its end and skipped; a stream cut
// short ends the section.
TEST_F(CinematicSave, CraftedRecordsAreReadInStep)
{
    Event(0, nullptr, 0);
    Event(10, nullptr, 4);
    gcCinematic* gone = Other("Gone");
    // Writes a record by hand in the order the section reads it: the true bit first, then the
    // fields, the chain's parameter last. A change to the saved layout has to be made here too.
    const auto record = [](cOutStream& out, const gcCinematic* cinematic, int nextEvent) {
        out.Write(true);
        cHandleT<gcCinematic>(cinematic).Write(out);
        cHandle().Write(out);
        out.Write(0.0f, true);
        cTimeValue(5).Write(out);
        cTimeValue(0).Write(out);
        out.Write(nextEvent, 32, true);
        cHandle().Write(out);
        cHandle().Write(out);
        out.Write(1.0f, true);
    };
    std::vector<uint8_t> bytes(256);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    record(out, gone, 1);
    record(out, m_cinematic, 1000);
    record(out, m_cinematic, -5);
    // The closing false bit, without which the reader would look for another record.
    out.Write(false);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    // Removed only after the records are written, so its handle is in the stream but no longer
    // resolves when it is read.
    Remove(gone);

    Restore(bytes);
    std::vector<VOInstance*> ring = Active();
    ASSERT_EQ(ring.size(), 2u) << "the record of the gone cinematic is skipped";
    // The limit here is the number of events, not the last index: 1000 becomes 2, meaning all are
    // past, and -5 becomes 0.
    EXPECT_EQ(ring[0]->GetNextEvent(), 2);
    EXPECT_EQ(ring[1]->GetNextEvent(), 0);
    // The last field of the last record. It can only be right if every field of the skipped first
    // record was read as well.
    EXPECT_FLOAT_EQ(ring[1]->GetChainParameter(), 1.0f) << "read in step";

    // Every shorter length is tried, starting with an empty stream. Each restore first ends the
    // playbacks of the round before, so the count cannot grow past the two usable records.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        Restore(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_LE(Active().size(), 2u);
    }
}

// A streamed cinematic's playback record: rebuilt at its time when it
// played, deleted when it did not, the finished flag taken; a record cut
// short fails.
TEST_F(CinematicSave, AStreamedCinematicsPlaybackRoundTrips)
{
    cDynamicMemPool streamedPool{"streamed", 64 * 1024, 0};
    auto* streamed = new (&streamedPool) gcStreamedCinematic();
    gcCinematic& cinematic = streamed->GetCinematic();
    for (int t : {0, 10})
    {
        auto* event = cPoolNew<gcCinematicEvent>(Pool(), &cinematic);
        event->SetTime(t);
        cinematic.GetEvents().InsertAt(cinematic.GetNumEvents(), event);
    }
    const auto record = [&] {
        std::vector<uint8_t> bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        EXPECT_TRUE(streamed->Replicate(&visitor));
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    const auto apply = [&](const std::vector<uint8_t>& bytes) {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        // Returns the result instead of checking it, since the cut records below are expected to
        // fail.
        return streamed->Replicate(&visitor);
    };

    // Taken before any playback exists, so this record says that nothing was playing.
    const std::vector<uint8_t> idle = record();
    auto* playing = cPoolNew<VOInstance>(Pool(), &cinematic);
    playing->Play(cHandle(), 0.75f);
    playing->Update(12);
    const std::vector<uint8_t> running = record();

    // The running playback is deleted by this read, so the pointer to it must not be used from
    // here on.
    EXPECT_TRUE(apply(idle));
    EXPECT_EQ(streamed->GetInstance(), nullptr) << "deleted";
    EXPECT_FALSE(streamed->IsFinished());
    EXPECT_TRUE(Active().empty());

    EXPECT_TRUE(apply(running));
    VOInstance* rebuilt = streamed->GetInstance();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(static_cast<int>(rebuilt->GetElapsed()), 12);
    EXPECT_EQ(rebuilt->GetNextEvent(), 2);
    EXPECT_FLOAT_EQ(rebuilt->GetParameter(), 0.75f);
    EXPECT_EQ(Active().size(), 1u);
    // Reading the same record again fills the playback already there; the unchanged pointer shows
    // that no second one is made.
    EXPECT_TRUE(apply(running)) << "an instance in place is read into";
    EXPECT_EQ(streamed->GetInstance(), rebuilt);

    // Stops one byte short of the full record, so each prefix tried has something missing and must
    // be reported as a failure.
    for (size_t cut = 0; cut < running.size(); ++cut)
        EXPECT_FALSE(apply(std::vector<uint8_t>(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(cut))))
            << cut;

    streamed->SetFinished(true);
    delete streamed->GetInstance();
    const std::vector<uint8_t> finished = record();
    // Both flags are cleared first, so that finding them set afterwards proves that they came from
    // the record.
    streamed->SetFinished(false);
    streamed->SetRemovePending(false);
    EXPECT_TRUE(apply(finished));
    EXPECT_TRUE(streamed->IsFinished());
    EXPECT_TRUE(streamed->IsRemovePending());
    delete streamed;
}

// The seeds of the stream fuzz target (first byte: bit 0 the record, bit 7
// check bytes), from saves of a cinematic like the target's own.
TEST_F(CinematicSave, StreamFuzzSeedsMatchTheSaves)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    auto* cinematic = cPoolNew<gcCinematic>(Pool(), static_cast<cBase*>(nullptr));
    // A fixed GUID, because the records store handles to this cinematic and the seeds have to come
    // out the same on each run.
    cinematic->SetGUID(cGUID(0xC1AE, 1));
    cinematic->AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(cinematic));
    cDynamicMemPool streamedPool{"streamed", 64 * 1024, 0};
    auto* streamed = new (&streamedPool) gcStreamedCinematic();
    for (gcCinematic* c : {cinematic, &streamed->GetCinematic()})
        for (int t : {0, 10})
        {
            auto* event = cPoolNew<gcCinematicEvent>(Pool(), c);
            event->SetTime(t);
            c->GetEvents().InsertAt(c->GetNumEvents(), event);
        }
    VOInstance* a = cPoolNew<VOInstance>(Pool(), cinematic);
    // The playbacks stand at different points: this one is past both events, with a chain back to
    // its own cinematic, the next at 4 is between them, and the streamed one at 11 is past both.
    a->Play(cHandle(cinematic), 0.5f);
    a->Update(12);
    a->SetChain(cinematic, cHandle(), 1.0f);
    VOInstance* b = cPoolNew<VOInstance>(Pool(), cinematic);
    b->Play(cHandle(), 3.0f);
    b->Update(4);
    VOInstance* c = cPoolNew<VOInstance>(Pool(), &streamed->GetCinematic());
    c->Play(cHandle(), 0.0f);
    c->Update(11);

    const auto seed = [&](const char* name, uint8_t selector, auto write) {
        std::vector<uint8_t> bytes(512);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        // Set before anything is written, and from the same bit the seed carries, so that the
        // reader of the seed expects check bytes exactly when they are there.
        out.checkBytes = (selector & 0x80) != 0;
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        write(visitor);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        // Added after the stream is complete: the selector is not part of what the visitor wrote.
        bytes.insert(bytes.begin(), selector);
        CheckOrWriteSeed(corpus / "fuzz_cinematic_stream" / name, bytes);
    };
    const auto section = [](gcReplicationVisitor& v) { VOInstance::MemCardReplicate(v); };
    const auto playback = [&](gcReplicationVisitor& v) { streamed->Replicate(&v); };
    // Three playbacks are running, but the streamed one is not part of the section.
    seed("section_two_playbacks", 0, section);
    seed("section_two_playbacks_checked", 0x80, section);
    seed("streamed_playing", 1, playback);
    seed("streamed_playing_checked", 0x81, playback);
    // Only now, after the playing seeds are written, is the streamed playback stopped, so that the
    // last seed has the finished flag without a playback.
    c->Stop(true);
    streamed->SetFinished(true);
    seed("streamed_idle_finished", 1, playback);
    delete streamed;
    // The chain leads back to the same cinematic, so it is taken off first and the stop has
    // nothing to go on to.
    a->SetChain(nullptr, cHandle(), 0.0f);
    a->Stop(true);
    b->Stop(true);
    delete cinematic;
}
} // namespace gcCinematicVoiceOverTestNs
