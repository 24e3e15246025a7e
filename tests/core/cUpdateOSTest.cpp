/*
 * Drives the system-request code through its public calls and checks what the update loop does
 * about a reset, a power-off, a menu request or a disc error. A test raises a request, which sets
 * a global flag, and then calls cUpdateOS, which reports file errors first and then passes the
 * first pending request to the installed notifier. The return value says whether the loops go on.
 * Flags, notifiers, drive status and the recorded host request are process-wide, so the fixture
 * puts them back around each test and the table-driven tests do so between rows.
 */
#include "core/cUpdateOS.h"

#include "core/cBuildInfo.h"
#include "core/cFileSystem.h"
#include "core/cPlatformMalloc.h"
#include "sdk/dvd/DVD.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSReset.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

std::vector<int> s_notified;
std::vector<int> s_errors;

// Records without handling, so the request stays pending and a later cUpdateOS reports it again.
// The tests use that to count calls.
void RecordNotify(int kind)
{
    s_notified.push_back(kind);
}

void RecordError(cFileSystem::cFileStatus status)
{
    s_errors.push_back(status);
}

class SystemRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        Clear();
        OSSetResetCallback(nullptr);
        OSSetPowerCallback(nullptr);
    }
    // Both notifiers go before the drive is polled, so a status change during the clean-up is not
    // recorded, and the two lists are emptied last.
    static void Clear()
    {
        for (std::atomic<bool>* flag : {&s_bQuit, &s_bResetDisabled, &s_bResetPressed, &s_bPowerPressed,
                                         &s_bSysMenu, &s_bDataMenu, &s_bRequestHandled})
            *flag = false;
        cSetResetNotify(nullptr);
        cFileSystem::SetFileErrorNotify(nullptr);
        // A busy drive keeps an earlier error reported, so the drive is put in the finished state
        // before the status is asked for. The answer itself is dropped.
        DVDHostSetDriveStatus(DVD_STATE_END);
        cFileSystem::GetFileStatus();
        OSHostClearRequest();
        // The soft restart is not among the flags above, yet it ends the loops too, so it has to
        // be taken back separately.
        cRestartApp(false);
        s_notified.clear();
        s_errors.clear();
    }
};

// Each set of pending flags hands the notifier the first kind in the order
// restart, power off, system menu, data manager.
TEST_F(SystemRequestTest, FirstPendingRequestWinsInTheFixedOrder)
{
    struct Case
    {
        std::vector<void (*)()> raise;
        int kind;
    };
    // In the first three rows the expected loser is raised first, so call order cannot explain the
    // result: data manager then power off must still give kResetKindShutdown.
    const Case cases[] = {
        {{cPowerCallback, cResetCallback}, kResetKindRestart},
        {{cForceDataMenu, cForceShutdown}, kResetKindShutdown},
        {{cForceDataMenu, cForceSysMenu}, kResetKindSysMenu},
        {{cForceDataMenu}, kResetKindDataMenu},
        {{cForceRestart, cForceDataMenu, cForceSysMenu, cForceShutdown}, kResetKindRestart},
    };
    for (const Case& c : cases)
    {
        Clear();
        cSetResetNotify(RecordNotify);
        for (auto raise : c.raise)
            raise();
        EXPECT_TRUE(cUpdateOS()); // a request alone does not end the loops
        // Stops the test here on an empty list, since the next line reads element 0.
        ASSERT_EQ(s_notified.size(), 1u);
        EXPECT_EQ(s_notified[0], c.kind);
    }
    Clear();
    cSetResetNotify(RecordNotify);
    EXPECT_FALSE(cCheckResetState());
    EXPECT_TRUE(s_notified.empty());
}

TEST_F(SystemRequestTest, NothingIsHonouredWhileResetIsDisabled)
{
    cSetResetNotify(RecordNotify);
    cSetResetPowerCallbacks();
    cDisableReset();
    // Both presses must have been accepted, or the empty list below would prove nothing.
    ASSERT_TRUE(OSHostPressReset());
    ASSERT_TRUE(OSHostPressPower());
    cForceSysMenu();
    cForceDataMenu();
    EXPECT_FALSE(cCheckResetState());
    EXPECT_TRUE(cUpdateOS());
    EXPECT_TRUE(s_notified.empty());
    // Disabling reset holds back the action, not the record of it: the button still reads as
    // pressed.
    EXPECT_TRUE(cCheckPowerButton());
}

TEST_F(SystemRequestTest, PendingRequestWaitsForANotifier)
{
    cForceShutdown();
    EXPECT_TRUE(cCheckResetState());
    // Asked twice because asking must not use the request up.
    EXPECT_TRUE(cCheckResetState());
    EXPECT_EQ(cSetResetNotify(RecordNotify), nullptr);
    cUpdateOS();
    EXPECT_EQ(s_notified, std::vector<int>{kResetKindShutdown});
    // Holding the notifier off (as a save does) and restoring it.
    EXPECT_EQ(cSetResetNotify(nullptr), RecordNotify);
    cUpdateOS();
    EXPECT_EQ(s_notified.size(), 1u);
    // The request is still pending after the first report, so putting the notifier back brings a
    // second one.
    cSetResetNotify(RecordNotify);
    cUpdateOS();
    EXPECT_EQ(s_notified.size(), 2u);
}

TEST_F(SystemRequestTest, QuitEndsEveryUpdate)
{
    EXPECT_TRUE(cUpdateOS());
    cQuitApp();
    EXPECT_FALSE(cUpdateOS());
    EXPECT_FALSE(cUpdateOS());
    // Cleared by hand so that the soft restart alone has to end the loops.
    s_bQuit = false;
    cRestartApp(true); // a soft restart ends the loops the same way
    EXPECT_FALSE(cUpdateOS());
    cRestartApp(false);
    EXPECT_TRUE(cUpdateOS());
}

