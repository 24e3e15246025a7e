/*
 * Starts a program as a child process with its output on a pipe, gathers that output and turns the
 * way it ended into one exit code. The limits are set in the child between fork and exec, so they
 * bind the program and leave the test process as it was. The parent reads the pipe to its end
 * before it waits for the child. SummaryField picks a number out of text gathered this way.
 */
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <csignal>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the mapping filter knows the x86-64 and AArch64 system calls only"
#endif

// In the child before exec: from here on mmap(0, size, ...) fails with
// ENOMEM (the filter holds across exec). False when the kernel refuses the
// filter.
bool RefuseMappingsOf(size_t size)
{
    // seccomp_data's arguments are 64-bit; both machines store them little
    // end first.
    constexpr uint32_t kNr = offsetof(seccomp_data, nr);
    // System call numbers differ between architectures, so the filter checks this before it trusts
    // the number.
    constexpr uint32_t kArch = offsetof(seccomp_data, arch);
    constexpr uint32_t kAddr = offsetof(seccomp_data, args[0]);
    constexpr uint32_t kLength = offsetof(seccomp_data, args[1]);
    const uint64_t length = size;
    // Each jump skips one instruction on a match and none otherwise, so the first mismatch falls
    // into the ALLOW below it and only a call that passes every test reaches the ENOMEM at the
    // end. The filter loads 32 bits at a time, so length and address are compared in halves: a
    // length of 0x100001000 is matched as 0x1000 and then 1.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArch),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNr),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mmap, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kLength),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(length), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kLength + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(length >> 32), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kAddr),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kAddr + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOMEM & SECCOMP_RET_DATA)),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The kernel takes a filter from an unprivileged process only once no_new_privs is set, so the
    // prctl has to come first.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}
} // namespace

ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args, size_t addressLimit,
                      size_t fileSizeLimit, size_t refusedMapping)
{
    ProgramRun run;
    // Taken from the running executable's own location, so the working directory does not matter.
    const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
    // Built before the fork so that the child need not allocate: another thread may hold the
    // allocator's lock at that moment. The pointers lead into path and args, which must stay
    // unchanged until exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Closed on exec: a program another thread starts meanwhile does not
    // hold this run's pipe open (dup2 gives the child's own copies the flag
    // clear).
    int pipeEnds[2];
    // A failure here or in fork returns the run as constructed, with exit code -1 and no output.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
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
        // Exit code 126 tells a refused filter from 127, a program that could not be executed.
        if (refusedMapping && !RefuseMappingsOf(refusedMapping))
            ::_exit(126);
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
    // End of file comes only when no write end is left open, which is why the parent closes its
    // own copy first. Reading has to come before waitpid: a child that fills the pipe blocks until
    // someone reads, and would never exit.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // A normal end gives the program's own code; one killed by signal 9 gives 137.
    if (::waitpid(child, &status, 0) == child)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

long long SummaryField(const std::string& output, const std::string& name)
{
    const size_t line = output.find("summary:");
    if (line == std::string::npos)
        return -1;
    // The leading comma and the trailing space keep a name from matching inside a longer one. In
    // "summary: frames 5, regions loaded 2" the name "regions loaded" gives 2, while "frames",
    // which follows the colon, gives -1.
    const size_t at = output.find(", " + name + " ", line);
    if (at == std::string::npos)
        return -1;
    // The 3 covers the comma and the two spaces around the name, so parsing starts at the number's
    // first character.
    return std::atoll(output.c_str() + at + name.size() + 3);
}
