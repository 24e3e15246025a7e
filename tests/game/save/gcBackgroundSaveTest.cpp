// The background save thread: completions run only from Update, requests
// made while it is busy are dropped, failures leave the operation word 0,
// padded operations take at least the save layer's minimum time on the OS
// time base, and the file names of requests are bounded.
#include "engine/platform/wii/eMemCardPlatform.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSThread.h"
#include "tests/game/save/ProfileFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

class BackgroundSaveTest : public ProfileFileFixture
{
protected:
    static bool Reported(const std::string& line)
    {
        const std::vector<std::string> lines = OSHostGetReports();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A delete request for the file name (of a missing file by default).
    bool RequestDelete(gcBackgroundSave::gcOperation operation, const char* name = "nothing")
    {
        cStrCopy(save->GetFileNameBuffer(), name, gcBackgroundSave::kFileNameSize);
        save->GetParams() = eMemCard::eSaveParams();
        save->GetParams().name = save->GetFileName();
        return save->StartOperation(operation);
    }
    // Holds the thread busy: a save-game delete padded to the minimum save
    // time, which does not pass while the OS time stands still.
    void HoldBusy()
    {
        ASSERT_TRUE(RequestDelete(gcBackgroundSave::kSaveGameDelete));
        ASSERT_TRUE(save->IsBusy());
    }
};

// Update: 1-10 stay (an operation running or not started), 11-20 are
// cleared and run their handler, anything above 20 is cleared without one.
TEST_F(BackgroundSaveTest, UpdateRunsCompletionsOnlyForTheirCodes)
{
    profile->SetVariable(Value(scores, 0), 40.0f);
    save->SetProfileIndex(0);
    for (int32_t word : {1, 2, 5, 10})
    {
        save->SetOperation(word);
        save->Update();
        EXPECT_EQ(save->GetOperation(), word);
        EXPECT_EQ(profile->GetStoredChecksum(), 0u) << word;
    }
    save->SetOperation(21);
    save->Update();
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_EQ(profile->GetStoredChecksum(), 0u);

    // Completion 11 is the profile save's: the profile at the index takes
    // its checksum.
    save->SetOperation(11);
    EXPECT_EQ(profile->GetStoredChecksum(), 0u) << "nothing before Update";
    save->Update();
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_EQ(profile->GetStoredChecksum(), profile->CalcCRC());
    EXPECT_FALSE(profile->IsDirty());

    // An index that names no profile: the completion finds none.
    for (int32_t index : {-1, 2, 1000})
    {
        save->SetProfileIndex(index);
        save->SetOperation(11);
        save->Update();
        EXPECT_EQ(save->GetOperation(), 0);
    }
}

// A completion runs on the first Update after the operation, not when the
// thread ends; a failed delete (no such file) leaves 0 and no handler, a
// successful one its completion code.
TEST_F(BackgroundSaveTest, DeletesCompleteOnlyOnSuccess)
{
    for (auto operation : {gcBackgroundSave::kProfileDelete, gcBackgroundSave::kSaveGameDelete})
    {
        ASSERT_TRUE(RequestDelete(operation));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(save->GetOperation(), 0) << operation;
        EXPECT_EQ(eMemCard::s_status, 6);

        Flash().Write(SavePath("gone"), {1, 2, 3});
        ASSERT_TRUE(RequestDelete(operation, "gone"));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(save->GetOperation(), operation + gcBackgroundSave::kCompleted);
        EXPECT_FALSE(FileExists("gone"));
        save->Update();
        EXPECT_EQ(save->GetOperation(), 0);
    }
}

// The profile routines of the worker find their profile through the index;
// an index that names none fails the operation without touching anything.
TEST_F(BackgroundSaveTest, ProfileOperationsWithoutAProfileFail)
{
    for (auto operation : {gcBackgroundSave::kProfileLoad, gcBackgroundSave::kSaveGameSave,
                           gcBackgroundSave::kSaveGameList})
    {
        for (int32_t index : {-1, 2})
        {
            save->SetProfileIndex(index);
            ASSERT_TRUE(save->StartOperation(operation));
            ASSERT_TRUE(Finish());
            EXPECT_EQ(save->GetOperation(), 0) << operation << " at " << index;
        }
    }
    // The settings' operations need no profile: a listing always completes.
    for (auto operation : {gcBackgroundSave::kProfileList, gcBackgroundSave::kDeleteList, gcBackgroundSave::kFormat})
    {
        ASSERT_TRUE(save->StartOperation(operation));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(save->GetOperation(), operation + gcBackgroundSave::kCompleted);
        save->Update();
    }
    EXPECT_FALSE(save->StartOperation(static_cast<gcBackgroundSave::gcOperation>(11)));
    EXPECT_FALSE(save->StartOperation(gcBackgroundSave::kIdle));
    EXPECT_FALSE(save->IsBusy());
}

// A profile save that takes no time still completes only once the minimum
// save time has passed on the OS time base, on success and on failure.
TEST_F(BackgroundSaveTest, APaddedOperationTakesTheMinimumTime)
{
    ASSERT_TRUE(profile->Save(0, 4, false, nullptr, nullptr));
    ASSERT_TRUE(WaitForFile("00400000")) << "the file is written while the time stands still";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(save->IsBusy());
    EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kProfileSave);
    OSAdvanceTime(OSMillisecondsToTicks(900));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(save->IsBusy()) << "0.9 s is not enough";
    save->Update();
    EXPECT_EQ(profile->GetStoredChecksum(), 0u);

