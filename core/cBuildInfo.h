#pragma once
// The build identity and the application's restart and quick-start flags.

// Derived from the build time HH:MM:SS as the decimal number HHMMSS with
// bit 0 set; stamps profiles, save data and network sessions.
int cGetBuildId();
// The compiler's build date and time ("Mmm dd yyyy hh:mm:ss").
const char* cGetBuildDateTime();
// The 40-character build-information field (blank) that follows the marker
// "QRTBuildInfo:" in the program image.
const char* cGetBuildInfo();

// A soft restart of the game has been requested.
void cRestartApp(bool restart);
bool cIsAppRestarting();
// The current run of the game is the result of a soft restart.
void cRestartedApp(bool restarted);
bool cIsAppRestarted();
void cSetAppQuickStarted(bool quickStarted);
bool cIsAppQuickStarted();
