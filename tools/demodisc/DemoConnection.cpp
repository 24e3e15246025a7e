/*
 * Makes a connection error end the program, by wrapping the game's event function so that this one
 * event runs a single quit operation.
 */
#include "tools/demodisc/DemoConnection.h"

#include "game/action/gcDoConsoleOp.h"
#include "game/runtime/gcGame.h"
#include "tools/objectfile/ActionFiles.h"

ScriptWriter::Event DemoConnectionErrorEvent()
{
    ScriptWriter::Event e;
    e.count = 1;
    e.actions = [](ObjectFileWriter& w) {
        ActionWriter::ConsoleOpFields quit;
        quit.operation = gcDoConsoleOp::kOpQuit;
        ActionWriter::ConsoleOp(w, quit);
    };
    return e;
}

void AddDemoConnectionError(GameFiles::Game& game)
{
    // The capture copies the old function before the assignment replaces it.
    game.event = [others = game.event](int event) {
        if (event == gcGame::kOnConnectionError)
            return DemoConnectionErrorEvent();
        return others ? others(event) : ScriptWriter::Event();
    };
}
