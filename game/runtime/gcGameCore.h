#pragma once
// The program's outermost layer: the start-up driver that brings the console
// services up in a fixed order, hands control to the game phase and takes
// the services down again, and the handlers it installs for the reset and
// power buttons, the HOME-button menu and disc errors. A class of static
// members; everything runs on the main thread.
//
// Each start-up and shut-down step reports itself in one line (OSReport).
#include "core/cTimeValue.h"

class gcGameCore
{
public:
    // Rows: languages (cLanguage numbers); columns: file statuses
    // (cFileSystem::cFileStatus).
    static constexpr int kDriveErrorLanguages = 14;
    static constexpr int kDriveErrorStatuses = 6;
    // The product title the disc-error texts name.
    static constexpr const char* kProductTitle = "Pellmoor";

    // The whole life of the program: start-up, the game phase, shut-down.
    // argv[0] is the program; the other arguments, each followed by a
    // space, are the game's command line (at most 255 characters; the rest
    // is cut). False when a step of start-up fails: what had started then
    // stays as it is.
    static bool Run(int argc, char** argv);
    // Called once a frame by the map and by the game loop; nothing to do on
    // this console.
    static void Update(cTimeValue, bool) {}

    // The reset notifier: kind 0 restart, 1 power off, 2 system menu, 3 data
    // manager (any other kind only quiets the console). Stops the sounds,
    // the rumble (once video is up) and the remotes, blacks the screen, then
    // hands the request to the operating system.
    static void ResetNotify(int kind);
    // The HOME-button menu's callback: runs the game's "OnConsoleUI" with 1
    // (the menu opens) or 0 (it has closed) as its first argument.
    static void OnHomeButtonMenu(int open);
    // The plain disc-error screen: Begin loads the console's font, each
    // Display draws one frame with the message for the drive's status in
    // the console's language, End releases the font. While the error is not
    // fatal, Display also serves pending reset and menu requests.
    static void BeginFileError();
    static void DisplayFileError();
    static void EndFileError();

    // The disc-error texts, each with a "%s" for the product title, in
    // Latin-1. Rows 0 to 2 (English, Spanish, French) hold texts; the
    // others hold none, and those languages are shown the English text.
    static const char* const s_sDriveErrors[kDriveErrorLanguages][kDriveErrorStatuses];
};