TEST_F(SystemRequestTest, UpdateReportsDiscErrorsEveryFrame)
{
    cFileSystem::SetFileErrorNotify(RecordError);
    cUpdateOS();
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    cUpdateOS();
    DVDHostSetDriveStatus(DVD_STATE_BUSY); // busy: the error stays reported
    cUpdateOS();
    DVDHostSetDriveStatus(DVD_STATE_END);
    cUpdateOS();
    // Four updates give two entries: none for the first finished state, one for no disc, one for
    // busy, none once the drive has finished again.
    EXPECT_EQ(s_errors, (std::vector<int>{cFileSystem::kFileStatusNoDisc, cFileSystem::kFileStatusNoDisc}));

    // A fatal error disables reset in the same update, before requests are looked at.
    cSetResetNotify(RecordNotify);
    cForceRestart();
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    cUpdateOS();
    EXPECT_TRUE(s_bResetDisabled);
    EXPECT_TRUE(s_notified.empty());
    EXPECT_EQ(s_errors.back(), cFileSystem::kFileStatusFatal);
}

TEST_F(SystemRequestTest, LeavingCallsAreRecordedAndEndTheLoops)
{
    struct Case
    {
        void (*handle)();
        OSHostRequestKind kind;
    };
    const Case cases[] = {{cHandleReset, kOSHostRequestRestart},
                          {cHandleShutdown, kOSHostRequestShutdown},
                          {cHandleSysMenu, kOSHostRequestMenu},
                          {cHandleDataMenu, kOSHostRequestDataManager}};
    for (const Case& c : cases)
    {
        Clear();
        c.handle();
        const OSHostRequest request = OSHostGetRequest();
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.count, 1u);
        EXPECT_FALSE(cUpdateOS());
    }
    // A restart hands the save region captured at start-up back unchanged.
    Clear();
    cHandleMemInit::Ensure();
    uint8_t* region = static_cast<uint8_t*>(OSGetSaveRegion());
    std::vector<uint8_t> kept(s_resetSaveRegion, s_resetSaveRegion + OS_SAVE_REGION_SIZE);
    // Overwrites the live region, so it can match the kept copy only if cHandleReset writes the
    // captured bytes back.
    std::memset(region, 0xEE, OS_SAVE_REGION_SIZE);
    cHandleReset();
    const OSHostRequest request = OSHostGetRequest();
    EXPECT_EQ(request.resetCode, 1u);
    EXPECT_EQ(request.saveStart, region);
    EXPECT_EQ(request.saveEnd, region + OS_SAVE_REGION_SIZE);
    EXPECT_EQ(std::vector<uint8_t>(region, region + OS_SAVE_REGION_SIZE), kept);
}

// A notifier that handles the request (as the game's does) is called once:
// here the handling call returns, and later updates must not start the
// shut-down over again.
TEST_F(SystemRequestTest, AHandledRequestIsHandedOverOnce)
{
    struct Case
    {
        void (*raise)();
        OSHostRequestKind kind;
    };
    const Case cases[] = {{cForceRestart, kOSHostRequestRestart},
                          {cForceShutdown, kOSHostRequestShutdown},
                          {cForceSysMenu, kOSHostRequestMenu},
                          {cForceDataMenu, kOSHostRequestDataManager}};
    // Static because a lambda converts to a plain function pointer only when it captures nothing.
    static int s_calls;
    for (const Case& c : cases)
    {
        Clear();
        s_calls = 0;
        cSetResetNotify([](int kind) {
            ++s_calls;
            const cResetKind handled[] = {kResetKindRestart, kResetKindShutdown, kResetKindSysMenu, kResetKindDataMenu};
            void (*const handle[])() = {cHandleReset, cHandleShutdown, cHandleSysMenu, cHandleDataMenu};
            for (int i = 0; i < 4; ++i)
                if (handled[i] == kind)
                    handle[i]();
        });
        c.raise();
        for (int frame = 0; frame < 3; ++frame)
        {
            EXPECT_FALSE(cUpdateOS()) << "the handled request ends the loops";
            // The request still counts as pending after it was handled, but that must not call the
            // notifier again.
            EXPECT_TRUE(cCheckResetState());
        }
        EXPECT_EQ(s_calls, 1);
        EXPECT_EQ(OSHostGetRequest().kind, c.kind);
        EXPECT_EQ(OSHostGetRequest().count, 1u);
    }
}

TEST_F(SystemRequestTest, HostSignalsPressThePowerButton)
{
    cSetResetPowerCallbacks();
    OSHostInstallSignalHandlers();
    cSetResetNotify(RecordNotify);
    // Raising a signal in the calling thread returns after its handler has run, so the flag can be
    // checked at once.
    std::raise(SIGTERM);
    EXPECT_TRUE(cCheckPowerButton());
    cUpdateOS();
    EXPECT_EQ(s_notified, std::vector<int>{kResetKindShutdown});
    // Signal handlers belong to the whole process and Clear leaves them alone, so they are put
    // back here for later tests.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(cPlatform, NamesAndNumbers)
{
    EXPECT_EQ(cGetCurrentPlatform(), 3);
    EXPECT_STREQ(cGetPlatformName(3), "wii");
    EXPECT_STREQ(cGetPlatformName(0), "pc");
    EXPECT_STREQ(cGetPlatformName(5), "psp");
    // Names exist for 0 to 5; a number just outside either end gives null.
    EXPECT_EQ(cGetPlatformName(6), nullptr);
    EXPECT_EQ(cGetPlatformName(-1), nullptr);
}

} // namespace
