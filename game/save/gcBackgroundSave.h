#pragma once
// The background save service: the thread that writes and lists profile and
// save files while the game runs. So far what the game loop and the scripts
// ask of it: its busy flag, set while an operation (list, save, load,
// delete, format) runs; the listings it refreshes are written while the
// flag is still set, so readers on other threads look at the flag first.
#include <atomic>

class gcBackgroundSave
{
public:
    // The service, made on the first call.
    static gcBackgroundSave* Get();

    // Once a frame: delivers the result of a finished operation.
    void Update() {}
    // Waits until no operation is running.
    void WaitForAsyncOp() {}
    // Stops the service's use by a game.
    void OnExit() {}

    bool IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    // Set when an operation starts, cleared once its results are in place.
    void SetBusy(bool busy) { m_bBusy.store(busy, std::memory_order_release); }

private:
    std::atomic<bool> m_bBusy{false};
};
