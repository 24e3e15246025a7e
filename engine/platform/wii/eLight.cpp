// The console half of the lights: this console has no stencil buffer, so
// the stencil hooks around a light's volumes do nothing and the volumes are
// drawn with the light's constant state.
#include "engine/geom/eLight.h"

void eLight::SetupStencilMask(eDrawContext&, bool, eViewport*, bool) {}

void eLight::SetupStencilTest(eDrawContext&) {}

void eLight::DisableStencil(eDrawContext&) {}
