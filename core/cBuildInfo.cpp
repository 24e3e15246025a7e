/*
 * Fixes the build number and time text at compile time, and keeps three independent flags,
 * initially false, for setters and getters to share.
 */
#include "core/cBuildInfo.h"

namespace
{
const char* const s_sTimeStamp = __DATE__ " " __TIME__;
constexpr char s_sBuildTime[] = __TIME__;  // HH:MM:SS

constexpr int BuildIdFrom(const char* t)
{
    // Skips the colons at t[2] and t[5]. 12:34:56 gives 123456, and setting bit 0 makes it 123457,
    // so the id is never zero.
    return ((t[0] - '0') * 100000 + (t[1] - '0') * 10000 + (t[3] - '0') * 1000 + (t[4] - '0') * 100 +
            (t[6] - '0') * 10 + (t[7] - '0')) | 1;
}

constexpr int s_nBuildId = BuildIdFrom(s_sBuildTime);

bool s_bAppRestart = false;
bool s_bAppRestarted = false;
bool s_bAppQuickStarted = false;
}  // namespace

int cGetBuildId()
{
    return s_nBuildId;
}

const char* cGetBuildDateTime()
{
    return s_sTimeStamp;
}

const char* cGetBuildInfo()
{
    // The marker makes the field easy to find in the program image.
    static const char sBuildInfo[] = "QRTBuildInfo:"
                                     "                                        ";
    // 13 marker characters, 40 blanks and the terminating null make 54, so the returned pointer
    // lands on the first blank.
    static_assert(sizeof sBuildInfo == 54);
    return sBuildInfo + 13;
}

void cRestartApp(bool restart) { s_bAppRestart = restart; }
bool cIsAppRestarting() { return s_bAppRestart; }
void cRestartedApp(bool restarted) { s_bAppRestarted = restarted; }
bool cIsAppRestarted() { return s_bAppRestarted; }
void cSetAppQuickStarted(bool quickStarted) { s_bAppQuickStarted = quickStarted; }
bool cIsAppQuickStarted() { return s_bAppQuickStarted; }
