/*
 * Loads a plane tree with its hull mesh and answers where points, shapes and segments lie in it.
 * Reading fills local arrays through checking helpers and hands them to the members only once
 * everything has passed. Queries compare their input with a node's plane and go on to the front
 * child, the back child or both until they reach leaf codes. The public Contains joins two of
 * these walks: it classifies a shape first, then sends vertical probes through Intersect to find
 * the surface. Draw uses only the hull arrays, not the tree.
 */
#include "engine/world/eBspTree.h"

#include "core/cReadBlock.h"
#include "engine/collision/eShape.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(eBspTree, "BspTree", 0x25A, &eBspTree::New, nullptr, nullptr, 0)

namespace
{
// Pending nodes of the shape walk, and pending parts of the segment walk:
// a hull is a chain of planes and real trees are shallow, so the stacks only
// hold the other sides of the planes a shape or segment straddles.
constexpr int kShapeStack = 128;
constexpr int kSegmentStack = 64;
// Vertical probes reach this far above and below a shape.
constexpr float kProbeReach = 2048.0f;

// Byte nodes have their leaf codes at the top of the byte range, so 0xFE must become 0xFFFE or it
// would be taken for node 254. Other values, such as 0x10, pass through as node indices.
uint16_t WidenChild(uint8_t b)
{
    return b == 0xFF ? eBspTree::kSolidLeaf : (b == 0xFE ? eBspTree::kEmptyLeaf : b);
}
} // namespace

eBspTree::~eBspTree() = default;

bool eBspTree::ReadNodesAndPlanes(cReadBlock& block, bool bytes, cArray<eBspNode>& nodes, cArray<mPlane>& planes)
{
    uint32_t nodeCount = 0;
    // The count is held against the bytes left in the block before the array is sized, so a
    // corrupt count cannot cause a huge allocation. A node takes three bytes or three 16-bit
    // words. The kMaxNodes limit keeps the highest index at 0xFFFD, below both leaf codes.
    if (!block.Read(nodeCount) || nodeCount < 1 || nodeCount > kMaxNodes ||
        !block.CanHold(nodeCount, bytes ? 3 : 6))
        return false;
    nodes.SetSize(static_cast<int>(nodeCount));
    // Catches an array that did not reach the requested size before the loop indexes it.
    if (nodes.GetSize() != static_cast<int>(nodeCount))
        return false;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        eBspNode& n = nodes[static_cast<int>(i)];
        if (bytes)
        {
            uint8_t plane = 0, back = 0, front = 0;
            if (!block.Read(plane) || !block.Read(back) || !block.Read(front))
                return false;
            n.m_nPlane = plane;
            n.m_nBack = WidenChild(back);
            n.m_nFront = WidenChild(front);
        }
        else if (!block.Read(n.m_nPlane) || !block.Read(n.m_nBack) || !block.Read(n.m_nFront))
        {
            return false;
        }
    }
    uint32_t planeCount = 0;
    // A plane is four floats, 16 bytes. A count of 0 passes here but fails the index check below,
    // because there is at least one node and it must name a plane.
    if (!block.Read(planeCount) || !block.CanHold(planeCount, 16))
        return false;
    planes.SetSize(static_cast<int>(planeCount));
    if (planes.GetSize() != static_cast<int>(planeCount))
        return false;
    for (int i = 0; i < static_cast<int>(planeCount); ++i)
    {
        mPlane& p = planes[i];
        if (!block.Read(p.nx) || !block.Read(p.ny) || !block.Read(p.nz) || !block.Read(p.offset))
            return false;
    }
    // Every index must name a plane or a node, or be its side's leaf code.
    for (int i = 0; i < static_cast<int>(nodeCount); ++i)
    {
        const eBspNode& n = nodes[i];
        // A leaf code on the wrong side needs no test of its own: kSolidLeaf as a front child is
        // 0xFFFF, which is at least nodeCount and so is rejected as a node index.
        if (n.m_nPlane >= planeCount || (n.m_nFront != kEmptyLeaf && n.m_nFront >= nodeCount) ||
            (n.m_nBack != kSolidLeaf && n.m_nBack >= nodeCount))
            return false;
    }
    return true;
}

