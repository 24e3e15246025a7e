#pragma once
// Host side of the system-configuration stand-in: the console settings that
// SC.h reports. Defaults: English, 4:3, no progressive scan, stereo.
#include "sdk/sc/SC.h"

void SCHostSetLanguage(uint8_t language);
void SCHostSetAspectRatio(uint8_t ratio);
void SCHostSetProgressiveMode(uint8_t mode);
void SCHostSetSoundMode(uint8_t mode);
// Back to the defaults.
void SCHostReset();

// Applies one host option of the executable:
//   --sc-language     japanese, english, german, french, spanish, italian,
//                     dutch, simplified-chinese, traditional-chinese, korean,
//                     or a setting number 0-255
//   --sc-aspect       4:3 or 16:9
//   --sc-progressive  on or off
//   --sc-sound        mono, stereo or surround
// Names match without regard to case. Answers 1 when the option was applied,
// 0 when it is not one of these (nothing changes), -1 when the value is not
// valid for it (nothing changes).
int SCHostApplyOption(const char* option, const char* value);
