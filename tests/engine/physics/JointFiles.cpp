/*
 * Writes joints and joint states as nested blocks, each BeginBlock closed by its EndBlock;
 * KindBlock wraps JointBlock's output and appends its own floats.
 */
#include "tests/engine/physics/JointFiles.h"

namespace JointFiles
{
namespace
{
void Vec3(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

void FrameFields(ObjectFileWriter& w, const Frame& f)
{
    Vec3(w, f.origin);
    Vec3(w, f.x);
    Vec3(w, f.y);
    Vec3(w, f.z);
}
} // namespace

void JointBlock(ObjectFileWriter& w, const JointBase& base)
{
    w.BeginBlock(base.version);
    w.Name(base.name, 0);
    w.S32(base.colliderA).S32(base.colliderB);
    FrameFields(w, base.frameA);
    FrameFields(w, base.frameB);
    w.U32(base.flags);
    w.EndBlock();
}

void KindBlock(ObjectFileWriter& w, uint32_t version, const JointBase& base, const std::vector<float>& values)
{
    w.BeginBlock(version);
    // The nested block carries base.version, so a version 4 kind still holds a version 1 joint
    // block by default.
    JointBlock(w, base);
    for (float v : values)
        w.F32(v);
    w.EndBlock();
}

void StateBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    w.EndBlock();
}
} // namespace JointFiles
