/*
 * Brings the program up in numbered steps, runs the game phase and shuts the started systems down
 * again in reverse order. A step that fails is reported and ends the start-up at once with false,
 * so the shut-down sequence belongs to the path that got through every step. Alongside this sit
 * callbacks handed to other systems: one quiets sound, rumble and video before a reset or
 * power-off, one turns the HOME-button menu into a game event, and three draw the disc-error
 * screen. Two file-level flags, raised as start-up advances, tell those callbacks which services
 * they may use.
 */
#include "game/runtime/gcGameCore.h"

#include "core/cCommandLine.h"
#include "core/cFileSystem.h"
#include "core/cHostMargin.h"
#include "core/cLanguage.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eROMFont.h"
#include "engine/platform/wii/eSafetyScreen.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcLoadFailure.h"
#include "network/nwNetworkManager.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSReport.h"
#include "sdk/sc/SC.h"
#include "sdk/vi/VI.h"
#include "sdk/wpad/WPAD.h"

// clang-format off
const char* const gcGameCore::s_sDriveErrors[kDriveErrorLanguages][kDriveErrorStatuses] = {
    {
        "The Game Disc could not be read.\nRefer to the Wii Operations Manual\nfor details.",
        "Please insert the\n%s disc.",
        "The Disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover.",
        "Please insert the\n%s disc.",
        "An error has occurred.\n\nPress the Eject Button, remove the\nGame Disc, and turn off the power\nto the "
        "console.\nPlease read the Wii Operations Manual\nfor further instructions.",
        "",
    },
    {
        "No se puede leer el disco.\nConsulta el manual de\noperaciones de la consola Wii\npara obtener m\xE1s "
        "informaci\xF3n.",
        "Por favor, inserta el disco\n%s.",
        "La tapa est\xE1 abierta.\nSi quieres seguir jugando,\ndebes cerrar la tapa.",
        "Por favor, inserta el disco\n%s.",
        "Ocurri\xF3 un Error.\n\nOprime el Bot\xF3n EJECT,\nsaca el disco y apaga la consola.\nConsulta el manual de "
        "operaciones\nde la consola Wii para obtener\nm\xE1s informaci\xF3n.",
        "",
    },
    {
        "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9rer au\nMode d'emploi de la Wii\npour plus de "
        "d\xE9tails.",
        "Veuillez ins\xE9rer le disque\n%s.",
        "Le couvercle est ouvert.\nPour continuer \xE0 jouer,\nveuillez fermer le couvercle.",
        "Veuillez ins\xE9rer le disque\n%s.",
        "Une erreur est survenue.\n\nAppuyez sur le bouton EJECT,\nretirez le disque et \xE9teignez la "
        "console.\nVeuillez vous r\xE9" "f\xE9rer au\nMode d'emploi de la Wii\npour plus de d\xE9tails.",
        "",
    },
};
// clang-format on

