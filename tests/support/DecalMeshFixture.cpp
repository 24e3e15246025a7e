/*
 * Generates flat triangle lists in the plane z = 0 and passes them to the mesh builder, whose
 * layout File turns into the bytes of an object file. UnitQuad is the one-cell case of Dense.
 */
#include "tests/support/DecalMeshFixture.h"

namespace DecalMesh
{
MeshFile::Layout UnitQuad()
{
    return Dense(1, 1.0f);
}

MeshFile::Layout Dense(int n, float cell, int perList)
{
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(n, cell);
    // The grid starts at the origin; centre it.
    const float offset = 0.5f * static_cast<float>(n) * cell;
    for (MeshFile::Triangle& t : soup)
        for (MeshFile::Vec& c : t.corners)
        {
            c[0] -= offset;
            c[1] -= offset;
        }
    return MeshFile::Build(soup, perList);
}

MeshFile::Layout Strip(int count, float half)
{
    std::vector<MeshFile::Triangle> soup;
    // Strip(4, 1) gives a width of 0.5 and left corners at x = -1, -0.5, 0 and 0.5.
    const float width = 2.0f * half / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
    {
        const float x0 = -half + width * static_cast<float>(i);
        MeshFile::Triangle t;
        t.corners[0] = {x0, -half, 0.0f};
        t.corners[1] = {x0 + width, -half, 0.0f};
        t.corners[2] = {x0 + 0.5f * width, half, 0.0f};
        soup.push_back(t);
    }
    return MeshFile::Build(soup, count);
}

std::vector<uint8_t> File(const MeshFile::Layout& layout)
{
    ObjectFileWriter w;
    MeshFile::Write(w, layout);
    return w.Finish();
}
} // namespace DecalMesh
