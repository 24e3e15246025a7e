#pragma once
// A game whose settings the persistence tests read and reset: the game lives
// in a pool of its own (large enough for the capture buffers), enumerations
// and string tables in the reference factory. The players' controllers,
// play time and rumble settings that a profile reset touches are put back
// after each test.
#include "engine/input/eInputJoystick.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcStringSet.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tools/objectfile/GameFiles.h"

#include <vector>

class SettingsFixture : public ReferenceFixture
{
protected:
    static constexpr uint32_t kAfterSettings = 0x5E771265;

    void SetUp() override
    {
        ReferenceFixture::SetUp();
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
            m_rumble[i] = eInputJoystick::s_state[i].rumbleEnabled;
        m_playTime = gcPlayer::Get(0)->GetPlayTime();
        NewGame();
    }
    void TearDown() override
    {
        delete m_game;
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
            gcPlayer::Get(i)->SetController(-1);
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
            eInputJoystick::s_state[i].rumbleEnabled = m_rumble[i];
        gcPlayer::Get(0)->SetPlayTime(m_playTime);
        ReferenceFixture::TearDown();
    }

    // A new game in the pool (the old one deleted). Stored references read
    // in the game's pool find the reference factory's objects.
    void NewGame()
    {
        delete m_game;
        m_game = new (&m_gamePool) gcGame();
        m_gamePool.SetFactory(&factory);
    }
    gcGameSettings& Settings() { return m_game->GetSettings(); }
    cMemPool* GamePool() { return &m_gamePool; }

    UIFiles::Ref RefOf(const cObject* object) const { return {object->GetType()->GetTypeId(), object->GetGUID()}; }
    // The stored form of an enumeration value.
    GameFiles::EntryRef EntryOf(const cEnumeration* enumeration, int i) const
    {
        return {RefOf(enumeration), static_cast<uint32_t>(enumeration->Get(i).GetSubHandle())};
    }
    // A float set of the values on the enumeration, as stored.
    UIFiles::FloatSet FloatSetOf(const cEnumeration* enumeration, std::vector<float> values) const
    {
        UIFiles::FloatSet s;
        s.enumeration = RefOf(enumeration);
        s.values = std::move(values);
        return s;
    }

    // The settings block's bytes as a file (cut to size bytes when given).
    std::vector<uint8_t> Bytes(const GameFiles::Settings& s)
    {
        ObjectFileWriter w;
        GameFiles::SettingsBlock(w, s);
        w.U32(kAfterSettings);
        return w.Finish();
    }
    // Reads the bytes into the game's settings; answers the result. With
    // whole bytes the file must stop at the block's end.
    bool ReadSettings(const std::vector<uint8_t>& bytes, bool whole = true)
    {
        auto file = Open(bytes);
        const bool ok = Settings().Read(*file, GamePool());
        if (whole)
        {
            EXPECT_EQ(ReadMarker(*file), kAfterSettings);
        }
        return ok;
    }
    bool ReadSettings(const GameFiles::Settings& s) { return ReadSettings(Bytes(s)); }

    // A profile float (string) set on the enumeration, put into the settings
    // directly, as the block would put it.
    gcFloatSet* AddFloatSet(cBaseArrayT<gcFloatSet>& sets, const cEnumeration* enumeration,
                            std::vector<float> values = {})
    {
        auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(GamePool(), &Settings()));
        set->SetEnumeration(enumeration);
        set->Reset(GamePool(), false);
        for (size_t i = 0; i < values.size() && static_cast<int>(i) < set->GetSize(); ++i)
            set->Set(static_cast<int>(i), values[i]);
        sets.InsertAt(sets.GetSize(), set);
        return set;
    }
    gcStringSet* AddStringSet(cBaseArrayT<gcStringSet>& sets, const cEnumeration* enumeration)
    {
        auto* set = static_cast<gcStringSet*>(gcStringSet::New(GamePool(), &Settings()));
        set->SetEnumeration(enumeration);
        set->Reset(GamePool(), false);
        sets.InsertAt(sets.GetSize(), set);
        return set;
    }

    gcGame* m_game = nullptr;

private:
    cDynamicMemPool m_gamePool{"settings game", 2 * 1024 * 1024, 0};
    bool m_rumble[eInputJoystick::kMaxControllers] = {};
    cTimeValue m_playTime;
};
