/*
 * Turns a triangle soup into flat arrays and writes them as one versioned block. Build cuts the
 * soup into tri-lists, copies corners and planes per triangle, then lets BuildNode lay a bounding
 * tree over pairs of those lists. Records refer to each other by index, and a triangle's 16-bit
 * indices count from its list's bases, so the order in which the arrays grow matters. Grid and
 * HeightField produce soups to feed Build, and Write stores any Layout, whether built or filled by
 * hand.
 */
#include "tools/objectfile/CollisionMeshFiles.h"

#include <algorithm>
#include <cmath>

namespace MeshFile
{
namespace
{
Vec Sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Needs at least one point, because the box starts as points[0] and grows from there.
Box Bounds(const Vec* points, size_t count)
{
    Box box{points[0], points[0]};
    for (size_t i = 1; i < count; ++i)
        for (int a = 0; a < 3; ++a)
        {
            box.min[a] = std::min(box.min[a], points[i][a]);
            box.max[a] = std::max(box.max[a], points[i][a]);
        }
    return box;
}

Box Merge(const Box& a, const Box& b)
{
    Box out = a;
    for (int i = 0; i < 3; ++i)
    {
        out.min[i] = std::min(a.min[i], b.min[i]);
        out.max[i] = std::max(a.max[i], b.max[i]);
    }
    return out;
}

// Fills node `index` over leaves [first, last) of two tri-lists each.
void BuildNode(Layout& layout, uint32_t index, int first, int last, const std::vector<Box>& listBoxes)
{
    // The last leaf may own a single tri-list, so the range is clamped to the real list count:
    // with 5 lists, leaf 2 covers list 4 only.
    const int lists = static_cast<int>(layout.triLists.size());
    Box box = listBoxes[static_cast<size_t>(2 * first)];
    for (int l = 2 * first; l < std::min(2 * last, lists); ++l)
        box = Merge(box, listBoxes[static_cast<size_t>(l)]);
    // The node's box goes after whatever boxes exist already. Build stores the tri-list boxes
    // first, so node boxes follow them in the order nodes are visited.
    layout.nodes[index].box = static_cast<uint32_t>(layout.boxes.size());
    layout.boxes.push_back(box);
    if (last - first == 1)
    {
        // A leaf link is the plain index of its first tri-list with none of the child bits set,
        // which is what tells it from an inner node.
        layout.nodes[index].link = static_cast<uint32_t>(2 * first);
        return;
    }
    const int children = std::min(3, last - first);
    // The children are reserved side by side before any recursion, so one index reaches them all;
    // deeper nodes land behind them. Since resize may move the array, nodes are addressed by index
    // and no reference is held across it.
    const uint32_t firstChild = static_cast<uint32_t>(layout.nodes.size());
    layout.nodes.resize(layout.nodes.size() + static_cast<size_t>(children));
    static const uint32_t kBits[3] = {0x80000000u, 0x40000000u, 0x20000000u};
    uint32_t link = firstChild;
    int begin = first;
    for (int c = 0; c < children; ++c)
    {
        // Integer division spreads the leaves evenly and ends exactly at last. For 7 leaves and 3
        // children the ends are 2, 4 and 7, giving 2, 2 and 3 leaves; no child is empty because
        // children never exceeds the leaf count.
        const int end = first + (last - first) * (c + 1) / children;
        // One high bit per child present, with the first child's index below them: a root with
        // three children starting at node 1 gets 0xE0000001, with two 0xC0000001.
        link |= kBits[c];
        BuildNode(layout, firstChild + static_cast<uint32_t>(c), begin, end, listBoxes);
        begin = end;
    }
    layout.nodes[index].link = link;
}
} // namespace

Layout Build(const std::vector<Triangle>& soup, int maxPerList)
{
    Layout layout;
    std::vector<Box> listBoxes;
    size_t i = 0;
    while (i < soup.size())
    {
        TriList list{};
        list.firstTriangle = static_cast<uint32_t>(layout.triangles.size());
        list.vertexBase = static_cast<uint32_t>(layout.vertices.size());
        list.planeBase = static_cast<uint32_t>(layout.planes.size());
        list.normalBase = 0;
        list.surface = soup[i].surface;
        std::vector<Vec> corners;
        uint16_t count = 0;
        // A list closes when it is full or the surface changes, so 70 triangles of one surface at
        // 32 per list give 32, 32 and 6. maxPerList must be at least 1 for the outer loop to
        // advance, and below 128 so that the count stays clear of the 0x80 flag added later.
        for (; i < soup.size() && count < maxPerList && soup[i].surface == list.surface; ++i, ++count)
        {
            const Triangle& t = soup[i];
            const Vec e1 = Sub(t.corners[1], t.corners[0]);
            const Vec e2 = Sub(t.corners[2], t.corners[0]);
            Vec n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // A triangle without area has length 0; skipping the division keeps its normal at zero
            // instead of NaN.
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 0.0f)
                n = {n[0] / length, n[1] / length, n[2] / length};
            // Relative to the list's vertexBase. Corners are not shared between triangles, so the
            // k-th triangle of a list uses vertices 3k to 3k + 2.
            const uint16_t v = static_cast<uint16_t>(layout.vertices.size() - list.vertexBase);
            for (const Vec& c : t.corners)
            {
                layout.vertices.push_back(c);
                corners.push_back(c);
            }
            const uint16_t plane = static_cast<uint16_t>(layout.planes.size() - list.planeBase);
            const Vec& p0 = t.corners[0];
            // The fourth value is the normal's dot product with a corner, so points p on the plane
            // satisfy n · p = d.
            layout.planes.push_back({n[0], n[1], n[2], n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]});
            const uint16_t corners3[3] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
            layout.triangles.push_back({{corners3[0], corners3[1], corners3[2]}, {0, 0, 0}, plane, t.flags});
        }
        list.countFlags = count;
        listBoxes.push_back(Bounds(corners.data(), corners.size()));
        list.box = static_cast<uint32_t>(layout.boxes.size());
        layout.boxes.push_back(listBoxes.back());
        layout.triLists.push_back(list);
    }
    layout.normals.push_back({0, 0, 256});
    // An empty soup yields the single normal and no nodes; BuildNode needs at least one list box
    // to start from.
    if (layout.triLists.empty())
        return layout;
    // Leaves of two tri-lists, the second (or a lone one) flagged last.
    const int leaves = static_cast<int>((layout.triLists.size() + 1) / 2);
    // The clamp picks the lone list of an odd tail: 5 lists make 3 leaves, and lists 1, 3 and 4
    // get the flag.
    for (int l = 0; l < leaves; ++l)
        layout.triLists[std::min(static_cast<size_t>(2 * l + 1), layout.triLists.size() - 1)].countFlags |= 0x80;
    // The root must exist before BuildNode fills it, and it stays at index 0.
    layout.nodes.resize(1);
    BuildNode(layout, 0, 0, leaves, listBoxes);
    return layout;
}

