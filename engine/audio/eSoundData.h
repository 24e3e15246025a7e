#pragma once
// One sample: its length, channel count and loop and streaming flags, and
// the console's record of the encoded audio (eSoundDataPlatform), which the
// platform reader fills from the sample's file. Stored in "Sounds" as
// ".snd" files. A streamed sample holds no audio in memory: it plays from
// "<GUID>.str" in the same folder.
#include "core/cObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cFile;
class cMemPool;
class eSoundDataPlatform;

class eSoundData : public cObject
{
    C_REFLECTED_CLASS(eSoundData, cObject)
public:
    explicit eSoundData(cBase* owner = nullptr) : cObject(owner) {}
    // Frees the platform record first.
    ~eSoundData() override;

    // Platform operations. CreateData does nothing on this console.
    void CreateData() {}
    // Reads the sample's platform block at the file's position: the record,
    // and the samples into the audio pool that the given pool names under
    // eAudio::GetAudioPoolId. A block that does not hold together loads
    // nothing (and the reader moves past it).
    void PlatformRead(cFile& file, cMemPool* pool);
    // Frees the samples and the record; the pointer is cleared.
    void PlatformFree();

    int32_t m_nChannels = 0;      // 1 mono, 2 stereo
    bool m_bLoop = false;
    bool m_bStreamed = false;     // played from its ".str" file
    eSoundDataPlatform* m_pPlatform = nullptr;
    cTimeValue m_length;          // ticks of 1/600 s
};
