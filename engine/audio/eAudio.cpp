#include "engine/audio/eAudio.h"

// No sound plays yet.
void eAudio::StopAllSounds(bool) {}