std::vector<Triangle> Grid(int n, float cell, int surfaceCount)
{
    std::vector<Triangle> soup;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float x0 = static_cast<float>(x) * cell, y0 = static_cast<float>(y) * cell;
            const float x1 = x0 + cell, y1 = y0 + cell;
            // Both triangles of a cell share a surface, counted row by row; surfaceCount must not
            // be 0. Their corners run counterclockwise seen from +z, so Build derives the normal
            // (0, 0, 1) for them.
            const uint16_t surface = static_cast<uint16_t>((y * n + x) % surfaceCount);
            soup.push_back({{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}}, surface});
            soup.push_back({{{x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, surface});
        }
    return soup;
}

std::vector<Triangle> HeightField(int n)
{
    const std::vector<Triangle> grid = Grid(n);
    // Interleaves the low 16 bits of each coordinate, x into the even bits and y into the odd
    // ones: x = 3, y = 1 gives 5 + 2 = 7.
    auto morton = [](uint32_t x, uint32_t y) {
        uint64_t code = 0;
        for (int b = 0; b < 16; ++b)
            code |= (uint64_t{(x >> b) & 1u} << (2 * b)) | (uint64_t{(y >> b) & 1u} << (2 * b + 1));
        return code;
    };
    std::vector<std::pair<uint64_t, int>> cells;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            cells.push_back({morton(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), y * n + x});
    std::sort(cells.begin(), cells.end());
    std::vector<Triangle> soup;
    for (const auto& cell : cells)
        for (int k = 0; k < 2; ++k)
        {
            // Grid emits two triangles per cell in row order, so cell index i owns triangles 2i
            // and 2i + 1.
            Triangle t = grid[static_cast<size_t>(2 * cell.second + k)];
            // The height depends on x and y alone, so cells that meet at a corner agree without
            // sharing vertices.
            for (Vec& c : t.corners)
                c[2] = 3.0f * std::sin(c[0] * 0.21f) * std::cos(c[1] * 0.17f) + 0.5f * std::sin(c[0] * 1.3f + c[1]);
            soup.push_back(t);
        }
    return soup;
}

