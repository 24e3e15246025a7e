/*
 * Keeps the two button callbacks in atomics and the program's last request in one record behind a
 * mutex. The calls that leave the program overwrite the record's kind and code and raise its
 * count; the save region sits beside them and outlasts later requests until a clear. A button
 * press, direct or by signal, loads the callback once and runs it on the calling thread.
 */
#include "sdk/os/OSReset.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace
{

std::atomic<OSResetCallback> s_resetCallback{nullptr};
std::atomic<OSPowerCallback> s_powerCallback{nullptr};
std::atomic<int> s_signalCount{0};

std::mutex& RequestMutex()
{
    static std::mutex mutex;
    return mutex;
}

OSHostRequest& Request()
{
    static OSHostRequest request;
    return request;
}

void Record(OSHostRequestKind kind, uint32_t resetCode)
{
    std::lock_guard<std::mutex> lock(RequestMutex());
    OSHostRequest& request = Request();
    request.kind = kind;
    request.resetCode = resetCode;
    ++request.count;
}

extern "C" void OnHostSignal(int signal)
{
    OSPowerCallback callback = s_powerCallback.load();
    // With no callback the test stops before counting. With one, the first signal reads 0 and
    // reaches the callback; the second reads 1 and takes the default action.
    if (!callback || s_signalCount.fetch_add(1) > 0)
    {
        // The default action goes back first, since raise would otherwise lead here again.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    callback();
}

} // namespace

OSResetCallback OSSetResetCallback(OSResetCallback callback)
{
    return s_resetCallback.exchange(callback);
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback)
{
    return s_powerCallback.exchange(callback);
}

void OSRestart(uint32_t resetCode)
{
    Record(kOSHostRequestRestart, resetCode);
}

void OSShutdownSystem()
{
    Record(kOSHostRequestShutdown, 0);
}

void OSReturnToMenu()
{
    Record(kOSHostRequestMenu, 0);
}

void OSReturnToDataManager()
{
    Record(kOSHostRequestDataManager, 0);
}

bool OSSetSaveRegion(void* start, void* end)
{
    std::lock_guard<std::mutex> lock(RequestMutex());
    Request().saveStart = start;
    Request().saveEnd = end;
    return true;
}

OSHostRequest OSHostGetRequest()
{
    std::lock_guard<std::mutex> lock(RequestMutex());
    return Request();
}

void OSHostClearRequest()
{
    std::lock_guard<std::mutex> lock(RequestMutex());
    Request() = OSHostRequest();
    // Lets the next signal reach the power callback again instead of ending the process.
    s_signalCount = 0;
}

bool OSHostPressReset()
{
    OSResetCallback callback = s_resetCallback.load();
    if (!callback)
        return false;
    callback();
    return true;
}

bool OSHostPressPower()
{
    OSPowerCallback callback = s_powerCallback.load();
    if (!callback)
        return false;
    callback();
    return true;
}

void OSHostInstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnHostSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
