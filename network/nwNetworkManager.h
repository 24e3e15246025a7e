#pragma once
// The network layer's front: a class of static members that the game core
// starts after audio and stops first at the end. On this console there is
// no transport. Only start-up and shut-down exist so far; the lobby, the
// game socket, the session record and the per-frame update come with the
// network game.
class nwNetworkManager
{
public:
    // Clears the last error; true.
    static bool Initialize();
    static void Uninitialize();

    // The last error of the layer; the layer itself only ever clears it.
    static int s_lastError;
};
