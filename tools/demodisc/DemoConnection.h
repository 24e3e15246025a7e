#pragma once
// The demo's answer to a network game that fails: a guest that cannot reach
// its host, finds the session full or loses its host has its network game
// ended by the runtime, which says why on standard error; the game's
// "OnConnectionError" event then quits, so the program ends (with exit code
// 1) instead of waiting for a host that will not come.
//   Games/                              the game's "OnConnectionError"
//                                       event: one Console Op, quit
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/GameFiles.h"

// The game's "OnConnectionError" event.
ScriptWriter::Event DemoConnectionErrorEvent();
// Gives the game its "OnConnectionError" event; its other events stay as
// they are.
void AddDemoConnectionError(GameFiles::Game& game);