    OSAdvanceTime(OSMillisecondsToTicks(100));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (save->IsBusy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(save->IsBusy()) << "1.0 s has passed";
    EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kProfileSave + gcBackgroundSave::kCompleted);

    // A save that fails (the file exists, overwrite off) waits as long
    // (the next request waits for the completion of the first).
    save->Update();
    ASSERT_TRUE(profile->Save(0, 4, false, nullptr, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(save->IsBusy());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_EQ(eMemCard::s_status, 10);
}

// As in a manual run of the game: the OS time moves only with the main
// thread's frames, and starting a worker waits until it has suspended
// itself (lockstep). A padded operation then does its work within the
// request and looks at the time once a frame, from Update: it ends at the
// frame the minimum time has passed, the same frame every time. A program
// that leaves meanwhile (OnExit, no more frames) ends the padding.
TEST_F(BackgroundSaveTest, InLockstepAPaddedOperationWaitsForFramesNotOnThem)
{
    struct Lockstep
    {
        Lockstep() { OSHostSetLockstep(true); }
        ~Lockstep() { OSHostSetLockstep(false); }
    } lockstep;
    // Frames of a tenth of a second until the thread is idle; how many.
    const auto framesUntilIdle = [this] {
        int frames = 0;
        while (save->IsBusy() && frames < 100)
        {
            OSAdvanceTime(OSMillisecondsToTicks(100));
            save->Update();
            ++frames;
        }
        return frames;
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        profile->SetVariable(Value(scores, 0), 40.0f + static_cast<float>(round));
        ASSERT_TRUE(profile->Save(0, 4, true, nullptr, nullptr));
        EXPECT_TRUE(FileExists("00400000")) << "the work is done within the request";
        EXPECT_TRUE(profile->IsDirty()) << "not completed yet";
        EXPECT_EQ(framesUntilIdle(), 10) << "one second of frames";
        EXPECT_EQ(save->GetOperation(), 0) << "the Update that saw it end completed it";
        EXPECT_FALSE(profile->IsDirty()) << "completed";
    }

    ASSERT_TRUE(profile->Save(0, 4, true, nullptr, nullptr));
    EXPECT_TRUE(save->IsBusy());
    save->OnExit();
    EXPECT_FALSE(save->IsBusy()) << "no frame came and the padding ended";
    EXPECT_EQ(save->GetOperation(), 0) << "the completion ran";

    // The next operation waits for its frames again.
    ASSERT_TRUE(profile->Save(0, 4, true, nullptr, nullptr));
    EXPECT_EQ(framesUntilIdle(), 10);
}

// While an operation runs (here a save-game delete), requests are dropped:
// a profile save writes nothing and never completes, a load reads nothing.
TEST_F(BackgroundSaveTest, RequestsWhileBusyAreDropped)
{
    HoldBusy();
    profile->SetVariable(Value(scores, 1), 9.0f);
    EXPECT_FALSE(profile->Save(0, 5, true, nullptr, nullptr));
    EXPECT_FALSE(profile->Load(0, 5));
    EXPECT_FALSE(save->StartOperation(gcBackgroundSave::kFormat));
    EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kSaveGameDelete);
    ASSERT_TRUE(Finish());
    save->Update();
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_FALSE(FileExists("00500000"));
    EXPECT_TRUE(profile->IsDirty());

    // Held busy by hand, the same.
    save->SetBusy(true);
    EXPECT_FALSE(profile->Save(0, 5, true, nullptr, nullptr));
    save->SetBusy(false);
    EXPECT_FALSE(save->IsBusy());
}

// WaitForAsyncOp and OnExit return at once when nothing runs, without
// running Update; OnExit waits out a running operation (the OS time is
// moved by another thread meanwhile).
TEST_F(BackgroundSaveTest, WaitingForAnIdleThreadDoesNothing)
{
    save->SetProfileIndex(0);
    save->SetOperation(11);
    save->WaitForAsyncOp();
    save->OnExit();
    EXPECT_EQ(save->GetOperation(), 11) << "no Update while idle";
    save->SetOperation(0);

    HoldBusy();
    std::thread mover([this] { Finish(); });
    save->OnExit();
    mover.join();
    EXPECT_FALSE(save->IsBusy());
}

// A completion waits for Update with what the operation left in the work
// buffer: a request made meanwhile is dropped (it would overwrite the work
// buffer and the operation word, and the completion would be lost), and
// goes through once Update has run the completion.
TEST_F(BackgroundSaveTest, ARequestWaitsUntilThePendingCompletionHasRun)
{
    profile->SetVariable(Value(scores, 1), 5.0f);
    SaveAndComplete(profile, 4);
    profile->SetVariable(Value(scores, 1), 9.0f);
    ASSERT_TRUE(profile->Load(0, 4));
    ASSERT_TRUE(Finish());
    ASSERT_EQ(save->GetOperation(), gcBackgroundSave::kProfileLoad + gcBackgroundSave::kCompleted);
    EXPECT_TRUE(save->IsInUse());
    EXPECT_FALSE(profile->Save(0, 5, true, nullptr, nullptr));
    EXPECT_FALSE(save->StartOperation(gcBackgroundSave::kFormat));
    EXPECT_FALSE(Settings().ProfileList(0));
    EXPECT_EQ(save->GetOperation(), gcBackgroundSave::kProfileLoad + gcBackgroundSave::kCompleted);
    save->Update();
    EXPECT_EQ(profile->GetVariable(Value(scores, 1)), 5.0f) << "the load completed with the file's data";
    EXPECT_FALSE(FileExists("00500000"));
    EXPECT_FALSE(save->IsInUse());
    SaveAndComplete(profile, 5);
    EXPECT_TRUE(FileExists("00500000"));
}

// A profile file a load finds but cannot use is kept: the load fails (no
// completion) and says why on standard error, and a save over it fails with
// status 10 and leaves its bytes alone until a load can use it or it is
// deleted. A file that is missing is not kept.
TEST_F(BackgroundSaveTest, AFileALoadCannotUseIsKeptUntilDeleted)
{
    struct Case
    {
        const char* reason;
        int status;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const size_t header = eMemCardPlatform::kHeaderSize;
    const Case cases[] = {
        {"checksum mismatch", 7, [&](std::vector<uint8_t>& f) { f[header + 30] ^= 0x40; }},
        {"checksum mismatch", 7, [](std::vector<uint8_t>& f) { f[0] ^= 0x01; }},
        {"made by another build", 7, [](std::vector<uint8_t>& f) { f[7] ^= 0x01; }},
        {"size mismatch: its header gives 4352 bytes of data, 4096 are read", 7,
         [](std::vector<uint8_t>& f) { f[10] ^= 0x01; }},
        {"reading it stopped after 10 of its 32 header bytes", 9, [](std::vector<uint8_t>& f) { f.resize(10); }},
        {"reading it stopped after 100 of its 4096 data bytes", 9,
         [&](std::vector<uint8_t>& f) { f.resize(header + 100); }},
    };
    int number = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        char name[16];
        std::snprintf(name, sizeof name, "0%02i00000", number);
        SaveAndComplete(profile, number);
        std::vector<uint8_t> file = SaveFile(name);
        c.damage(file);
        Flash().Write(SavePath(name), file);
        const std::string host = std::string(NANDHostGetRoot()) + SavePath(name);
        OSHostClearReports();

        ASSERT_TRUE(profile->Load(0, number));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(save->GetOperation(), 0) << "no completion";
        EXPECT_EQ(eMemCard::s_status, c.status);
        EXPECT_TRUE(save->IsKept(name));
        EXPECT_TRUE(Reported("profile: profile " + std::to_string(number) + " in " + host + " cannot be used: " +
                             c.reason + "; it is kept"));

        ASSERT_TRUE(profile->Save(0, number, true, nullptr, nullptr));
        ASSERT_TRUE(Finish());
        EXPECT_EQ(save->GetOperation(), 0);
        EXPECT_EQ(eMemCard::s_status, 10);
        EXPECT_EQ(SaveFile(name), file) << "the file is as it was";
        EXPECT_TRUE(Reported("profile: save failed, status 10 (the file exists): profile " + std::to_string(number) +
                             " not written to " + host + ": a load of this run could not use it, and it is kept; "
                             "the file is as it was"));
        ++number;
    }

    // Its delete lets it go: the next save writes it.
    ASSERT_TRUE(Settings().ProfileDelete(0, 10, false));
    Complete();
    EXPECT_FALSE(save->IsKept("01000000"));
    SaveAndComplete(profile, 10);
    EXPECT_TRUE(profile->GetStoredChecksum() != 0u && !profile->IsDirty()) << "saved";
    EXPECT_TRUE(save->IsKept("01100000")) << "the others stay kept";

    // A load that can use a kept file lets it go as well.
    const std::vector<uint8_t> damaged = SaveFile("01100000");
    Flash().Write(SavePath("01100000"), SaveFile("01000000"));
    LoadAndComplete(profile, 11);
    EXPECT_FALSE(save->IsKept("01100000"));

    // A missing file is not kept.
    ASSERT_TRUE(profile->Load(0, 20));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(eMemCard::s_status, 6);
    EXPECT_FALSE(save->IsKept("02000000"));
    SaveAndComplete(profile, 20);
    EXPECT_TRUE(FileExists("02000000"));
}

// Profile numbers whose file names the flash cannot store (above 99: the
// name and its extension would take 13 characters of 12) are refused when
// asked for, with a report, not when the flash refuses the file.
TEST_F(BackgroundSaveTest, ProfileNumbersTheFlashCannotStoreAreRefusedAtTheRequest)
{
    for (int number : {100, 123, 99999})
    {
        SCOPED_TRACE(number);
        OSHostClearReports();
        EXPECT_FALSE(profile->Save(0, number, true, nullptr, nullptr));
        EXPECT_FALSE(profile->Load(0, number));
        EXPECT_FALSE(Settings().ProfileDelete(0, number, false));
        EXPECT_FALSE(save->IsInUse());
        EXPECT_TRUE(Reported("profile: profile " + std::to_string(number) +
                             " cannot be saved: the flash stores profile numbers 0 to 99"));
    }
    SaveAndComplete(profile, 99);
    EXPECT_TRUE(FileExists("09900000"));
}

// File names: "<kind><number, two digits at least><slot, five digits>" in
// 16 characters at most; a negative number or one that does not fit makes
// no name.
TEST_F(BackgroundSaveTest, FileNamesAreBounded)
{
    struct Case
    {
        int kind, number, slot;
        const char* name; // null: no name
    };
    const Case cases[] = {
        {0, 7, 0, "00700000"},
        {0, 123, 0, "012300000"},
        {1, 3, 2, "10300002"},
        {1, 12, 99999, "11299999"},
        {0, 999999999, 0, "099999999900000"},
        {0, INT_MAX, 0, nullptr},
        {1, 9999999, 123456789, nullptr},
        {0, -1, 0, nullptr},
        {1, 3, -2, nullptr},
        {-1, 3, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.number) + " " + std::to_string(c.slot));
        EXPECT_EQ(save->SetFileName(c.kind, c.number, c.slot), c.name != nullptr);
        EXPECT_STREQ(save->GetFileName(), c.name ? c.name : "");
    }

    // A profile number that makes no name starts nothing.
    for (int number : {-1, INT_MAX})
    {
        EXPECT_FALSE(profile->Save(0, number, true, nullptr, nullptr));
        EXPECT_FALSE(profile->Load(0, number));
        EXPECT_FALSE(save->IsBusy());
        EXPECT_EQ(save->GetOperation(), 0);
    }
}

} // namespace
