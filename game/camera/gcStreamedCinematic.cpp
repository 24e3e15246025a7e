#include "game/camera/gcStreamedCinematic.h"

gcStreamedCinematic* gcStreamedCinematic::s_pStreamedCinematics[kSlots] = {};
