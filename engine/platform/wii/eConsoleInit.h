#pragma once
// Start-up of the console platform unit: runs from a static initialiser of
// the unit before main, and may be called again (it runs once). It
// registers the unit's engine initializers, the dynamic display list's, the
// vertex chunks' and then the skinned vertex cache's, so that video
// start-up, shut-down and every flip reach them. True once done.
class eConsoleInit
{
public:
    static bool Run();
};
