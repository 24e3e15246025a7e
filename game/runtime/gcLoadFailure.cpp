/*
 * Builds the text for an object that failed to load and sends it to the error output. The cause is
 * worked out after the failure: a file that exists is taken to be unreadable, another to be
 * missing.
 */
#include "game/runtime/gcLoadFailure.h"

#include "core/cFileSystem.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "sdk/os/OSReport.h"

#include <cstdio>

namespace
{
// A longer line is cut by snprintf, which still ends it with a zero.
constexpr size_t kLineCapacity = 320;
}

void gcDescribeLoadFailure(char* out, size_t capacity, const char* what, const cType* type, const cGUID& guid,
                           const char* consequence)
{
    if (!out || capacity == 0)
        return;
    // Sixteen hex digits and the terminating zero.
    char text[17];
    guid.GetText(text);
    cStr path;
    // The full path serves the test for the file, the short one the text.
    cObject::BuildFilename(type, guid, false, false, &path);
    // The path as the disc names it, without the data directory in front.
    cStr shown;
    cObject::BuildFilename(type, guid, false, false, &shown, true);
    const char* why = cFileSystem::Exists(path.Get()) ? "cannot be read (damaged, cut short or of another version)"
                                                      : "is missing";
    const bool more = consequence && *consequence;
    std::snprintf(out, capacity, "%s %s failed to load: %s %s%s%s", what, text, shown.Get(), why, more ? "; " : "",
                  more ? consequence : "");
}

void gcReportLoadFailure(const char* what, const cType* type, const cGUID& guid, const char* consequence)
{
    char line[kLineCapacity];
    gcDescribeLoadFailure(line, sizeof line, what, type, guid, consequence);
    OSReportError("%s", line);
}

void gcReportPassedOver(const char* path, int count)
{
    OSReportError("%s loaded with %d object%s passed over: %s rejected (damaged, cut short or of another version)",
                  path ? path : "", count, count == 1 ? "" : "s", count == 1 ? "its block was" : "their blocks were");
}
