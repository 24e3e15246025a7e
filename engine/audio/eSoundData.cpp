/*
 * Loads a stored sample, names its source wave and copies its plain fields. Read gathers the
 * values in locals, checks them, and only then fills the members and hands the file to the
 * platform reader, whose block follows the fields. The platform record belongs to one sample
 * alone.
 */
#include "engine/audio/eSoundData.h"

#include "core/cFilename.h"
#include "core/cLanguage.h"
#include "core/cReadBlock.h"
#include "core/cUpdateOS.h"
#include "core/cVector.h"

#include <cstdio>
#include <cstring>

C_REFLECTED_TYPE(eSoundData, "Sound Data", 0x00000026, nullptr, "Sounds", "snd", 1)

namespace
{
// Bytes that older versions stored after the streamed flag and nothing
// reads: two in version 6; four in versions 2 to 5, four more in 4 and 5,
// and one in 3 to 5.
unsigned DroppedBytes(uint32_t version)
{
    // The ranges overlap and their counts add up: version 3 gives 4 + 1 = 5, version 5 gives 4 + 4
    // + 1 = 9, version 7 gives 0.
    unsigned n = 0;
    if (version == 6)
        n += 2;
    if (version <= 5)
        n += 4;
    if (version == 4 || version == 5)
        n += 4;
    if (version >= 3 && version <= 5)
        n += 1;
    return n;
}

// A name that stays one file name inside its folder.
bool IsPlainFileName(const char* name)
{
    // A single dot passes: "step.left" is accepted, "a..b" and "a/b" are not.
    return !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}
} // namespace

eSoundData::~eSoundData()
{
    PlatformFree();
}

bool eSoundData::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = version >= kOldestVersion && version <= kVersion && cObject::Read(file, pool);

    int32_t length = 0;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
    int32_t channels = 0;
    float volume = 1.0f;
    bool loop = false;
    bool flagC = false;
    bool streamed = false;
    ok = ok && block.Read(length) && block.Read(wordA) && block.Read(wordB);
    // Before version 6 no channel count is stored and it stays 0.
    if (ok && version >= 6)
        ok = block.Read(channels) && channels >= 0 && channels <= kMaxChannels;
    ok = ok && block.Read(volume) && block.Read(loop);
    if (ok && version >= 5)
        ok = block.Read(flagC);
    ok = ok && block.Read(streamed);
    if (ok)
    {
        // Large enough for the most that is passed over, 9 bytes in versions 4 and 5.
        uint8_t dropped[16];
        const unsigned n = DroppedBytes(version);
        ok = block.ReadBytes(dropped, n) == n;
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_length = cTimeValue(length);
    m_wordA = wordA;
    m_wordB = wordB;
    m_nChannels = channels;
    m_fVolume = volume;
    m_bLoop = loop;
    m_bFlagC = flagC;
    m_bStreamed = streamed;
    CreateData();
    PlatformRead(file, pool);
    return true;
}

void eSoundData::GetExternalDependencies(cVector<cFilename>& out) const
{
    const char* name = GetName();
    if (!name[0] || !IsPlainFileName(name))
        return;
    char language[64] = "";
    char platform[16] = "";
    if (GetFlags() & kFlagLocalized)
    {
        // The folder is that of the voice language found for the text language, not of the text
        // language itself.
        const int voice = cLanguage::GetSupportedVoiceLanguage(static_cast<int>(cLanguage::s_textLanguage));
        std::snprintf(language, sizeof language, "%s/", cLanguage::GetLanguageShortName(voice));
    }
    if (GetFlags() & kFlagPlatform)
    {
        const char* platformName = cGetPlatformName(cGetCurrentPlatform());
        std::snprintf(platform, sizeof platform, "%s/", platformName ? platformName : "");
    }
    // Each folder brings its own slash, so with neither flag set the name "door" gives
    // "WAVs/door.wav".
    out.Append(cFilename("WAVs/%s%s%s.wav", language, platform, name));
}

void eSoundData::CopyFields(const eSoundData& other)
{
    // m_pPlatform is left out because both destructors would otherwise free the same record.
    m_wordA = other.m_wordA;
    m_wordB = other.m_wordB;
    m_nChannels = other.m_nChannels;
    m_fVolume = other.m_fVolume;
    m_bLoop = other.m_bLoop;
    m_bFlagC = other.m_bFlagC;
    m_bStreamed = other.m_bStreamed;
    m_length = other.m_length;
}
