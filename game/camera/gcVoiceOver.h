#pragma once
// A voice-over ("VoiceOvers", "vo"): sound data that carries the subtitle
// shown while it plays. A cinematic's voice-over sound shows the subtitle of
// each voice-over track as that track starts.
#include "engine/audio/eSoundData.h"
#include "game/ref/gcString.h"

class gcVoiceOver : public eSoundData
{
    C_REFLECTED_CLASS(gcVoiceOver, eSoundData)
public:
    static constexpr unsigned kOldestVersion = 3;
    static constexpr unsigned kVersion = 4;

    explicit gcVoiceOver(cBase* owner = nullptr) : eSoundData(owner) {}

    // A block of version 3 or 4: the sound-data block, then the subtitle
    // (table handle, string sub-handle); version 3 carries one more pair,
    // passed over. Another version, a failing sound-data part or a block cut
    // short is skipped and the read fails; the subtitle then stays as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The sound-data fields and the subtitle.
    void AssignCopy(const cBase* source) override;
    // The subtitle's string table.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    bool IsVoiceOver() const override { return true; }

    const gcStringTableEntry& GetSubtitle() const { return m_subtitle; }
    void SetSubtitle(const gcStringTableEntry& subtitle) { m_subtitle = subtitle; }

private:
    gcStringTableEntry m_subtitle;
};
