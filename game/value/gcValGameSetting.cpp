/*
 * Reads and writes one setting chosen by m_nSetting. Evaluate and Set both begin with Profile,
 * which turns the profile operand into a list position and a profile, and both give up without
 * one, even for the settings that are global. Rumble goes on from the position to the player of
 * that number and then to that player's controller. The remaining settings act on the profile
 * itself or on static engine state.
 */
#include "game/value/gcValGameSetting.h"

#include "core/cSaturate.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eMovie.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcConfig.h"
#include "game/save/gcGameSettings.h"

C_REFLECTED_TYPE(gcValGameSetting, "Game Setting", 0x1B4, &gcValGameSetting::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValGameSetting::s_members[] = {
    gcNodeField<&gcValGameSetting::m_profile>(),
    gcNodeField<&gcValGameSetting::m_nSetting>(),
    gcNodeField<&gcValGameSetting::m_entry>(),
    gcNodeField<&gcValGameSetting::m_nOldWord>(3, 3),
};
// Versions 3 and 4 are accepted. The (3, 3) range on the old word ties it to version 3, so a
// version-4 block ends after the entry.
constinit const gcNodeDescription gcValGameSetting::s_frame = gcNodeDescribe(gcNodeVersions(3, 4), s_members);
GC_NODE_FRAME_DEFINE(gcValGameSetting, gcLValue)

namespace
{
float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}

// The controller of the profile at a position: that of the player of the
// same number (players 0-7); -1 when there is none.
int ControllerOf(int position)
{
    const gcPlayer* player = gcPlayer::Get(position);
    if (!player)
        return -1;
    const int controller = player->GetController();
    // A player can be present without a valid controller. The check keeps the result usable as an
    // index into eInputJoystick::s_state.
    return eInputJoystick::ValidController(controller) ? controller : -1;
}
} // namespace

gcProfile* gcValGameSetting::Profile(int* position) const
{
    // Without game settings the position is left unwritten, so callers use it only after a
    // non-null result.
    const gcGameSettings* settings = gcGameSettings::Get();
    if (!settings)
        return nullptr;
    *position = cFloatToInt(m_profile.Evaluate());
    return settings->GetProfile(*position);
}

float gcValGameSetting::Evaluate() const
{
    int position = -1;
    const gcProfile* profile = Profile(&position);
    if (!profile)
        return 0.0f;
    switch (m_nSetting)
    {
    case kVariable:
    {
        cEnumerationValue key;
        m_entry.Get(&key);
        return profile->GetVariable(key);
    }
    case kRumble:
    {
        const int controller = ControllerOf(position);
        return controller < 0 ? 0.0f : Flag(eInputJoystick::s_state[controller].rumbleEnabled);
    }
    case kDirty:
        return Flag(profile->IsDirty());
    case kNew:
        return Flag(profile->IsNew());
    case kUpdateTimeScale:
        return gcConfig::s_fUpdateTimeScale;
    case kMovieVolume:
        return eMovie::s_fVolume;
    case kRumbleAll:
        // One controller with rumble off is enough for 0.0, so 1.0 means rumble is on for all of
        // them.
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
            if (!eInputJoystick::s_state[i].rumbleEnabled)
                return 0.0f;
        return 1.0f;
    case kScaledStep:
        // The step is an integer count in which 600 units make 1.0: a step of 20 reads as about
        // 0.0333.
        return static_cast<float>(static_cast<int>(gcConfig::s_updateTimeScaled)) * (1.0f / 600.0f);
    default:
        return 0.0f;
    }
}

void gcValGameSetting::Set(float value)
{
    int position = -1;
    gcProfile* profile = Profile(&position);
    if (!profile)
        return;
    switch (m_nSetting)
    {
    case kVariable:
    {
        cEnumerationValue key;
        m_entry.Get(&key);
        profile->SetVariable(key, value);
        break;
    }
    case kRumble:
        // Switching rumble off also stops the motor at once.
        if (const int controller = ControllerOf(position); controller >= 0)
            eInputJoystick::SetRumbleEnabled(controller, value != 0.0f);
        break;
    case kUpdateTimeScale:
        // Kept as given (no bound): the scaled step rounds half away from
        // zero.
        gcConfig::SetUpdateTimeScale(value);
        break;
    // Stored as given, with no bound applied here.
    case kMovieVolume:
        eMovie::s_fVolume = value;
        break;
    case kRumbleAll:
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i)
            eInputJoystick::SetRumbleEnabled(i, value != 0.0f);
        break;
    // The dirty flag, the new flag and the scaled step end up here: they can be read but not
    // written.
    default:
        break;
    }
}
