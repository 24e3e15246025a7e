#pragma once
// Tests of the stored audio objects: objects are made in the test factory's
// pool (so stored references find them by GUID), whose values name an audio
// pool for the samples' platform records; blocks are written with the audio
// writers and read back with a marker after them.
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/graph/eDataGraphObject.h"
#include "tests/engine/audio/MixerFixture.h"
#include "tools/adpcm/DspAdpcm.h"

#include <vector>

class AudioAssetFixture : public MixerFixture
{
protected:
    void SetUp() override
    {
        MixerFixture::SetUp();
        m_factory->Pool().SetValue(eAudio::GetAudioPoolId(), &m_audio);
    }

    // Reads the block that write puts into a file, and checks that the
    // reader stopped at its end.
    template <class Write>
    bool ReadBlock(cBase* object, Write write)
    {
        ObjectFileWriter w;
        write(w);
        w.U32(kMarker);
        std::unique_ptr<cFile> file = Open(w);
        const bool ok = object->Read(*file, &m_factory->Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the end of its block";
        return ok;
    }

    // A registered sample of the given length and channel count.
    eSoundDataMap* Sample(uint32_t guidLow, int32_t ticks, int32_t channels = 1, bool streamed = false)
    {
        eSoundDataMap* s = Make<eSoundDataMap>(guidLow);
        s->m_length = cTimeValue(ticks);
        s->m_nChannels = channels;
        s->m_bStreamed = streamed;
        return s;
    }

    // A short encoded tone, for platform blocks that hold samples.
    static AdpcmChannel Encoded()
    {
        std::vector<int16_t> pcm(448);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>((i % 32) * 512 - 8192);
        return AdpcmEncode(pcm.data(), pcm.size());
    }

    cDynamicMemPool m_audio{"test samples", 1 << 20, 0};
};
