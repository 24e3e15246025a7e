#pragma once
// The console's debug text output. Each call is one line on the host's
// standard output (a trailing line feed in the text is not doubled), and the
// stand-in keeps the lines for the host to read back.
#include <string>
#include <vector>

// printf-style; a null format prints an empty line.
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line that says something failed: as OSReport, but on the host's standard
// error (and kept with the other lines).
void OSReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- Host side ---

// The lines reported since the last clear, oldest first (the newest 4096),
// without their line feeds.
std::vector<std::string> OSHostGetReports();
void OSHostClearReports();

// Hears every line once it is out, without its line feed, on the thread
// that reported it; null removes it. The hook must not report lines itself.
using OSHostReportHook = void (*)(const char* line);
void OSHostSetReportHook(OSHostReportHook hook);
