// The console half of the spot light: nothing needs doing around a hard
// shadow pass, and the shadow map needs no scale or offset beyond the apex
// camera's projection, so the matrix is left as given.
#include "engine/geom/eSpotLight.h"

void eSpotLight::ShadowSetupPlatform(eDrawContext&, bool) const {}

void eSpotLight::GetShadowMapScaleOffset(mMatrix4*) {}