void Write(ObjectFileWriter& w, const Layout& layout, uint32_t version,
           const std::function<void(ObjectFileWriter&)>& base)
{
    w.BeginBlock(version);
    // A supplied base has to write its whole nested block, including begin and end; nothing is
    // added around it here.
    if (base)
        base(w);
    else
    {
        w.BeginBlock(1);
        w.Name("mesh", 0);
        w.S32(0).S32(-1);
        w.Vec3(0, 0, 0).Vec3(1, 0, 0).Vec3(0, 1, 0).Vec3(0, 0, 1);
        w.EndBlock();
    }
    w.U16(layout.headerValue);
    // Only version 6 has these two vectors between the header value and the vertex count.
    if (version == 6)
        w.Vec3(1, 2, 3).Vec3(4, 5, 6);
    w.U32(static_cast<uint32_t>(layout.vertices.size()));
    for (const Vec& v : layout.vertices)
        w.Vec3(v[0], v[1], v[2]);
    w.U32(static_cast<uint32_t>(layout.normals.size()));
    for (const auto& n : layout.normals)
    {
        // Before version 8 the components share one word: 11 bits, 11 bits and 10 bits from the
        // top. The first needs no mask because the shift drops its excess bits. (1, 2, 3) becomes
        // 0x200803.
        if (version >= 8)
            w.U32(n[0]).U32(n[1]).U32(n[2]);
        else
            w.U32((n[0] << 21) | ((n[1] & 0x7FFu) << 10) | (n[2] & 0x3FFu));
    }
    w.U32(static_cast<uint32_t>(layout.planes.size()));
    for (const auto& p : layout.planes)
        w.F32(p[0]).F32(p[1]).F32(p[2]).F32(p[3]);
    w.U32(static_cast<uint32_t>(layout.triangles.size()));
    for (const TriangleRecord& t : layout.triangles)
        w.U16(t.vertex[0]).U16(t.vertex[1]).U16(t.vertex[2]).U16(t.normal[0]).U16(t.normal[1]).U16(t.normal[2])
            .U16(t.plane).U16(t.flags);
    w.U32(static_cast<uint32_t>(layout.boxes.size()));
    for (const Box& b : layout.boxes)
        w.Vec3(b.min[0], b.min[1], b.min[2]).Vec3(b.max[0], b.max[1], b.max[2]);
    w.U32(static_cast<uint32_t>(layout.nodes.size()));
    for (const Node& n : layout.nodes)
        w.U32(n.link).U32(n.box);
    w.U32(static_cast<uint32_t>(layout.triLists.size()));
    for (const TriList& l : layout.triLists)
        w.U32(l.firstTriangle).U32(l.vertexBase).U32(l.planeBase).U32(l.normalBase).U32(l.box).U16(l.countFlags)
            .U16(l.surface);
    w.EndBlock();
}
} // namespace MeshFile
