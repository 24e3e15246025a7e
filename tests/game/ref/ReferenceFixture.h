#pragma once
// References for tests: a factory whose pool holds the references and the
// objects they name (found by GUID, as stored handles name them), frames to
// resolve in, and the game state references read (players, viewports, the
// current camera, the network game) put back after each test.
#include "core/cManager.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/ref/gcStringValue.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetGame.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestReferences.h"

#include <initializer_list>
#include <string>
#include <vector>

class ReferenceFixture : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        gcViewport::Initialize();
        ResetGameState();
    }
    void TearDown() override { ResetGameState(); }

    static void ResetGameState()
    {
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        {
            gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
            gcPlayer::s_players[i].SetViewport(-1);
        }
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcViewport::Get(i)->SetEnabled(false);
            gcViewport::Get(i)->GetCamera() = gcCamera();
        }
        gcCamera::s_pCurCamera = nullptr;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nClientId = 0;
    }

    cMemPool* Pool() { return &factory.Pool(); }

    // A stored object of type T in the factory, registered, with a name.
    template <class T>
    T* Make(const std::string& name = "")
    {
        return factory.Make<T>(cGUID(0x5EED, ++m_guids), name.c_str());
    }
    // A reflected object of type T made by its factory in the pool.
    template <class T>
    T* New(cBase* owner = nullptr)
    {
        return static_cast<T*>(T::New(Pool(), owner));
    }
    // An enumeration with named entries (plain, sequential ids).
    cEnumeration* MakeEnumeration(const std::string& name, std::initializer_list<const char*> entries)
    {
        cEnumeration* enumeration = Make<cEnumeration>(name);
        enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (const char* entry : entries)
        {
            cEnumerationValue value;
            static_cast<cEnumerationEntry*>(enumeration->CreateSubObject(cEnumerationEntry::Type(), &value))
                ->SetName(entry);
        }
        return enumeration;
    }
    static cEnumerationValue Value(const cEnumeration* enumeration, int index) { return enumeration->Get(index); }
    static RefWriter::Explicit Stored(const cObject* object)
    {
        return {object->GetType()->GetTypeId(), object->GetGUID()};
    }
    // The object the stored handle was written for, deleted: its handle no
    // longer resolves.
    template <class T>
    cHandle Stale()
    {
        T* object = Make<T>();
        const cHandle handle(object);
        Forget(object);
        delete object;
        return handle;
    }
    // Removes an object the test deletes itself from the factory's list.
    void Forget(cObject* object) { std::erase(factory.objects, object); }

    // A string value's text in a buffer of length characters preset to "#"
    // (so "#" means nothing was written); a guard after the buffer must
    // survive.
    static std::u16string ValueText(const gcStringValue& value, int length = 64)
    {
        std::vector<char16_t> buffer(length + 1, u'!');
        buffer[0] = u'#';
        if (length > 1)
            buffer[1] = 0;
        value.Get(buffer.data(), length);
        EXPECT_EQ(buffer[length], u'!');
        return std::u16string(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));
    }

    // Runs f in a frame of the parameters and stack data.
    template <class F>
    void InFrame(const gcEventParams& params, gcEventStackData& data, F f)
    {
        gcEvent::gcStack frame(&m_frameEvent, params, data);
        ASSERT_TRUE(frame.IsPushed());
        f();
    }

    cTestFactory factory;

private:
    gcEvent m_frameEvent;
    uint32_t m_guids = 0;
};