namespace
{
// The language the disc-error screen uses until the language service is up,
// chosen from the console's setting at start-up.
bool s_bLanguageInitialized = false;
int s_nLanguage = cLanguage::kEnglish;
// Rumble is stopped by the reset notifier only once video (and with it the
// controllers) has started.
bool s_bInputInitialized = false;

constexpr int kCoreControllers = 4;
constexpr unsigned kBlack = 0xFF000000;

// The disc-error language of the console's language setting before the
// language service is up: the five European languages have their number,
// every other setting gets English.
int DriveErrorLanguage(uint8_t setting)
{
    // The result is only a language number. Whether the disc-error table has a text for it is
    // settled later, in DriveErrorFormat.
    switch (setting)
    {
    case SC_LANGUAGE_ENGLISH:
        return cLanguage::kEnglish;
    case SC_LANGUAGE_SPANISH:
        return cLanguage::kSpanish;
    case SC_LANGUAGE_FRENCH:
        return cLanguage::kFrench;
    case SC_LANGUAGE_GERMAN:
        return cLanguage::kGerman;
    case SC_LANGUAGE_DUTCH:
        return cLanguage::kDutch;
    case SC_LANGUAGE_ITALIAN:
        return cLanguage::kItalian;
    default:
        return cLanguage::kEnglish;
    }
}

// The text of a language and status; a language without texts gets the
// English one. Null for a status outside the table.
const char* DriveErrorFormat(int language, int status)
{
    // The status is checked first because both lookups below index with it, including the English
    // fallback.
    if (status < 0 || status >= gcGameCore::kDriveErrorStatuses)
        return nullptr;
    const char* format = nullptr;
    if (language >= 0 && language < gcGameCore::kDriveErrorLanguages)
        format = gcGameCore::s_sDriveErrors[language][status];
    // For example, language 4 with status 2 has no row in the table, so it yields the English
    // "Disc Cover is open" text.
    return format ? format : gcGameCore::s_sDriveErrors[cLanguage::kEnglish][status];
}

void Started(int step, const char* what)
{
    OSReport("start-up %d: %s", step, what);
}

// Always answers false, so that Run can report a failed step and leave in a single return
// statement.
bool Failed(int step, const char* what)
{
    OSReport("start-up %d: %s failed", step, what);
    return false;
}

void Stopped(int step, const char* what)
{
    OSReport("shut-down %d: %s", step, what);
}

// The health-and-safety screen holds for many seconds without a sound: the
// report says how it ends.
void SafetyScreenShowing(uint32_t buttonsFromFrame, uint32_t endFrame)
{
    // The screen counts in frames, so the limits are multiplied by the frame time to print
    // seconds: at 1/60 s per frame, 600 frames would read as 10 s.
    const double frame = eConfigBase::s_fMaxFrameTime;
    OSReport("start-up 11: health and safety screen shows: a button on remote 1 ends it after %.0f s, or it ends "
             "by itself after %.0f s",
             buttonsFromFrame * frame, endFrame * frame);
}

// The game's command line, on Run's stack. The file system keeps a pointer
// to it, which is taken back when Run returns.
struct CommandLine
{
    CommandLine() = default;
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;
    ~CommandLine()
    {
        // The pointer is taken back only if it is still this text, so a command line set by
        // someone else stays. As a destructor this also covers Run's early returns, after which
        // the pointer would otherwise dangle.
        if (cGetCommandLine() == text.Get())
            cSetCommandLine(nullptr);
    }
    cStr text;
};
} // namespace

// Returns false when a start-up step fails and true once the game phase has run and everything is
// shut down. True does not mean the game loaded: a load failure in the game phase is kept by
// gcGame::GetLoadFailure.
bool gcGameCore::Run(int argc, char** argv)
{
    s_bLanguageInitialized = false;
    s_bInputInitialized = false;

    cSetResetPowerCallbacks();
    cSetResetNotify(&gcGameCore::ResetNotify);
    Started(1, "reset and power callbacks");

    // Declared ahead of the start-up steps so that the text outlives the file system's use of it.
    // The loop skips the program name and puts a space after each argument, so "a" and "b" become
    // "a b " with a trailing space.
    CommandLine commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine.text.Append("%s ", argv[i] ? argv[i] : "");
    OSReport("start-up 2: command line \"%s\"", commandLine.text.Get());

    // Read before the file system starts, because a disc error can already need a language then.
    s_nLanguage = DriveErrorLanguage(SCGetLanguage());
    OSReport("start-up 3: disc-error language %s", cLanguage::GetLanguageName(s_nLanguage));

    // The hooks go in before the file system is initialised, so errors met during its own start-up
    // reach them too.
    cFileSystem::s_errorDisplay = &gcGameCore::DisplayFileError;
    cFileSystem::s_errorBegin = &gcGameCore::BeginFileError;
    cFileSystem::s_errorEnd = &gcGameCore::EndFileError;
    cFileSystem::SetFileErrorNotify(&gcGame::FileSystemError);
    cFileSystem::SetPassedOverNotify(&gcReportPassedOver);
    Started(4, "file-error hooks");

    if (!eVideoPlatform::Preinitialize())
        return Failed(5, "video pre-initialisation");
    Started(5, "video pre-initialisation");

    if (!cFileSystem::Initialize(commandLine.text))
        return Failed(6, "file system");
    Started(6, "file system");

    if (!gcConfiguration::Initialize())
    {
        cStr path;
        cObject::BuildFilename(gcConfiguration::Type(), cGUID(gcConfiguration::kGUIDHigh, gcConfiguration::kGUIDLow),
                               false, false, &path, true);
        OSReportError("start-up 7: configuration failed: %s is missing or cannot be read, or memory ran out",
                      path.Get());
        return false;
    }
    Started(7, "configuration");
    OSReport("start-up: pool sizes from data get a host margin of %ux", kHostPoolMargin);

    if (!cLanguage::Initialize())
        return Failed(8, "language");
    // From here on DisplayFileError asks the language service instead of using the language chosen
    // from the console setting.
    s_bLanguageInitialized = true;
    Started(8, "language");

    if (!eVideoPlatform::Initialize())
    {
        // The engine's start-up starts the flash too: a flash that cannot
        // start is named as such, with the folder that stands for it.
        if (eMemCard::StartFailed())
        {
            OSReportError("start-up 9: flash failed: %s; the flash folder is '%s'", eMemCard::GetFailure(),
                          NANDHostGetRoot());
            return false;
        }
        return Failed(9, "video");
    }
    s_bInputInitialized = true;
    Started(9, "video");

    if (!eHomeButton::Initialize())
        return Failed(10, "HOME-button menu");
    Started(10, "HOME-button menu");

    // The callback is set only around this one showing.
    eSafetyScreen::s_showingCallback = &SafetyScreenShowing;
    eSafetyScreen::Show();
    eSafetyScreen::s_showingCallback = nullptr;
    Started(11, "health and safety screen");

    if (!eAudioPlatform::Initialize())
        return Failed(12, "audio");
    Started(12, "audio");

    if (!nwNetworkManager::Initialize())
        return Failed(13, "network");
    Started(13, "network");

    eHomeButton::s_uiCallback = &gcGameCore::OnHomeButtonMenu;
    Started(14, "HOME-button callback");

    // Blocks for the whole game phase; the shut-down below starts when it returns.
    gcGame::Run();
    Started(15, "game phase ended");

    // Reverse order of start-up, so a system goes down before those started ahead of it. The
    // safety screen, step 11, leaves nothing to undo.
    nwNetworkManager::Uninitialize();
    Stopped(13, "network");
    eAudioPlatform::Uninitialize();
    Stopped(12, "audio");
    eHomeButton::Uninitialize();
    Stopped(10, "HOME-button menu");
    eVideoPlatform::Uninitialize();
    Stopped(9, "video");
    cLanguage::Uninitialize();
    Stopped(8, "language");
    gcConfiguration::Uninitialize();
    Stopped(7, "configuration");
    cFileSystem::Uninitialize();
    Stopped(6, "file system");
    return true;
}

