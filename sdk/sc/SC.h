#pragma once
// System-configuration library of the console stand-in: the console's own
// settings that the game reads (language, screen shape, progressive scan,
// sound output). On the host they are settings of the stand-in (SCHost.h),
// taken from the executable's host options or set by tests.
#include <cstdint>

// Console language settings (SCGetLanguage).
enum : uint8_t
{
    SC_LANGUAGE_JAPANESE = 0,
    SC_LANGUAGE_ENGLISH = 1,
    SC_LANGUAGE_GERMAN = 2,
    SC_LANGUAGE_FRENCH = 3,
    SC_LANGUAGE_SPANISH = 4,
    SC_LANGUAGE_ITALIAN = 5,
    SC_LANGUAGE_DUTCH = 6,
    SC_LANGUAGE_SIMPLIFIED_CHINESE = 7,
    SC_LANGUAGE_TRADITIONAL_CHINESE = 8,
    SC_LANGUAGE_KOREAN = 9,
};

// Screen shape (SCGetAspectRatio).
enum : uint8_t
{
    SC_ASPECT_RATIO_4_3 = 0,
    SC_ASPECT_RATIO_16_9 = 1,
};

// Sound output (SCGetSoundMode).
enum : uint8_t
{
    SC_SOUND_MODE_MONO = 0,
    SC_SOUND_MODE_STEREO = 1,
    SC_SOUND_MODE_SURROUND = 2,
};

uint8_t SCGetLanguage();
uint8_t SCGetAspectRatio();
// Non-zero when the console is set to use progressive scan.
uint8_t SCGetProgressiveMode();
uint8_t SCGetSoundMode();
