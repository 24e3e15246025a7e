#pragma once
// Tests of emitters playing effects on the console audio: effects and their
// tracks made in the test pool and registered (or read from the blocks the
// audio writers store), 3-D emitters made in the test pool, listeners placed
// near (at the origin) or far away, and cIRand seeded.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/audio/eSoundTrackInstance.h"
#include "math/mOCS.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/platform/wii/AudioFixture.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/AudioFiles.h"

#include <memory>
#include <vector>

class EmitterFixture : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        cSetIRandSeed(12345, 0);
        eAudio::ConstructTables();
        m_near = mOCS::Identity();
        m_far = mOCS::Identity();
        m_far.position = mVec3(1000.0f, 0.0f, 0.0f);
    }

    void TearDown() override
    {
        eAudio::StopAllSounds(false);
        for (eSound* sound : m_emitters)
            delete sound;
        for (eSoundEffect* effect : m_effects)
            delete effect;
        eSound::s_pCinematicEvent = nullptr;
        eSound::s_pEntityNotify = nullptr;
        eAudio::ConstructTables();
        AudioFixture::TearDown();
    }

    // A registered, loaded effect of the given tracks (owned by it).
    eSoundEffect* Effect(const std::vector<eSoundTrack*>& tracks, eSoundEffect::ePlayMode mode = eSoundEffect::kAll,
                         uint32_t flags = 0, cMemPool* pool = nullptr)
    {
        auto* effect = new (pool ? pool : &m_pool) eSoundEffect(nullptr);
        effect->SetGUID(cGUID(0xEF, 0x100 + static_cast<uint32_t>(m_effects.size())));
        effect->AddFlags(cObject::kFlagLoaded);
        effect->m_ePlayMode = mode;
        effect->m_flags = flags;
        effect->m_tracks.SetSize(static_cast<int>(tracks.size()));
        for (size_t i = 0; i < tracks.size(); ++i)
            effect->m_tracks.Set(static_cast<int>(i), tracks[i]);
        cManager::Add(effect);
        m_effects.push_back(effect);
        return effect;
    }

    // A registered effect read from the block the audio writers store; its
    // references find the objects named (samples, nested effects) by GUID.
    eSoundEffect* StoredEffect(const AudioFiles::Effect& stored, const std::vector<cObject*>& named)
    {
        auto* effect = new (&m_factory.Pool()) eSoundEffect(nullptr);
        effect->SetGUID(cGUID(0xEF, 0x100 + static_cast<uint32_t>(m_effects.size())));
        cManager::Add(effect);
        m_effects.push_back(effect);
        ObjectFileWriter w;
        AudioFiles::EffectBlock(w, stored);
        m_factory.objects = named;
        EXPECT_TRUE(effect->Read(*OpenFile(w.Finish()), &m_factory.Pool()));
        m_factory.objects.clear(); // they are not the factory's to delete
        effect->AddFlags(cObject::kFlagLoaded);
        return effect;
    }

    static AudioFiles::Track StoredData(const cObject* sample, int32_t startDelay = 0)
    {
        AudioFiles::DataTrack t;
        t.sample = sample->GetGUID();
        t.startDelay = startDelay;
        return {t, std::nullopt};
    }

    static AudioFiles::Track StoredNested(const cObject* effect)
    {
        AudioFiles::EffectTrack t;
        t.effect = effect->GetGUID();
        return {t, std::nullopt};
    }

    // The bytes as an object file on the test disc.
    std::unique_ptr<cFile> OpenFile(const std::vector<uint8_t>& bytes)
    {
        const std::string name = "emitter" + std::to_string(m_files++) + ".bin";
        m_disc.Write(name, bytes);
        auto file = std::make_unique<cFile>();
        if (!file->Open(name.c_str()))
            ADD_FAILURE() << "cannot open " << name;
        return file;
    }

    eSoundTrackData* DataTrack(eSoundData* sample, cTimeValue delay = 0)
    {
        auto* track = new (&m_pool) eSoundTrackData(nullptr);
        track->m_sample = sample;
        track->m_startDelay = delay;
        return track;
    }

    eSoundTrackEffect* EffectTrack(const eSoundEffect* nested)
    {
        auto* track = new (&m_pool) eSoundTrackEffect(nullptr);
        track->m_effect = nested;
        return track;
    }

    // A mono tone of the given ticks.
    eSoundData* Tone(int ticks, bool loop)
    {
        return Sample({AudioFixture::Tone(440, static_cast<size_t>(ticks) * 32000 / 600)}, loop);
    }

    eSound* Emitter(cMemPool* pool = nullptr)
    {
        eSound* sound = new (pool ? pool : &m_pool) eSound(nullptr);
        m_emitters.push_back(sound);
        return sound;
    }

    // One frame of a 3-D emitter: its update, then the cull with one
    // listener.
    void Frame(eSound* sound, cTimeValue dt, const mOCS& listener)
    {
        sound->Update(dt);
        eSound::Cull(1, &listener, nullptr);
    }

    static std::vector<eSoundTrackInstance*> Children(const eSoundTrackEffectInstance& parent)
    {
        std::vector<eSoundTrackInstance*> out;
        if (eSoundTrackInstance* child = parent.m_pFirstChild)
            do
            {
                out.push_back(child);
                child = child->m_pNextSibling;
            } while (child != parent.m_pFirstChild);
        return out;
    }

    // The indices of the children that are not stopped.
    static std::vector<int> Playing(const eSoundTrackEffectInstance& parent)
    {
        std::vector<int> out;
        for (eSoundTrackInstance* child : Children(parent))
            if (child->m_nState != eSoundTrackInstance::kStopped)
                out.push_back(child->m_nIndex);
        return out;
    }

    std::vector<uint8_t> Save(const eSound& sound)
    {
        std::vector<uint8_t> buffer(8192);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        sound.Write(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
        return buffer;
    }

    static bool Load(eSound& sound, const std::vector<uint8_t>& bytes)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        return sound.Read(in);
    }

    // Finds what stored effects name while they are read.
    cTestFactory m_factory;
    mOCS m_near;
    mOCS m_far;
    std::vector<eSoundEffect*> m_effects;
    std::vector<eSound*> m_emitters;
};
