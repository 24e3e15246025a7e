/*
 * Starts the disc drive, tests whether paths exist and turns the drive's state into a status for
 * the game. GetFileStatus stores what it finds in s_lastStatus, so GetLastFileStatus can repeat it
 * without polling again. Requests that would change the disc have no effect: Delete answers false,
 * and Compress stops when Create fails.
 */
#include "core/cFileSystem.h"

#include "core/cCommandLine.h"
#include "core/cFile.h"
#include "core/cFileHandle.h"
#include "core/cUpdateOS.h"
#include "sdk/dvd/DVD.h"

#include <cstring>

cFileSystem::ErrorNotify cFileSystem::s_errorNotify = nullptr;
cFileSystem::PassedOverNotify cFileSystem::s_passedOverNotify = nullptr;
cFileSystem::ErrorHook cFileSystem::s_errorDisplay = nullptr;
cFileSystem::ErrorHook cFileSystem::s_errorBegin = nullptr;
cFileSystem::ErrorHook cFileSystem::s_errorEnd = nullptr;
cFileSystem::cFileStatus cFileSystem::s_lastStatus = cFileSystem::kFileStatusOk;

bool cFileSystem::Initialize(const char* commandLine)
{
    cSetCommandLine(commandLine);
    cFile::SetDataDirectory("");
    DVDInit();
    // Turns off the library's own fatal error message; GetFileStatus reports that state instead.
    DVDSetAutoFatalMessaging(false);
    return true;
}

void cFileSystem::Uninitialize() {}

bool cFileSystem::Exists(const char* path)
{
    if (!path)
        return false;
    char discPath[256];
    const size_t length = std::strlen(path);
    // The terminator needs room too: 255 characters fit, 256 are refused.
    if (length >= sizeof discPath)
        return false;
    for (size_t i = 0; i <= length; ++i)
        discPath[i] = path[i] == '\\' ? '/' : path[i];
    return DVDConvertPathToEntrynum(discPath) != -1;
}

bool cFileSystem::Delete(const char*)
{
    return false;
}

cFileSystem::cFileStatus cFileSystem::GetFileStatus()
{
    switch (DVDGetDriveStatus())
    {
    // Busy says nothing new about the disc, so an earlier kFileStatusNoDisc, for example, stands
    // until a poll sees another state.
    case DVD_STATE_BUSY:
        break;
    case DVD_STATE_RETRY:
        s_lastStatus = kFileStatusUnreadable;
        break;
    case DVD_STATE_NO_DISK:
        s_lastStatus = kFileStatusNoDisc;
        break;
    case DVD_STATE_COVER_OPEN:
        s_lastStatus = kFileStatusCoverOpen;
        break;
    case DVD_STATE_WRONG_DISK:
        s_lastStatus = kFileStatusWrongDisc;
        break;
    case DVD_STATE_FATAL_ERROR:
        s_lastStatus = kFileStatusFatal;
        cDisableReset();
        break;
    // Any state not listed above clears an earlier error.
    default:
        s_lastStatus = kFileStatusOk;
        break;
    }
    return s_lastStatus;
}

void cFileSystem::Compress(const char* source, const char* target, bool, bool deleteSource)
{
    cFileHandle in;
    cFileHandle out;
    if (!in.Open(source, 0))
        return;
    // The disc is read-only: creating the target always fails, so the writer
    // stops here. Containers are made by the tool that builds the disc.
    if (!out.Create(target, 0))
        return;
    if (deleteSource)
        Delete(source);
}
