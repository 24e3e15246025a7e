#pragma once
// Bullet's dynamic bounding-volume tree as the peer of our box trees in the
// benchmarks: our boxes as its volumes, and a visitor that counts the leaves
// a query reaches.
#include "math/mBox.h"

// GCC warns inside Bullet's inline box classification once it is inlined
// (the switch over the sign cases fills both corners in every case).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop

struct BtDbvtCountLeaves : btDbvt::ICollide
{
    int count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

inline btDbvtVolume BtDbvtVolumeOf(const mBox& b)
{
    return btDbvtVolume::FromMM(btVector3(b.min.x, b.min.y, b.min.z), btVector3(b.max.x, b.max.y, b.max.z));
}
