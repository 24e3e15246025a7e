#pragma once
// The game: the root of the game's content and memory, read from the game
// file, owning the game's events. So far the game phase returns at once, and
// only what start-up and the console's callbacks reach exists: the one game
// (s_pGame), its pool, its events and the handler of disc errors.
#include "core/cFactory.h"
#include "core/cFileSystem.h"
#include "core/cMemPool.h"
#include "game/script/gcEvent.h"

#include <cstddef>
#include <utility>

class gcGame : public cFactory
{
    C_REFLECTED_CLASS(gcGame, cFactory)
public:
    // The game events, by index.
    enum gcGameEvent : int
    {
        kOnGameStarted = 0,
        kOnConsoleUI = 19,
        kNumEvents = 45,
    };

    // Named "Game" with GUID (1, 1); its 45 events are made with their
    // names. Becomes the game.
    explicit gcGame(cBase* owner = nullptr);
    // Deletes the groups; clears s_pGame when this is the game.
    ~gcGame() override;

    // Copies nothing.
    void AssignCopy(const cBase*) override {}

    static gcGame* Get() { return s_pGame; }
    const gcEvent& GetEvent(gcGameEvent event) const { return m_events[event]; }
    gcEvent& GetEvent(gcGameEvent event) { return m_events[event]; }
    // Its name, as the game file's events carry it.
    static const char* GetEventName(int event);

    // The game phase: runs games until the program is to end. Returns at
    // once for now.
    static void Run();

    // The file-error notifier: while the drive reports an error, shows the
    // plain disc-error screen through the file system's display hooks until
    // the error is gone (or the program is leaving). A call made while
    // another runs returns at once. The status is not used: the handler
    // reads the current one itself.
    static void FileSystemError(cFileSystem::cFileStatus status);

    static gcGame* s_pGame;
    // The pool named "Game" that holds the game; it owns no memory until the
    // game phase gives it some. Built by the game area's start-up.
    static cStaticMemPool s_gamePool;

private:
    template <size_t... I>
    gcGame(cBase* owner, std::index_sequence<I...>);

    gcEvent m_events[kNumEvents];
};
