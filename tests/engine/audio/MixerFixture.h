#pragma once
// Tests of the mixer's tables: the groups, buses, listeners and room
// instances start as built at start-up and are put back afterwards; stored
// objects are made in a test factory's pool (so references read from files
// and streams find them) or read from files built with the audio writers.
#include "core/cManager.h"
#include "core/cReadBlock.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioDSPBus.h"
#include "engine/audio/eAudioRoomInstance.h"
#include "engine/audio/eListener.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/AudioFiles.h"

#include <memory>

class MixerFixture : public ObjectFileFixture
{
protected:
    void SetUp() override { ResetTables(); }
    void TearDown() override
    {
        ResetTables();
        m_factory.reset();
    }

    static void ResetTables()
    {
        eAudio::ConstructTables();
        eAudio::s_nAllPausedCount = 0;
    }

    // An object of the factory's pool that references find by its GUID.
    template <class T>
    T* Make(uint32_t guidLow)
    {
        T* object = cPoolNew<T>(&m_factory->Pool(), nullptr);
        object->SetGUID(cGUID(0x5A0D, guidLow));
        object->AddFlags(cObject::kFlagLoaded); // save streams find only loaded objects
        cManager::Add(object);
        m_factory->objects.push_back(object);
        return object;
    }

    eSoundGroup* Group(uint32_t guidLow, float volume = 1.0f, std::initializer_list<eSoundGroup*> parents = {})
    {
        eSoundGroup* g = Make<eSoundGroup>(guidLow);
        g->m_fVolume = volume;
        for (eSoundGroup* p : parents)
        {
            g->m_parents.SetSize(g->m_parents.GetSize() + 1);
            g->m_parents[g->m_parents.GetSize() - 1] = p;
        }
        return g;
    }

    // Reads a group block written by the writer into group; the marker after
    // the block shows where the reader stopped.
    bool ReadGroup(eSoundGroup* group, const AudioFiles::Group& stored)
    {
        ObjectFileWriter w;
        AudioFiles::GroupBlock(w, stored);
        w.U32(kMarker);
        std::unique_ptr<cFile> file = Open(w);
        const bool ok = group->Read(*file, &m_factory->Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the end of its block";
        return ok;
    }

    static constexpr uint32_t kMarker = 0xCAFEF00D;
    std::unique_ptr<cTestFactory> m_factory = std::make_unique<cTestFactory>();
};
