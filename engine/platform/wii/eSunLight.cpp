// The console half of the sun light: the console needs nothing around a
// split's shadow pass, and its shadow maps are read with the projection as
// it is, so the scale-offset matrix is left as given.
#include "engine/geom/eSunLight.h"

void eSunLight::ShadowSetupPlatform(eDrawContext&, bool, int, const eCamera&, float, float) const {}

void eSunLight::GetShadowMapScaleOffset(int, mMatrix4*) {}
