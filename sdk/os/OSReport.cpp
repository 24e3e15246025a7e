/*
 * Formats each report into a fixed stack buffer, then prints it and appends it to a bounded list
 * under one mutex, so the output and the kept lines agree on their order. Both reporting calls
 * share one routine and differ only in the stream. The hook lives in an atomic outside that mutex
 * and runs last.
 */
#include "sdk/os/OSReport.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace
{
constexpr size_t kMaxLines = 4096;
// Longer lines are cut.
constexpr size_t kLineCapacity = 1024;

struct Reports
{
    std::mutex mutex;
    std::deque<std::string> lines;
};

std::atomic<OSHostReportHook> g_reportHook{nullptr};

Reports& Kept()
{
    static Reports reports;
    return reports;
}

void Report(FILE* stream, const char* format, va_list args)
{
    // Zeroed so that a null format leaves an empty string; longer text is cut to 1023 characters
    // and the terminator.
    char line[kLineCapacity] = {};
    if (format)
        std::vsnprintf(line, sizeof line, format, args);
    // Drops a single line feed: of two at the end, one stays.
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = '\0';

    {
        Reports& reports = Kept();
        std::lock_guard<std::mutex> lock(reports.mutex);
        std::fprintf(stream, "%s\n", line);
        std::fflush(stream);
        if (reports.lines.size() == kMaxLines)
            reports.lines.pop_front();
        reports.lines.emplace_back(line);
    }
    // The mutex is released by now, so a hook may call OSHostGetReports without deadlocking.
    if (const OSHostReportHook hook = g_reportHook.load())
        hook(line);
}
} // namespace

void OSReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(stdout, format, args);
    va_end(args);
}

void OSReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(stderr, format, args);
    va_end(args);
}

void OSHostSetReportHook(OSHostReportHook hook)
{
    g_reportHook.store(hook);
}

std::vector<std::string> OSHostGetReports()
{
    Reports& reports = Kept();
    std::lock_guard<std::mutex> lock(reports.mutex);
    return std::vector<std::string>(reports.lines.begin(), reports.lines.end());
}

void OSHostClearReports()
{
    Reports& reports = Kept();
    std::lock_guard<std::mutex> lock(reports.mutex);
    reports.lines.clear();
}
