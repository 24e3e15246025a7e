#pragma once
// Start-up of the geometry unit (animation and skeletal models so far).
// Runs from a static initialiser of the unit before main, and may be called
// again (it runs once). It first runs the general engine unit, then appends
// the animation pool's initializer to the engine's ring and registers, in a
// fixed order, the animation types (each group after its managed type) and
// the skeletal model types, each after its parent. The animation pool
// ("Animation") is defined with its class and built before main without
// memory; its initializer gives it memory when video starts.
class eAllGeom
{
public:
    // True once every type registered and the initializer is in the ring.
    static bool Run();
};
