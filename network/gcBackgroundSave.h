#pragma once
// The background save service: the thread that writes and lists profile and
// save files while the game runs. So far what the game loop asks of it;
// nothing is ever pending until the persistence lands.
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
};
