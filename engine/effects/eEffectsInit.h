#pragma once
// Start-up of the effects unit. Runs from a static initialiser of the unit
// before main, and may be called again (it runs once). It first runs the
// materials unit (and with it every unit before that), so the effects
// pool's initializer joins the engine's ring after all of theirs, whatever
// the link order; then it registers the effect types, each after its parent.
// The effects pool ("ParticleManager") is defined with its class and built
// before main without memory; its initializer reserves the memory and builds
// the pool when video starts, and releases both when video stops.
class eEffectsInit
{
public:
    // True once every type registered and the initializer is in the ring.
    static bool Run();
};
