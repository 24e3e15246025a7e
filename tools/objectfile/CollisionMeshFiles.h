#pragma once
// Writes collision mesh-shape blocks for the demo disc, tests, benchmarks and
// fuzz seeds: a triangle soup with surfaces laid out as tri-lists of bounded
// size under a ternary bounding tree, or any layout laid by hand, in
// versions 6, 7 and 8.
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace MeshFile
{
using Vec = std::array<float, 3>;

struct Triangle
{
    Vec corners[3];
    uint16_t surface = 0;
    uint16_t flags = 0x3F; // every edge and corner active
};

struct TriangleRecord
{
    uint16_t vertex[3];
    uint16_t normal[3];
    uint16_t plane;
    uint16_t flags;
};

struct Box
{
    Vec min, max;
};

struct Node
{
    uint32_t link;
    uint32_t box;
};

struct TriList
{
    uint32_t firstTriangle, vertexBase, planeBase, normalBase, box;
    uint16_t countFlags, surface;
};

// The arrays of a block as stored. A normal is the packed word (versions 6
// and 7) and its three stored components (version 8).
struct Layout
{
    uint16_t headerValue = 0;
    std::vector<Vec> vertices;
    std::vector<std::array<uint32_t, 3>> normals;
    std::vector<std::array<float, 4>> planes; // normal, d
    std::vector<TriangleRecord> triangles;
    std::vector<Box> boxes;
    std::vector<Node> nodes;
    std::vector<TriList> triLists;
};

// The soup as tri-lists of at most maxPerList triangles of one surface (in
// the soup's order), each with its own corners, plane and box; leaves of up
// to two tri-lists under a tree of up to three children per node. Every
// triangle gets one normal, (0, 0, 1).
Layout Build(const std::vector<Triangle>& soup, int maxPerList = 32);

// A grid of n by n quads (2 n^2 triangles) in the plane z = 0, surfaces
// cycling through surfaceCount.
std::vector<Triangle> Grid(int n, float cell = 1.0f, int surfaceCount = 1);
// The grid of cell 1 raised into rolling hills (heights within about 3.5 of
// z = 0), the same corner always at the same height. The cells' triangle
// pairs come in Morton (Z) order of their cells, so consecutive tri-lists,
// and the ranges of them that Build puts under one node, are compact
// blocks of the grid.
std::vector<Triangle> HeightField(int n);

// Writes the block of the version; base writes the nested shape block (a
// version-1 base block at the identity frame when empty).
void Write(ObjectFileWriter& w, const Layout& layout, uint32_t version = 8,
           const std::function<void(ObjectFileWriter&)>& base = {});
} // namespace MeshFile
