#pragma once
// Registers the physics controllers' types at start-up, from a static
// initialiser of this unit before main (it may be called again; it runs
// once). It first runs the start-up of the units before it (the general
// engine unit, then the physics world's initializer), then registers, in a
// fixed order and each after its parent: the fluid volume, the controller
// base and the keyframed controller, the config bases, the template bases,
// then the simulated, biped, vehicle, air-vehicle and ground-vehicle kinds.
class eControllerInit
{
public:
    // True once every type is registered.
    static bool Run();
};
