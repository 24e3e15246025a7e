#pragma once
// The line that names an object which failed to load: what it was, its
// GUID, the file it comes from and whether that file is missing or could not
// be read, then what happens now. For example
//   region 0000000300000002 failed to load: Regions/0000000300000002.rgn is
//   missing; the map starts without it
#include "core/cGUID.h"

#include <cstddef>

class cType;

// The line into out (capacity bytes, always terminated); consequence
// completes it after "; " (nothing when null or empty).
void gcDescribeLoadFailure(char* out, size_t capacity, const char* what, const cType* type, const cGUID& guid,
                           const char* consequence);
// The line, reported at once on the error output.
void gcReportLoadFailure(const char* what, const cType* type, const cGUID& guid, const char* consequence);
// The line that names an object file which loaded with stored objects passed
// over (their blocks rejected), with how many, reported at once on the error
// output. The load itself goes on. Installed as the file system's
// passed-over notifier.
void gcReportPassedOver(const char* path, int count);
