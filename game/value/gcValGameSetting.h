#pragma once
// The script value of a game setting or a profile's setting, read and
// written: a profile's float variable (keyed by the entry), rumble of the
// profile's controller or of all four, the profile's unsaved and new flags,
// the update time scale, the movie volume and the scaled frame step. Every
// setting needs a profile at the position the profile operand gives in the
// game settings' profile list; without one it reads 0.0 and writes nothing.
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcProfile;

class gcValGameSetting : public gcLValue
{
    C_REFLECTED_CLASS(gcValGameSetting, gcLValue)
    GC_NODE_FRAME(gcValGameSetting)
public:
    enum eSetting : int32_t
    {
        kVariable = 0,
        kRumble = 4,
        kDirty = 6,
        kNew = 7,
        kUpdateTimeScale = 8,
        kMovieVolume = 9,
        kRumbleAll = 10,
        kScaledStep = 11,
    };

    explicit gcValGameSetting(cBase* owner = nullptr) : gcLValue(owner), m_profile(this), m_entry(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    int32_t GetSetting() const { return m_nSetting; }
    gcDesiredEnumerationEntry& GetEntry() { return m_entry; }

private:
    // The profile the operand names and its position; null when the
    // position holds none.
    gcProfile* Profile(int* position) const;

    gcDesiredValue m_profile;
    int32_t m_nSetting = kVariable;
    gcDesiredEnumerationEntry m_entry;
    // Version-3 blocks end with a word nothing uses.
    uint32_t m_nOldWord = 0;
};
