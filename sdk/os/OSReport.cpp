#include "sdk/os/OSReport.h"

#include <cstdarg>
#include <cstdio>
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

Reports& Kept()
{
    static Reports reports;
    return reports;
}

void Report(FILE* stream, const char* format, va_list args)
{
    char line[kLineCapacity] = {};
    if (format)
        std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();

    Reports& reports = Kept();
    std::lock_guard<std::mutex> lock(reports.mutex);
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
    if (reports.lines.size() == kMaxLines)
        reports.lines.pop_front();
    reports.lines.push_back(std::move(text));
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
