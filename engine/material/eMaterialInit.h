#pragma once
// Start-up of the materials unit: runs from a static initialiser of the unit
// before main, and may be called again (it runs once). It registers the
// unit's engine initializers: the environment-map cache's, the light
// environment's, then the render-target cache's, which comes last. The
// surface and target pools need no run-time construction: they are
// constant-initialised. True once done.
class eMaterialInit
{
public:
    static bool Run();
};
