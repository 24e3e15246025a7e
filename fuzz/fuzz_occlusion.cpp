// Occlusion input from any bytes. An odd first byte: the rest is a block
// holding an occluder, read with eOcclusionMesh::Read. An even first byte: a
// target size (two bytes) and a script of commands recorded through the
// command buffer and run: 0 viewport (8 floats), 1 world-to-clip and 2
// local-to-world (16 floats each), 3 a strip (a vertex count byte, a clip
// mask byte, 4 floats a vertex), 4 a long strip (count byte x 4 vertices
// cycling over the floats that follow, a clip mask byte), 5 a clear (a
// float). Missing bytes read as 0. Nothing may be written outside the
// target, which is fenced with guard words.
#include "core/cFile.h"
#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"
#include "engine/render/eOcclusionCmdBuffer.h"
#include "engine/render/eOcclusionMesh.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    float Float()
    {
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    // Braces read the four in order, whichever compiler built this.
    mVec4 Vec() { return mVec4{Float(), Float(), Float(), Float()}; }
    mMatrix4 Matrix()
    {
        mMatrix4 m;
        for (int i = 0; i < 4; ++i)
            m[i] = Vec();
        return m;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

constexpr int kGuard = 64;
constexpr float kGuardValue = -777.0f;

void RunScript(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    const unsigned width = in.Byte(), height = in.Byte();
    std::vector<float> storage(width * height + 2 * kGuard, kGuardValue);
    float* target = storage.data() + kGuard;
    std::vector<mVec4> strip;
    strip.reserve(1020);

    eOcclusionCmdBuffer cmds;
    cmds.Begin();
    cmds.SetTarget(target, width, height);
    cmds.SetClear(1.0f);
    // A budget of vertices keeps each input quick.
    int vertices = 0;
    for (int commands = 0; !in.AtEnd() && commands < 4096 && vertices < 8192; ++commands)
    {
        switch (in.Byte() % 6)
        {
        case 0:
        {
            const mVec4 scale = in.Vec();
            cmds.SetViewport(scale, in.Vec());
            break;
        }
        case 1:
            cmds.SetWorldToClip(in.Matrix());
            break;
        case 2:
            cmds.SetLocalToWorld(in.Matrix());
            break;
        case 3:
        {
            const int n = in.Byte();
            const unsigned mask = in.Byte();
            strip.clear();
            for (int i = 0; i < n; ++i)
                strip.push_back(in.Vec());
            cmds.AddStrip(strip.data(), n, mask);
            vertices += n;
            break;
        }
        case 4:
        {
            const int n = in.Byte() * 4;
            const unsigned mask = in.Byte();
            mVec4 cycle[3];
            for (mVec4& v : cycle)
                v = in.Vec();
            strip.clear();
            for (int i = 0; i < n; ++i)
            {
                mVec4 v = cycle[i % 3];
                v.x += static_cast<float>(i % 7) * 0.1f;
                strip.push_back(v);
            }
            cmds.AddStrip(strip.data(), n, mask);
            vertices += n;
            break;
        }
        default:
            cmds.SetClear(in.Float());
            break;
        }
    }
    cmds.End();
    cmds.RunCmdBuffer();
    for (int i = 0; i < kGuard; ++i)
    {
        if (storage[static_cast<size_t>(i)] != kGuardValue || storage[storage.size() - 1 - static_cast<size_t>(i)] != kGuardValue)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    eGeom::Initialize();
    if ((data[0] & 1) == 0)
    {
        RunScript(data + 1, size - 1);
        return 0;
    }
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    {
        cReadBlock block(file);
        eOcclusionMesh mesh;
        mesh.Read(block);
    }
    file.Close(false);
    return 0;
}
