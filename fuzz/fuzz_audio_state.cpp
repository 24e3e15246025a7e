// Any bytes as the mixer's save state after the mixer has started: the first
// byte's bit 0 says whether the stream has check bytes, the rest is the
// stream. A few stored objects that saved states name are loaded. Whatever
// the stream holds, Read answers without reading out of bounds; a state that
// read writes again and a mixer frame runs on it; the tables are put back
// for the next input.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/world/eRoom.h"

#include <cstdint>
#include <vector>

namespace
{
template <class T>
T* Load(cMemPool& pool, uint32_t low)
{
    T* object = cPoolNew<T>(&pool, nullptr);
    object->SetGUID(cGUID(0x5A0D, low));
    object->AddFlags(cObject::kFlagLoaded);
    cManager::Add(object);
    return object;
}

eSoundTrackData* Delayed(cMemPool& pool)
{
    auto* track = cPoolNew<eSoundTrackData>(&pool, nullptr);
    track->m_startDelay = 6000;
    return track;
}

// The effects the emitter seeds play: 6 holds a delayed sample track and a
// track nesting 7, which holds two delayed sample tracks; 8 nests itself.
void LoadEffects(cMemPool& pool)
{
    eSoundEffect* inner = Load<eSoundEffect>(pool, 7);
    eSoundEffect* outer = Load<eSoundEffect>(pool, 6);
    eSoundEffect* self = Load<eSoundEffect>(pool, 8);
    inner->m_ePlayMode = outer->m_ePlayMode = eSoundEffect::kAll;
    inner->m_tracks.SetSize(2);
    inner->m_tracks.Set(0, Delayed(pool));
    inner->m_tracks.Set(1, Delayed(pool));
    auto* nest = cPoolNew<eSoundTrackEffect>(&pool, nullptr);
    nest->m_effect = inner;
    outer->m_tracks.SetSize(2);
    outer->m_tracks.Set(0, Delayed(pool));
    outer->m_tracks.Set(1, nest);
    outer->m_parameterDefaults.SetSize(1);
    outer->m_parameterDefaults[0] = 0.5f;
    auto* loop = cPoolNew<eSoundTrackEffect>(&pool, nullptr);
    loop->m_effect = self;
    self->m_tracks.SetSize(1);
    self->m_tracks.Set(0, loop);
}

bool Start()
{
    if (!eAudio::Initialize(0))
        __builtin_trap();
    // The objects the seeds name (kept for the whole run).
    static cDynamicMemPool pool("fuzz audio state", 256 * 1024, 0);
    Load<eSoundGroup>(pool, 1);
    Load<eSoundGroup>(pool, 2);
    Load<eSoundDSPReverb>(pool, 3);
    Load<eSoundDSPFilter>(pool, 4);
    Load<eRoom>(pool, 5);
    LoadEffects(pool);
    return true;
}

void ResetTables()
{
    eAudio::StopAllSounds(false);
    eAudio::ConstructTables();
    eAudio::s_nAllPausedCount = 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size < 1)
        return 0;
    cInStream in(data + 1, static_cast<int>(size - 1 > 1 << 20 ? 1 << 20 : size - 1));
    in.checkBytes = (data[0] & 1) != 0;
    if (eAudio::Read(in))
    {
        std::vector<uint8_t> buffer(16384);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.checkBytes = in.checkBytes;
        eAudio::Write(out);
        if (out.HasBufferOverflowed())
            __builtin_trap();
        eAudio::Update(20, 0, nullptr, nullptr);
        for (eSoundGroupInstance& g : eAudio::s_groups)
        {
            volatile float v = g.GetVolume();
            (void)v;
        }
    }
    ResetTables();
    return 0;
}
