#pragma once
// A loading screen ("LoadingScreens", "ls"): the content shown while the
// background loader brings in the game or a map. It is a factory whose
// groups hold the screen's objects, and it carries one event,
// "OnLoadingScreenStarted", fired once it has loaded. At most one exists
// (s_pLoadingScreen); it lives in the game's loading pool and goes when that
// pool is reset.
#include "core/cFactory.h"
#include "game/script/gcEvent.h"

class cMemPool;

class gcLoadingScreen : public cFactory
{
    C_REFLECTED_CLASS(gcLoadingScreen, cFactory)
public:
    static constexpr unsigned kVersion = 3;

    // The current loading screen; the factory of the pool that holds it and
    // of that pool's video and audio pools, with its groups.
    explicit gcLoadingScreen(cBase* owner = nullptr);
    // Clears the current loading screen when it is this one.
    ~gcLoadingScreen() override;

    // A new screen in the pool, owned by owner; null when the pool is full.
    static gcLoadingScreen* Create(cMemPool* pool, cBase* owner)
    {
        return static_cast<gcLoadingScreen*>(New(pool, owner));
    }

    // A block of version 1 to 3: the factory record, from version 2 the
    // groups (the screen's content), in version 3 the started event (in
    // older versions a handle record stands there, passed over). Another
    // version, or a failing factory record, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The factory's references, then the started event's.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Copies nothing.
    void AssignCopy(const cBase*) override {}

    gcEvent& GetStartedEvent() { return m_started; }
    const gcEvent& GetStartedEvent() const { return m_started; }

    static gcLoadingScreen* s_pLoadingScreen;

private:
    gcEvent m_started;
};
