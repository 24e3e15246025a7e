#pragma once
// Start-up of the game framework: runs from a static initialiser of the game
// area before main, on the main thread, after making sure the core is up,
// and may be called again (it runs once). It runs the entity unit's start-up
// (gcEntityInit) first, then registers every type of the
// framework; the framework's statics are built beside it, in a fixed order,
// and destroyed at exit in the reverse order: the lock for reading events,
// the "Game" pool (no memory until the game phase gives it some), the scaled
// world step (0) and the system-UI object (a suspended worker). True once
// the framework is ready.
class gcGameInit
{
public:
    static bool Run();
};
