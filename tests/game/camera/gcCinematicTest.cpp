// Cinematics, their timed events and external cinematics from their stored
// forms: the versions each reads, what each version holds, broken blocks
// refused without reading past them; the subtitle text box a cinematic
// answers; and the seeds of the cinematic fuzz target (selector 0 a
// cinematic, 1 an event, 2 an external cinematic, then the bytes).
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/camera/gcExternalCinematic.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcVoiceOver.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITextBox.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/AudioFiles.h"
#include "tools/objectfile/CinematicFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gcCinematicTestNs
{
using namespace CinematicWriter;

// Written right behind every block and read back after it. A reader that stops short of the
// block's end, or runs past it, gets other bytes here, so the check works for refused blocks as
// well as for good ones.
constexpr uint32_t kMarker = 0xC1E3A7C0;

// An event of each field set apart, at time t.
Event TimedEvent(uint32_t version, int32_t time, const std::string& label = "cue")
{
    Event e;
    e.version = version;
    e.label = label;
    e.time = time;
    e.subtitleSub = 0x00010002;
    e.relationshipSub = 0x00000003;
    e.play2D = true;
    // This and the next flag are set for every version, also those whose check expects them to be
    // false. A version 7 event must come back with both off although the test asked for both on.
    e.mapSpeaker = true;
    e.notifyEntity = true;
    return e;
}

struct Case
{
    // Used twice: as the trace of the read test and as the file name of the fuzz seed. Renaming a
    // case therefore moves its seed file too.
    const char* name;
    uint8_t selector; // 0 cinematic, 1 event, 2 external cinematic, 6 voice-over
    // Writes the block alone. The read test adds the marker behind it and the corpus test puts the
    // selector byte in front, so a case must write neither.
    std::function<void(ObjectFileWriter&)> block;
    // The result expected of Read. Where it is false the check is never called and may be null.
    bool reads;
    // Checks what a successful read holds.
    std::function<void(const cBase&)> check;
};

const gcCinematicEvent& AsEvent(const cBase& object)
{
    // The cast is unchecked, so only cases with selector 1 may use this.
    return static_cast<const gcCinematicEvent&>(object);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const char* eventNames[] = {"event_v5_trailing", "event_v6_no_voice_over", "event_v7", "event_v8", "event_v9"};
    for (uint32_t version = 5; version <= 9; ++version)
    {
        // The version is captured by value because the closures run long after the loop, and after
        // this function, has ended.
        const auto block = [version](ObjectFileWriter& w) {
            Event e = TimedEvent(version, 1200);
            // Only version 5 gets these extra bytes. The case still has to read, and the marker
            // behind the block shows that they are left behind with it.
            if (version == 5)
                e.trailing = {1, 2, 3, 4, 5, 6, 7};
            EventBlock(w, e);
        };
        const auto check = [version](const cBase& object) {
            const gcCinematicEvent& e = AsEvent(object);
            // An ASSERT inside a check leaves only the check, not the test, so the caller still
            // deletes its objects. The label is compared with an explicit length and need not end
            // in a zero.
            ASSERT_EQ(e.GetLabel().GetSize(), 3);
            EXPECT_EQ(std::string(e.GetLabel().GetData(), 3), "cue");
            EXPECT_EQ(static_cast<int>(e.GetTime()), 1200);
            EXPECT_TRUE(e.GetVOSound().IsEmpty());
            EXPECT_EQ(static_cast<uint32_t>(e.GetSubtitle().GetSubHandle()), 0x00010002u);
            EXPECT_EQ(e.GetSoundSlot(), nullptr);
            EXPECT_TRUE(e.IsPlay2D());
            // The flags come in one version apart: version 7 gives false and false, version 8 true
            // and false, version 9 true and true.
            EXPECT_EQ(e.IsMapSpeaker(), version >= 8);
            EXPECT_EQ(e.IsNotifyEntity(), version >= 9);
        };
        // Version 5 takes name 0 and version 9 name 4, so the loop bounds and the table of names
        // have to change together.
        cases.push_back({eventNames[version - 5], 1, block, true, check});
    }

    cases.push_back({"event_empty_label", 1, [](ObjectFileWriter& w) { EventBlock(w, TimedEvent(9, 0, "")); }, true,
                     [](const cBase& object) { EXPECT_EQ(AsEvent(object).GetLabel().GetSize(), 0); }});
    cases.push_back({"event_label_past_block", 1,
                     [](ObjectFileWriter& w) {
                         Event e = TimedEvent(9, 0);
                         // The count promises far more characters than the block holds. The read
                         // must fail, and the marker must still be found right behind the block.
                         e.labelCount = 0x10000000;
                         EventBlock(w, e);
                     },
                     false, nullptr});
    cases.push_back({"event_negative_label", 1,
                     [](ObjectFileWriter& w) {
                         Event e = TimedEvent(9, 7, "");
                         // A negative count is read as an empty label and does not fail the event.
                         // The label itself is empty, so there are no characters left over that
                         // could be taken for the fields after it.
                         e.labelCount = -5;
                         EventBlock(w, e);
                     },
                     true, [](const cBase& object) { EXPECT_EQ(AsEvent(object).GetLabel().GetSize(), 0); }});
    // Written by hand to end early: a count of 2, two letters and one more number, then the block
    // closes before the rest of a version 9 event.
    cases.push_back({"event_truncated", 1, [](ObjectFileWriter& w) { w.BeginBlock(9).S32(2).U8('a').U8('b').S32(60).EndBlock(); },
                     false, nullptr});
    // Versions 4 and 10 lie just outside the accepted range of 5 to 9 and are otherwise ordinary
    // events, so the version alone gets them refused.
    cases.push_back({"event_v4", 1, [](ObjectFileWriter& w) { EventBlock(w, TimedEvent(4, 0)); }, false, nullptr});
    cases.push_back({"event_v10", 1, [](ObjectFileWriter& w) { EventBlock(w, TimedEvent(10, 0)); }, false, nullptr});
    cases.push_back({"event_unknown_sound_slot", 1,
                     [](ObjectFileWriter& w) {
                         Event e = TimedEvent(9, 30);
                         // An object of a type id that nothing here registers. It costs the event
                         // only its sound slot, which stays null; the event itself still reads.
                         e.soundSlot = [](ObjectFileWriter& o) { o.TypeId(0x0BAD0C1E).BeginBlock(1).U32(9).EndBlock(); };
                         EventBlock(w, e);
                     },
                     true, [](const cBase& object) { EXPECT_EQ(AsEvent(object).GetSoundSlot(), nullptr); }});

    const auto cinematic = [](uint32_t version) {
        Cinematic c;
        c.version = version;
        // The two events are of different versions on purpose: each carries its own, independent
        // of the cinematic's.
        c.events = {TimedEvent(9, 0, "a"), TimedEvent(7, 600, "b")};
        c.skippable = true;
        c.cancellable = true;
        c.linkedWidget = 0x44;
        return c;
    };
    const auto checkCinematic = [](const cBase& object) {
        const auto& c = static_cast<const gcCinematic&>(object);
        EXPECT_STREQ(c.GetName(), "Cinematic");
        ASSERT_EQ(c.GetNumEvents(), 2);
        // Both pointers are tested before they are used below, because an event that fails to read
        // leaves a null entry in the array.
        ASSERT_TRUE(c.GetEvents()[0] && c.GetEvents()[1]);
        EXPECT_EQ(static_cast<int>(c.GetEvents()[1]->GetTime()), 600);
        // The check also runs on the copy, where the owner must be the copy itself. Events still
        // pointing at the source would fail here.
        EXPECT_EQ(c.GetEvents()[1]->GetOwner(), &c);
        EXPECT_TRUE(c.IsSkippable());
        EXPECT_TRUE(c.IsCancellable());
        EXPECT_EQ(static_cast<uint32_t>(c.GetLinkedTextBox().GetSubHandle()), 0x44u);
    };
    cases.push_back({"cinematic_v6", 0, [=](ObjectFileWriter& w) { CinematicBlock(w, cinematic(6)); }, true,
                     checkCinematic});
    cases.push_back({"cinematic_v5_extra_byte", 0, [=](ObjectFileWriter& w) { CinematicBlock(w, cinematic(5)); },
                     true, checkCinematic});
    cases.push_back({"cinematic_v7", 0, [=](ObjectFileWriter& w) { CinematicBlock(w, cinematic(7)); }, false,
                     nullptr});
    cases.push_back({"cinematic_broken_event_not_kept", 0,
                     [=](ObjectFileWriter& w) {
                         Cinematic c = cinematic(6);
                         // The refused version 4 event goes between two good ones. Entry 1 stays
                         // null while entry 2 still reads, so a failed event neither shifts the
                         // others nor fails the cinematic.
                         c.events.insert(c.events.begin() + 1, TimedEvent(4, 300));
                         CinematicBlock(w, c);
                     },
                     true, [](const cBase& object) {
                         const auto& c = static_cast<const gcCinematic&>(object);
                         ASSERT_EQ(c.GetNumEvents(), 3);
                         EXPECT_NE(c.GetEvents()[0], nullptr);
                         EXPECT_EQ(c.GetEvents()[1], nullptr) << "its own read failed";
                         EXPECT_NE(c.GetEvents()[2], nullptr);
                     }});
    cases.push_back({"cinematic_event_count_past_block", 0,
                     [=](ObjectFileWriter& w) {
                         Cinematic c = cinematic(6);
                         // Replaces the whole event array by a bare count with no event behind it,
                         // so the count has to be refused against the size of the block.
                         c.eventArray = [](ObjectFileWriter& o) { o.U32(0x7FFFFFFF); };
                         CinematicBlock(w, c);
                     },
                     false, nullptr});
    cases.push_back({"external_v1", 2, [=](ObjectFileWriter& w) { ExternalCinematicBlock(w, cinematic(6)); }, true,
                     [=](const cBase& object) {
                         const auto& e = static_cast<const gcExternalCinematic&>(object);
                         EXPECT_STREQ(e.GetName(), "External");
                         checkCinematic(e.GetCinematic());
                         // Holds for the copy as well: its inner cinematic must belong to the
                         // copied external one.
                         EXPECT_EQ(e.GetCinematic().GetOwner(), &e);
                     }});
    cases.push_back({"external_v2", 2, [=](ObjectFileWriter& w) { ExternalCinematicBlock(w, cinematic(6), 2); },
                     false, nullptr});

    // Voice-overs: the sound-data block, then the subtitle; version 3 holds
    // a second pair that is passed over.
    const auto voiceOver = [](uint32_t version, int32_t length, bool cut) {
        return [=](ObjectFileWriter& w) {
            AudioFiles::SoundData d;
            d.mapVersion = version;
            d.length = length;
            d.channels = 0;
            d.after = [=](ObjectFileWriter& o) {
                NoHandle(o);
                o.U32(0x00020005);
                // Version 4 ends after the first pair. Version 3 needs the second pair to be there
                // even though its values are not kept, so leaving it out by cut makes the read
                // fail.
                if (version == 3 && !cut)
                {
                    NoHandle(o);
                    o.U32(7);
                }
            };
            AudioFiles::SoundDataBlock(w, d);
        };
    };
    const auto checkVoiceOver = [](int32_t length) {
        return [=](const cBase& object) {
            const auto& vo = static_cast<const gcVoiceOver&>(object);
            EXPECT_TRUE(vo.IsVoiceOver());
            // The lengths 900 and 450 differ by case, and the subtitle must be the first pair's
            // 0x00020005; a 7 here would mean that the second pair had overwritten it.
            EXPECT_EQ(static_cast<int>(vo.m_length), length);
            EXPECT_EQ(static_cast<uint32_t>(vo.GetSubtitle().GetSubHandle()), 0x00020005u);
        };
    };
    cases.push_back({"voice_over_v4", 6, voiceOver(4, 900, false), true, checkVoiceOver(900)});
    cases.push_back({"voice_over_v3_second_pair", 6, voiceOver(3, 450, false), true, checkVoiceOver(450)});
    cases.push_back({"voice_over_v3_cut", 6, voiceOver(3, 450, true), false, nullptr});
    // Versions 2 and 5 enclose the accepted 3 and 4.
    cases.push_back({"voice_over_v2", 6, voiceOver(2, 450, false), false, nullptr});
    cases.push_back({"voice_over_v5", 6, voiceOver(5, 450, false), false, nullptr});
    return cases;
}

class CinematicRead : public ObjectFileFixture
{
protected:
    cBase* Make(uint8_t selector)
    {
        switch (selector)
        {
        case 0:
            return gcCinematic::New(&m_pool, nullptr);
        case 1:
            return gcCinematicEvent::New(&m_pool, nullptr);
        case 6:
            return gcVoiceOver::New(&m_pool, nullptr);
        // Selector 2 lands here, but so does any number without a case of its own. A new selector
        // needs its case above, or its blocks would be read as external cinematics.
        default:
            return gcExternalCinematic::New(&m_pool, nullptr);
        }
    }

    cDynamicMemPool m_pool{"cinematics", 256 * 1024, 0};
};

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

// Each case reads or is refused, and the file is left right after the
// block; what was read copies whole and is walked.
TEST_F(CinematicRead, EachVersionReadsWhatItHoldsAndBrokenBlocksAreRefusedInPlace)
{
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        c.block(w);
        w.U32(kMarker);
        auto file = Open(w);
        cBase* object = Make(c.selector);
        ASSERT_NE(object, nullptr);
        // Only an EXPECT, so the position of the file is still checked after a wrong result. A
        // refused object is deleted below in whatever state the read left it.
        EXPECT_EQ(object->Read(*file, &m_pool), c.reads);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        if (c.reads && c.check)
        {
            c.check(*object);
            // Made with the same selector, since the copy must have the type of its source. The
            // same check then runs on it, so a field that AssignCopy forgets shows up without a
            // test of its own.
            cBase* copy = Make(c.selector);
            copy->AssignCopy(object);
            c.check(*copy);
            int visits = 0;
            copy->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
            delete copy;
        }
        delete object;
    }
}

