#include "engine/audio/eSound.h"

const float eSound::s_f12thRoot2 = 1.0594631f;
int eSound::s_nMuteAll3D = 0;
