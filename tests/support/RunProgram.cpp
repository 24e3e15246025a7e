#include "tests/support/RunProgram.h"

#include <cstdlib>
#include <filesystem>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args, size_t addressLimit,
                      size_t fileSizeLimit)
{
    ProgramRun run;
    const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (addressLimit)
        {
            const rlimit limit{addressLimit, addressLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (fileSizeLimit)
        {
            // Ignored signals stay ignored across exec.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (child < 0)
    {
        ::close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

long long SummaryField(const std::string& output, const std::string& name)
{
    const size_t line = output.find("summary:");
    if (line == std::string::npos)
        return -1;
    const size_t at = output.find(", " + name + " ", line);
    if (at == std::string::npos)
        return -1;
    return std::atoll(output.c_str() + at + name.size() + 3);
}