bool eBspTree::ReadHullMesh(cReadBlock& block, cArray<mVec3>& vertices, cArray<uint16_t>& indices,
                            uint32_t& hullWord)
{
    uint32_t vertexCount = 0;
    if (!block.Read(vertexCount) || !block.CanHold(vertexCount, eStoredFrame::kVec3Size))
        return false;
    vertices.SetSize(static_cast<int>(vertexCount));
    if (vertices.GetSize() != static_cast<int>(vertexCount))
        return false;
    for (int i = 0; i < static_cast<int>(vertexCount); ++i)
        if (!eStoredFrame::ReadVec3(block, vertices[i]))
            return false;
    if (!block.Read(indices))
        return false;
    // Draw looks vertices up through these indices without a check, so each must be in range here.
    // An empty mesh passes, while a single index with no vertices fails.
    for (int i = 0; i < indices.GetSize(); ++i)
        if (indices[i] >= vertexCount)
            return false;
    return block.Read(hullWord);
}

bool eBspTree::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    cArray<eBspNode> nodes;
    cArray<mPlane> planes;
    cArray<mVec3> vertices;
    cArray<uint16_t> indices;
    uint32_t hullWord = 0;
    bool hasMesh = true;
    // The version test comes first, so no field of an unknown layout is read. Only version 1
    // stores its nodes as bytes.
    bool ok = block.IsVersionKnown(kVersion) && ReadNodesAndPlanes(block, version == 1, nodes, planes);
    if (ok && version < 3)
    {
        // Opened only after the planes are consumed, since the nested block starts where they end.
        cReadBlock hull(file);
        uint8_t flag = 0;
        ok = hull.IsValid() && hull.Read(flag);
        // A 0 flag leaves ok true but hasMesh false, so the nodes and planes are replaced further
        // down and the hull members are not.
        hasMesh = flag != 0;
        if (ok && hasMesh)
            ok = ReadHullMesh(hull, vertices, indices, hullWord);
    }
    else if (ok)
    {
        ok = ReadHullMesh(block, vertices, indices, hullWord);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // The first change to the members; each failure has returned before this point, which keeps
    // the old tree whole.
    m_nodes = nodes;
    m_planes = planes;
    if (hasMesh)
    {
        m_hullVertices = vertices;
        m_hullIndices = indices;
        m_nHullWord = hullWord;
    }
    return true;
}

// Leaves the block where it stopped on failure, without skipping it, because the block belongs to
// the caller.
bool eBspTree::ReadOld(cReadBlock& block)
{
    cArray<eBspNode> nodes;
    cArray<mPlane> planes;
    if (!ReadNodesAndPlanes(block, block.GetVersion() == 1, nodes, planes))
        return false;
    m_nodes = nodes;
    m_planes = planes;
    return true;
}

void eBspTree::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eBspTree* other = static_cast<const eBspTree*>(source);
    m_nodes = other->m_nodes;
    m_planes = other->m_planes;
    m_hullVertices = other->m_hullVertices;
    m_hullIndices = other->m_hullIndices;
    m_nHullWord = other->m_nHullWord;
}

// Copies both arrays, so the caller keeps its buffers. The indices are not compared with
// vertexCount; the caller must supply ones that are in range for Draw.
void eBspTree::SetHullData(int vertexCount, const mVec3* vertices, int indexCount, const unsigned short* indices,
                           unsigned hullWord)
{
    m_hullVertices.SetSize(vertexCount);
    for (int i = 0; i < m_hullVertices.GetSize(); ++i)
        m_hullVertices[i] = vertices[i];
    m_hullIndices.SetSize(indexCount);
    for (int i = 0; i < m_hullIndices.GetSize(); ++i)
        m_hullIndices[i] = indices[i];
    m_nHullWord = hullWord;
}

// Follows one path down from node 0. A point exactly on a plane has distance 0 and goes to the
// front: with normal (0, 0, 1) and offset 5, points at z = 7 and z = 5 go front and z = 4 goes
// back.
uint16_t eBspTree::LocatePoint(const mVec3& p) const
{
    const int count = m_nodes.GetSize();
    const int planeCount = m_planes.GetSize();
    int i = 0;
    // A path through a tree visits each node at most once.
    for (int steps = 0; steps < count && i < count; ++steps)
    {
        const eBspNode& n = m_nodes[i];
        if (n.m_nPlane >= planeCount)
            return kNoLeaf;
        const uint16_t next = m_planes[n.m_nPlane].Distance(p) >= 0.0f ? n.m_nFront : n.m_nBack;
        if (next == kEmptyLeaf || next == kSolidLeaf)
            return next;
        i = next;
    }
    return kNoLeaf;
}

