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
} // namespace

void OSReport(const char* format, ...)
{
    char line[kLineCapacity] = {};
    if (format)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
    }
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();

    Reports& reports = Kept();
    std::lock_guard<std::mutex> lock(reports.mutex);
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
    if (reports.lines.size() == kMaxLines)
        reports.lines.pop_front();
    reports.lines.push_back(std::move(text));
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
