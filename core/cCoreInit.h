#pragma once
// Start-up of the core: runs from a static initialiser of the core before
// main, on the main thread, and may be called again (it runs once). It
// registers the core's types, creates the "Global" pool and records the main
// thread. True once the core is ready.
class cCoreInit
{
public:
    static bool Run();
};
