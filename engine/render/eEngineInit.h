#pragma once
// Start-up of the general engine unit (sound, drawing, configuration, curves,
// fonts, input, memory card, movies, navigation mesh, occlusion, rendering,
// rooms and world, skins, sky, sprites, surface properties, users, video
// times). Runs from a static initialiser of the unit before main, and may be
// called again (it runs once). It first runs the start-up of the units before
// it (core, then console), so the order of the units never depends on which
// object file the linker takes first, then, in a fixed order, registers the
// unit's types (each after its parent) and appends the unit's engine
// initializers to the ring: draw context, input, memory card, movie,
// navigation mesh, occlusion buffers, user.
//
// The unit's pools ("SoundInstances", "CameraBins" with allocator flags 1,
// "NavMesh"), its mutexes (the navigation mesh's, the world's cull-id lock)
// and its start values (update step 20 ticks, input times 150, 37 and 300
// ticks, engine and game time 0) are defined with their classes and set by
// their own definitions before main, which this start-up neither reads nor
// writes; the pools are built without memory (their owners give it when they
// initialise) and the mutexes ready, before main. A pool without memory
// holds no pointer, so the order of their construction changes nothing.
// Objects registered for destruction are destroyed at exit in the reverse
// order of their construction.
#include <initializer_list>

class cType;

class eEngineInit
{
public:
    // True once every type registered and every initializer is in the ring.
    static bool Run();
    // Registers the types of the unit start-ups in the order given (each
    // after its parent, Type by Type); false when the registry had no room
    // for one. A type already registered keeps its record.
    static bool RegisterTypes(std::initializer_list<const cType* (*)()> types);
};