// The order matters: rumble is stopped while the controller library still runs, and the picture is
// black before control is given away. An unknown kind gets the quieting but no reset.
void gcGameCore::ResetNotify(int kind)
{
    eAudio::StopAllSounds(false);
    if (s_bInputInitialized)
        for (int i = 0; i < kCoreControllers; ++i)
            eInputJoystick::StopRumble(i);
    WPADShutdown();
    VISetBlack(true);
    // The black setting takes effect only at a retrace after the flush, hence the waits before the
    // switch.
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    switch (kind)
    {
    case kResetKindRestart:
        cHandleReset();
        break;
    case kResetKindShutdown:
        cHandleShutdown();
        break;
    case kResetKindSysMenu:
        cHandleSysMenu();
        break;
    case kResetKindDataMenu:
        cHandleDataMenu();
        break;
    default:
        break;
    }
}

// Can be called with no game present, in which case the change is dropped. Otherwise the open
// value reaches the event's actions as a float in the stack data.
void gcGameCore::OnHomeButtonMenu(int open)
{
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    game->GetEvent(gcGame::kOnConsoleUI).Apply(gcEventParams(), gcEventStackData(static_cast<float>(open)));
}

// Paired with EndFileError: the ROM font that DisplayFileError prints with exists between the two
// calls.
void gcGameCore::BeginFileError()
{
    eROMFont::Initialize();
}

// Draws a single frame per call and reads the status afresh each time, so closing the cover or
// changing the disc alters the text on the next call.
void gcGameCore::DisplayFileError()
{
    eSafetyScreen::s_bLoad = true;
    const cFileSystem::cFileStatus status = cFileSystem::GetFileStatus();
    const int language = s_bLanguageInitialized ? static_cast<int>(cLanguage::GetSystemLanguage()) : s_nLanguage;
    cStr text;
    // Only the "insert the disc" texts hold a %s for the title; the others ignore the extra
    // argument. A status outside the table leaves the text empty and the screen plain black.
    if (const char* format = DriveErrorFormat(language, status))
        text.Set(format, kProductTitle);

    eDrawContext dc;
    if (dc.BeginFrame())
    {
        eVideoPlatform::ResetState(dc);
        dc.Clear(0, kBlack, 1.0f, 0, nullptr);
        // The finished text is passed as an argument, not as the format, so a percent sign in it
        // prints as it is.
        eROMFont::Print(dc, "%s", text.Get());
        dc.EndFrame();
        eVideo::Flip();
    }

    // Runs even when no frame could be begun, so a reset request is still noticed while the error
    // lasts. After a fatal error it is left out.
    if (status != cFileSystem::kFileStatusFatal)
        cCheckResetState();
}

void gcGameCore::EndFileError()
{
    eROMFont::Uninitialize();
}
