#include "engine/platform/wii/eNormalTable.h"

#include "core/cEndian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace
{
struct Dir
{
    double x, y, z;
};

Dir Normalize(const Dir& d)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

// The point t of the way along the great arc from a to b.
Dir Slerp(const Dir& a, const Dir& b, double t)
{
    const double cosine = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    const double angle = std::acos(cosine);
    const double s = std::sin(angle);
    const double wa = std::sin((1.0 - t) * angle) / s;
    const double wb = std::sin(t * angle) / s;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

constexpr int kFrequency = 5;

struct Table
{
    std::array<eNormalTable::eEntry, eNormalTable::kNumNormals> entries;
    alignas(32) std::array<uint8_t, eNormalTable::kNumNormals * 16> image;
};

// The icosahedron stands on a vertex at +z: an upper ring of five at
// azimuths 0, 72, ... degrees and height 1/sqrt(5), a lower ring halfway
// between them at the opposite height, and a vertex at -z. Edge points are
// spaced evenly along their arcs; a face's inner points lie on the arcs
// between the points of its two edges from its apex (the vertex that is
// alone in its ring), evenly spaced. The points are ordered by height, then
// by azimuth, with the upper ring's second vertex at 10 and the point of
// the face below azimuth 180 nearest the lower vertex at 251.
Table Build()
{
    const double pi = std::acos(-1.0);
    const double h = 1.0 / std::sqrt(5.0);
    const double r = 2.0 / std::sqrt(5.0);
    Dir v[12];
    v[0] = {0.0, 0.0, 1.0};
    for (int i = 0; i < 5; ++i)
    {
        const double up = 2.0 * pi * i / 5.0;
        const double down = up + pi / 5.0;
        v[1 + i] = {r * std::cos(up), r * std::sin(up), h};
        v[6 + i] = {r * std::cos(down), r * std::sin(down), -h};
    }
    v[11] = {0.0, 0.0, -1.0};

    // Faces as (apex, left, right).
    int faces[20][3];
    for (int i = 0; i < 5; ++i)
    {
        const int u0 = 1 + i, u1 = 1 + (i + 1) % 5;
        const int d0 = 6 + i, dPrev = 6 + (i + 4) % 5;
        faces[i][0] = 0, faces[i][1] = u0, faces[i][2] = u1;            // top cap
        faces[5 + i][0] = d0, faces[5 + i][1] = u0, faces[5 + i][2] = u1; // band, apex below
        faces[10 + i][0] = u0, faces[10 + i][1] = dPrev, faces[10 + i][2] = d0; // band, apex above
        faces[15 + i][0] = 11, faces[15 + i][1] = d0, faces[15 + i][2] = 6 + (i + 1) % 5; // bottom cap
    }

    std::array<Dir, eNormalTable::kNumNormals> points;
    int n = 0;
    for (const Dir& d : v)
        points[n++] = d;
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
        {
            const double dot = v[a].x * v[b].x + v[a].y * v[b].y + v[a].z * v[b].z;
            if (dot < 0.4) // neighbours only (1/sqrt(5) apart)
                continue;
            for (int k = 1; k < kFrequency; ++k)
                points[n++] = Slerp(v[a], v[b], static_cast<double>(k) / kFrequency);
        }
    for (const auto& f : faces)
        for (int row = 2; row < kFrequency; ++row)
        {
            const double t = static_cast<double>(row) / kFrequency;
            const Dir left = Slerp(v[f[0]], v[f[1]], t);
            const Dir right = Slerp(v[f[0]], v[f[2]], t);
            for (int j = 1; j < row; ++j)
                points[n++] = Normalize(Slerp(left, right, static_cast<double>(j) / row));
        }

    // Height first (rounded, so that points of one height compare equal),
    // then azimuth from 0 to 360 degrees.
    auto key = [pi](const Dir& d) {
        const double height = std::round(d.z * 1e6);
        double azimuth = std::atan2(d.y, d.x);
        if (azimuth < -1e-9)
            azimuth += 2.0 * pi;
        return std::pair<double, double>(-height, std::round(azimuth * 1e6));
    };
    std::sort(points.begin(), points.begin() + n, [&](const Dir& a, const Dir& b) { return key(a) < key(b); });
    // The two entries the data names, moved to their places.
    auto place = [&](int index, const Dir& wanted) {
        int best = 0;
        double bestDot = -2.0;
        for (int i = 0; i < n; ++i)
        {
            const double dot = points[i].x * wanted.x + points[i].y * wanted.y + points[i].z * wanted.z;
            if (dot > bestDot)
                bestDot = dot, best = i;
        }
        std::swap(points[best], points[index]);
    };
    place(10, v[2]);
    place(eNormalTable::kNumNormals - 1, Normalize({-1.0, 0.0, -0.0976}));

    Table table{};
    for (int i = 0; i < n; ++i)
    {
        eNormalTable::eEntry& e = table.entries[i];
        e = {static_cast<float>(points[i].x), static_cast<float>(points[i].y), static_cast<float>(points[i].z), 0};
        uint8_t* out = &table.image[static_cast<size_t>(i) * 16];
        cStoreBE32(out, std::bit_cast<uint32_t>(e.x));
        cStoreBE32(out + 4, std::bit_cast<uint32_t>(e.y));
        cStoreBE32(out + 8, std::bit_cast<uint32_t>(e.z));
    }
    return table;
}

const Table& GetTable()
{
    static const Table s_table = Build();
    return s_table;
}
} // namespace

const eNormalTable::eEntry* const eNormalTable::s_normalTable = GetTable().entries.data();
const uint8_t* const eNormalTable::s_normalTableImage = GetTable().image.data();