// Projects the shape onto each plane's normal and compares that interval with the plane's offset,
// following both children when it straddles. The flags are only ever set, so the caller must clear
// them first, and they may be partly filled when the result is false.
bool eBspTree::Contains(int node, const eShape* shape, const mOCS& relativeFrame, bool* solid, bool* empty) const
{
    const int count = m_nodes.GetSize();
    const int planeCount = m_planes.GetSize();
    uint16_t stack[kShapeStack];
    int top = 0;
    int visits = 0;
    stack[top++] = static_cast<uint16_t>(node);
    while (top > 0)
    {
        const int i = stack[--top];
        // More visits than nodes means that some node was reached twice, so the links form no
        // tree.
        if (i >= count || ++visits > count)
            return false;
        const eBspNode& n = m_nodes[i];
        if (n.m_nPlane >= planeCount)
            return false;
        const mPlane& plane = m_planes[n.m_nPlane];
        float a = 0.0f, b = 0.0f;
        shape->GetProjectedMinMax(plane.GetNormal(), relativeFrame, &a, &b);
        const float d = plane.offset;
        // Tests both ends, so their order does not matter. With an offset of 4, the interval 3 to
        // 5 straddles, while 4 to 6 only touches and counts as front alone.
        const bool front = a >= d && b >= d;
        const bool back = !front && a <= d && b <= d;
        if (!front)
        {
            if (n.m_nBack == kSolidLeaf)
                *solid = true;
            else if (top < kShapeStack)
                stack[top++] = n.m_nBack;
            else
                return false;
        }
        if (!back)
        {
            if (n.m_nFront == kEmptyLeaf)
                *empty = true;
            else if (top < kShapeStack)
                stack[top++] = n.m_nFront;
            else
                return false;
        }
    }
    return true;
}

// Cuts the segment at each plane it crosses and carries, for each end, the index of the plane that
// made it. When a piece lands in the solid leaf, those ends are the possible entry points, so the
// plane of the nearest one is the surface.
bool eBspTree::Intersect(int node, const mVec3& origin, const mVec3& a, const mVec3& b, int planeA, int planeB,
                         bool* hit, float* best, mPlane* surface) const
{
    // A pending part of the segment below a node, or (node -1) a part in
    // the solid leaf whose ends are candidates. Parts are taken last in,
    // first out, so a node's front side is walked wholly before its back
    // side.
    struct Part
    {
        mVec3 a, b;
        int32_t node, planeA, planeB;
    };
    const int count = m_nodes.GetSize();
    const int planeCount = m_planes.GetSize();
    auto candidate = [&](const mVec3& p, int plane) {
        // An end with plane -1 is an end of the caller's segment, not a cut. A segment wholly
        // inside the solid therefore gives no hit when both of its planes are passed as -1.
        if (plane < 0)
            return;
        const float d2 = p.DistanceSquared(origin);
        // Strictly less, so of two equally near points the one met first keeps its plane.
        if (d2 < *best)
        {
            *best = d2;
            *surface = m_planes[plane];
            *hit = true;
        }
    };
    Part stack[kSegmentStack];
    int top = 0;
    int visits = 0;
    stack[top++] = {a, b, node, planeA, planeB};
    auto push = [&](const Part& part) {
        if (top >= kSegmentStack)
            return false;
        stack[top++] = part;
        return true;
    };
    while (top > 0)
    {
        const Part part = stack[--top];
        // Solid back parts wait on the stack instead of being tested at once, so that the front
        // side's candidates come first and win ties.
        if (part.node < 0)
        {
            candidate(part.a, part.planeA);
            candidate(part.b, part.planeB);
            continue;
        }
        if (part.node >= count || ++visits > count)
            return false;
        const eBspNode& n = m_nodes[part.node];
        if (n.m_nPlane >= planeCount)
            return false;
        const mPlane& plane = m_planes[n.m_nPlane];
        const int pi = n.m_nPlane;
        const float dA = plane.Distance(part.a);
        const float dB = plane.Distance(part.b);
        if (dA >= 0.0f && dB >= 0.0f)
        {
            // A part that ends in the empty leaf has no solid to offer and is dropped.
            if (n.m_nFront != kEmptyLeaf && !push({part.a, part.b, n.m_nFront, part.planeA, part.planeB}))
                return false;
        }
        else if (dA <= 0.0f && dB <= 0.0f)
        {
            if (n.m_nBack == kSolidLeaf)
            {
                candidate(part.a, part.planeA);
                candidate(part.b, part.planeB);
            }
            else if (!push({part.a, part.b, n.m_nBack, part.planeA, part.planeB}))
            {
                return false;
            }
        }
        else
        {
            mVec3 m, ab;
            ab.Sub(part.b, part.a);
            // One distance is strictly positive and the other strictly negative here, so the
            // divisor is never 0. With dA = 3 and dB = -1 the cut lies at 3 / 4 of the way from a
            // to b.
            m.AddScaled(part.a, ab, dA / (dA - dB));
            // The back side first onto the stack, so the front is taken
            // first. A back part in the solid leaf offers both its ends, as a
            // segment wholly in it does: where the segment starts behind the
            // plane the solid begins at that start, not at the cut.
            Part backPart = dA > 0.0f ? Part{m, part.b, n.m_nBack, pi, part.planeB}
                                      : Part{part.a, m, n.m_nBack, part.planeA, pi};
            // The leaf code would otherwise be taken for node 65535 and abandon the walk.
            if (n.m_nBack == kSolidLeaf)
                backPart.node = -1;
            if (!push(backPart))
                return false;
            if (n.m_nFront != kEmptyLeaf)
            {
                // The half that starts or ends at the cut takes this plane's index there; its
                // other end keeps the plane it had.
                const Part frontPart = dA > 0.0f ? Part{part.a, m, n.m_nFront, part.planeA, pi}
                                                 : Part{m, part.b, n.m_nFront, pi, part.planeB};
                if (!push(frontPart))
                    return false;
            }
        }
    }
    return true;
}

