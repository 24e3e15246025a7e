#pragma once
// Start-up of the materials unit (materials and their templates, types,
// layers, sets, properties and render states, texture-coordinate
// generators, the texture kinds, environments and environment maps with their
// cache, the light environment and probe trees, the renderer configuration,
// render passes, surfaces and targets). Runs from a static initialiser of the
// unit before main, and may be called again (it runs once). It first runs the
// units before it (the general engine unit, which runs the core and console
// units, then the collision unit's physics initializer and the geometry
// unit's animation-pool initializer), so its three engine
// initializers follow all of theirs whatever the link order (only the
// effects unit, which runs this one first, adds its own after them): the
// environment-map cache's, the light environment's, then the render-target
// cache's. Between them it registers the unit's types, each after its parent.
//
// The unit's static objects are defined with their classes and built before
// main: the compressor thread (created suspended, priority class 1, a stack
// of at least 197,712 bytes) with its one command, the ten cache entries, the
// 1,024 light-environment cells (never destroyed: they have nothing to
// release), the pools "RendererConfig" (allocator flags 0) and "RendererConfig
// Video" (flags 2), both without memory until eRendererConfig::Initialize,
// and the 4,096 render surfaces and 1,024 render targets.
class eMaterialInit
{
public:
    // True once every type registered and every initializer is in the ring.
    static bool Run();
};
