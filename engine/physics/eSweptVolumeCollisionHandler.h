#pragma once
// The base of the handlers that move a volume (a sphere, or a row of
// spheres) along a straight move through culled geometry; shapes that can be
// swept give one out from GetCollisionHandler.
class eSweptVolumeCollisionHandler
{
};