int eBspTree::Contains(const mOCS& treeFrame, const eShape* shape, const mOCS& shapeFrame, mPlane* surface) const
{
    if (m_nodes.GetSize() == 0 || !shape)
        return kOutside;
    mOCS relative;
    // Puts the shape in tree space, so the walk can use the stored planes without transforming
    // them.
    relative.XformInv(shapeFrame, treeFrame);
    bool solid = false, empty = false;
    if (!Contains(0, shape, relative, &solid, &empty))
        return kOutside;
    // Both leaves reached means partly, only the empty one outside, only the solid one inside.
    int result = solid && empty ? kPartly : (empty ? kOutside : kInside);
    if (!surface || result == kOutside)
        return result;

    mBox box;
    // Measured with the identity frame, so the size follows the shape's own axes and the probe
    // offsets turn with the shape.
    shape->GetAABB(&box, mOCS::Identity());
    mVec3 size;
    size.Sub(box.max, box.min);
    // The first probe goes through the shape's origin, the others one full box size away along its
    // x and y axes: a 2 x 4 box puts them at (2, 0), (-2, 0), (0, 4) and (0, -4).
    static const float kOffsets[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const mVec3 up(0.0f, 0.0f, kProbeReach);
    for (const auto& o : kOffsets)
    {
        const mVec3 local(o[0] * size.x, o[1] * size.y, 0.0f);
        mVec3 probe, top, bottom, a, b;
        probe.Xform(local, shapeFrame);
        // Added after the move to world space, so the probe stays vertical in the world however
        // the shape is turned.
        top.Add(probe, up);
        bottom.Sub(probe, up);
        a.XformInv(top, treeFrame);
        b.XformInv(bottom, treeFrame);
        bool hit = false;
        float best = mBox::kHuge;
        mPlane plane;
        // Distances are measured from a, the upper end, so the entry nearest the top is kept. The
        // first probe that hits decides the surface.
        if (Intersect(0, a, a, b, -1, -1, &hit, &best, &plane) && hit)
        {
            mVec3 normal;
            normal.XformVec(plane.GetNormal(), treeFrame);
            // Moving the plane adds the tree's position along the turned normal: offset 5 with an
            // upward normal and the tree at z = 10 gives 15.
            surface->Set(normal, plane.offset + normal.Dot(treeFrame.position));
            return result;
        }
    }
    // Replaces even a kPartly or kInside result, so a caller that asked for a surface gets a
    // non-zero answer only when *surface was set.
    return kOutside;
}

void eBspTree::Draw(eDrawContext& dc, const eCamera& camera, const mOCS& frame,
                    const eDrawContext::eState& state) const
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    dc.SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    dc.SetColor(eColor(kWhite));
    if (state.m_pMaterial)
        dc.ApplyStatePlatform(camera, state.m_pMaterial, state.m_pTemplate, state.m_nChangeFlags, state.m_nPassIndex,
                              state.m_nVertexFormat, state.m_nVertexType, state.m_nPixelFormat);
    // Whole triangles only: 8 indices draw 2 triangles and the last two are ignored.
    const int triangles = m_hullIndices.GetSize() / 3;
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kTriangles, triangles, triangles * 3,
                     eVertChunk::kPosition | eVertChunk::kColor | eVertChunk::kTexCoord, 0))
        return;
    for (int i = 0; i < triangles * 3; ++i)
    {
        // The chunk has no index list, so a vertex shared by several triangles is written once for
        // each use. The three calls must supply the attributes named in Begin.
        chunk.AddPosition(m_hullVertices[m_hullIndices[i]]);
        chunk.AddColor(kWhite);
        chunk.AddTexCoord(mVec2(0.0f, 0.0f));
    }
    chunk.End();
    chunk.Draw(dc);
}
