// The console half of the spot-omni light: nothing needs doing around a hard
// shadow pass of its spot part, and the spot's shadow map needs no scale or
// offset beyond the apex camera's projection, so the matrix is left as
// given.
#include "engine/geom/eSpotOmniLight.h"

void eSpotOmniLight::ShadowSetupPlatform(eDrawContext&, bool) const {}

void eSpotOmniLight::GetShadowMapScaleOffset(mMatrix4*) {}