TEST_F(CinematicRead, TheExternalCinematicNamesItsCinematicOnReset)
{
    gcExternalCinematic external;
    // The name is set before Reset, which is what hands it on to the inner cinematic.
    external.SetName("Intro");
    external.Reset(&m_pool, true);
    EXPECT_STREQ(external.GetCinematic().GetName(), "Intro");
}

// The text box: the cinematic's own pair only when its template resolves
// and names a widget of it; otherwise the game's default, the streamed one
// for a streamed cinematic's cinematic.
TEST_F(CinematicRead, TheSubtitleTextBoxIsTheCinematicsOwnOnlyWhenItNamesAWidget)
{
    gcGame* game = new (&m_pool) gcGame();
    gcUITemplate* dialog = new (&m_pool) gcUITemplate();
    dialog->SetGUID(cGUID(0xD1A1, 0x06));
    ASSERT_TRUE(cManager::Add(dialog));
    auto* textBox = new (&m_pool) gcUITextBox(dialog);
    textBox->SetSubHandle(0x00050002);
    dialog->AddWidget(textBox);
    // Both defaults name the same dialog, so Get() gives the dialog in every row and only the
    // number, 0x111 or 0x222, tells which default was taken.
    gcGame::gcTextBox cinematicDefault{cHandleT<gcUITemplate>(dialog), 0x111};
    gcGame::gcTextBox streamedDefault{cHandleT<gcUITemplate>(dialog), 0x222};
    game->SetVOTextBoxes(cinematicDefault, streamedDefault);

    // The last two rows each change one half of the real widget's 0x00050002: 0x00060002 keeps the
    // lower half, 0x00050040 the upper. Both halves have to match before the cinematic's own pair
    // is used.
    struct
    {
        const char* name;
        uint32_t widget;
        bool own;
    } cases[] = {
        {"widget 0", 0, false},
        {"root", 0x7FFFFFFF, true},
        {"a widget of the table", 0x00050002, true},
        {"index of it, another sub-handle", 0x00060002, false},
        {"index past the table", 0x00050040, false},
    };
    cDynamicMemPool streamedPool{"streamed", 64 * 1024, 0};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool streamed : {false, true})
        {
            // The owner passed to the cinematic decides the fallback. For widget 0x00060002 the
            // answer is 0x111 without an owner and 0x222 with a streamed one.
            gcStreamedCinematic* owner = streamed ? new (&streamedPool) gcStreamedCinematic() : nullptr;
            gcCinematic own(owner);
            own.SetOwnVOTextBox(gcCinematic::gcTextBox(dialog, c.widget));
            const gcCinematic::gcTextBox box = own.GetVOTextBox();
            EXPECT_EQ(box.Get(), dialog);
            const uint32_t fallback = streamed ? 0x222 : 0x111;
            EXPECT_EQ(static_cast<uint32_t>(box.GetSubHandle()), c.own ? c.widget : fallback) << streamed;
            delete owner;
        }
    }
    // The game goes first while the dialog still exists, so the null answer below comes from the
    // missing game and not from a handle that no longer resolves.
    delete game;
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    gcCinematic alone;
    EXPECT_EQ(alone.GetVOTextBox().Get(), nullptr) << "no game, no default";
    delete dialog;
}

TEST(CinematicFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Case& c : Cases())
    {
        ObjectFileWriter w;
        // The seed holds the block without the marker. Refused blocks become seeds too, so the
        // fuzz target starts from both kinds.
        c.block(w);
        CheckOrWriteSeed(corpus / "fuzz_cinematics" / c.name, SelectorSeed(c.selector, w.Finish()));
    }
}
} // namespace gcCinematicTestNs
