#pragma once
// The demo disc's files on the game phase's temporary disc, with the game
// loaded, for the tests that read the disc's objects back through the
// runtime's own readers: any object by its type and GUID, and the map
// through the background loader.
#include "game/runtime/gcBackgroundLoader.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

class DemoReadBackFixture : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (const DemoFile& file : DemoDiscFiles())
            m_disc.Write(file.path, file.bytes);
        m_game = MakeGame();
        ASSERT_TRUE(m_game->Load());
    }
    // The object, loaded from its file when it is not there yet; null when
    // it fails to load or is of another type.
    template <class T>
    const T* Load(const cGUID& guid)
    {
        const cObject* object = m_game->LoadObject(T::Type(), guid, 0, nullptr, false);
        if (!object || object->DidLoadFail() || !object->IsA(T::Type()))
            return nullptr;
        return static_cast<const T*>(object);
    }
    // The demo's map as the background loader reads it.
    gcMap* LoadMap()
    {
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        loader.Load(kDemoMap, cGUID());
        EXPECT_FALSE(loader.HasFailed());
        return loader.TakeMap();
    }

    gcGame* m_game = nullptr;
};
