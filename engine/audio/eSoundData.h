#pragma once
// One sample: its length, channel count, volume, loop and streaming flags,
// and the console's record of the encoded audio (eSoundDataPlatform), which
// the platform reader fills from the sample's file. Stored in "Sounds" as
// ".snd" files (the stored objects are eSoundDataMap). A streamed sample
// holds no audio in memory: it plays from "<GUID>.str" in the same folder.
#include "core/cObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cFile;
class cFilename;
class cMemPool;
class eSoundDataPlatform;

class eSoundData : public cObject
{
    C_REFLECTED_CLASS(eSoundData, cObject)
public:
    static constexpr unsigned kVersion = 7;
    static constexpr unsigned kOldestVersion = 2;
    // A sample has at most this many channels: the gain matrix of a voice
    // has a row per channel and no more.
    static constexpr int kMaxChannels = 6;

    explicit eSoundData(cBase* owner = nullptr) : cObject(owner) {}
    // Frees the platform record first.
    ~eSoundData() override;

    // A block of version 2 to 7: the object part, the fields of its version
    // (fields older versions stored and nothing reads are passed over), then
    // the platform block. A block of another version, one cut short, or one
    // whose channel count lies outside 0 to 6 is skipped whole and the
    // sample keeps its fields and its platform record.
    bool Read(cFile& file, cMemPool* pool) override;
    // The source wave: "WAVs/[<voice language>/][<platform>/]<name>.wav".
    // None for an unnamed sample, or for a name that could lead the path out
    // of "WAVs" (one holding '/', '\\', ':' or "..").
    void GetExternalDependencies(cVector<cFilename>& out) const override;
    // The game's voice-over samples answer true.
    virtual bool IsVoiceOver() const { return false; }

    // Platform operations. CreateData does nothing on this console.
    void CreateData() {}
    // Reads the sample's platform block at the file's position: the record,
    // and the samples into the audio pool that the given pool names under
    // eAudio::GetAudioPoolId. A block that does not hold together loads
    // nothing (and the reader moves past it).
    void PlatformRead(cFile& file, cMemPool* pool);
    // Frees the samples and the record; the pointer is cleared.
    void PlatformFree();

    uint32_t m_wordA = 0;         // stored; not used on this console
    uint32_t m_wordB = 0;         // stored; not used on this console
    int32_t m_nChannels = 0;      // 1 mono, 2 stereo
    float m_fVolume = 1.0f;       // linear factor the data track applies
    bool m_bLoop = false;
    bool m_bFlagC = false;        // stored; not used on this console
    bool m_bStreamed = false;     // played from its ".str" file
    eSoundDataPlatform* m_pPlatform = nullptr;
    cTimeValue m_length;          // ticks of 1/600 s

protected:
    // The fields of another sample, without its platform record.
    void CopyFields(const eSoundData& other);
};
