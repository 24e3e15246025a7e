#pragma once
// The polytope that EPA grows inside the Minkowski difference of two convex
// shapes: one fixed block, built on the stack for one EPA run, that never
// allocates. Vertices are stored once each (a vertex equal bit for bit to a
// stored one is that one), edges once per unordered pair of vertices, faces
// in creation order; a removed face stays in place, marked invalid, and its
// slot is never reused. Every new face enters the queue with its distance
// from the origin, the nearest on top.
//
// Every pool is bounded: AddVertex and AddEdge answer null and AddFace false,
// with nothing changed, when the room they need is gone.
#include "core/cPriorityQueue.h"
#include "math/mPlane.h"

#include <cstdint>

class eCollisionPolytope
{
public:
    static constexpr int kMaxVertices = 200;
    static constexpr int kMaxEdges = 200;
    static constexpr int kMaxFaces = 200;
    static constexpr int kQueueSize = 1000;

    class eFace;

    class eEdge
    {
    public:
        bool IsDisconnected() const { return !m_face[0] && !m_face[1]; }
        // Face 0 runs the edge from vertex 0 to vertex 1, face 1 backwards.
        eFace* GetFace(int i) const { return m_face[i]; }
        bool HasFace0() const { return m_face[0] != nullptr; }
        const mVec3* GetVert(int i) const { return m_vert[i]; }

    private:
        friend class eCollisionPolytope;
        const mVec3* m_vert[2] = {nullptr, nullptr};
        eFace* m_face[2] = {nullptr, nullptr};
        int m_slot = -1;           // its entry in the edge table
        eEdge* m_nextFree = nullptr;
    };

    class eFace
    {
    public:
        // Three edges in winding order through the vertices a, b, c.
        void Set(eEdge* e0, eEdge* e1, eEdge* e2, const mVec3& a, const mVec3& b, const mVec3& c);
        float GetDistance() const { return m_plane.offset; }
        const mPlane& GetPlane() const { return m_plane; }
        bool IsValid() const { return m_valid; }
        void SetVisiting(bool on) { m_visiting = on; }
        bool IsVisiting() const { return m_visiting; }
        eEdge* GetEdge(int i) const { return m_edges[i]; }
        // The start of edge i as this face runs it.
        const mVec3* GetVertex(int i) const
        {
            const eEdge* e = m_edges[i];
            return e->GetFace(0) == this ? e->GetVert(0) : e->GetVert(1);
        }

    private:
        friend class eCollisionPolytope;
        eEdge* m_edges[3] = {nullptr, nullptr, nullptr};
        mPlane m_plane;
        bool m_valid = false;
        bool m_visiting = false;
    };

    struct eFaceInfo
    {
        eFace* face = nullptr;
        float distance = 0.0f;

        void Set(eFace* f, float d)
        {
            face = f;
            distance = d;
        }
        float GetDistance() const { return distance; }
    };

    using eQueue = cPriorityQueue<eFaceInfo, kQueueSize, cPriorityQueueCompare>;

    eCollisionPolytope();
    eCollisionPolytope(const eCollisionPolytope&) = delete;
    eCollisionPolytope& operator=(const eCollisionPolytope&) = delete;

    // The stored vertex equal to v, or a new one; null when the pool is full.
    const mVec3* AddVertex(const mVec3& v);
    // The edge between the two vertices, or a new one running a -> b; null
    // when the pool is full.
    eEdge* AddEdge(const mVec3* a, const mVec3* b);
    // A face through a, b, c (in winding order), queued by its distance.
    // Refused, with nothing changed, when a corner repeats, the corners
    // span no area (a face without a normal), or an edge already carries a
    // face running it the same way.
    bool AddFace(const mVec3* a, const mVec3* b, const mVec3* c);
    // The same where a and b are the ends of an existing edge.
    bool AddFace(eEdge* edge, const mVec3* a, const mVec3* b, const mVec3* c);
    // Detaches the face from its edges and marks it invalid (once).
    void RemoveFace(eFace* face);
    // Returns an edge to the pool; an edge already returned is left alone.
    void RemoveEdge(eEdge* edge);
    // Whether the corners span a plane whose normal stands clear of
    // rounding.
    static bool HasArea(const mVec3& a, const mVec3& b, const mVec3& c);

    eQueue& GetQueue() { return m_queue; }
    int GetNumFaces() const { return m_numFaces; }
    eFace* GetFace(int i) { return &m_faces[i]; }
    int GetNumVertices() const { return m_numVertices; }
    int GetNumEdges() const { return m_numEdges; }

private:
    static constexpr int kVertexSlots = 512;
    static constexpr int kEdgeSlots = 1024;
    static constexpr int16_t kEmpty = -1;
    static constexpr int16_t kRemoved = -2;

    int VertexIndex(const mVec3* v) const { return int(v - m_vertices); }
    int FindEdgeSlot(int a, int b, bool* found) const;
    // The stored edge between the two vertices, or null.
    eEdge* FindEdge(const mVec3* a, const mVec3* b) const;
    bool AddFaceEdges(eEdge* first, const mVec3* a, const mVec3* b, const mVec3* c);

    mVec3 m_vertices[kMaxVertices];
    eEdge m_edges[kMaxEdges];
    eFace m_faces[kMaxFaces];
    eQueue m_queue;
    int16_t m_vertexTable[kVertexSlots];
    int16_t m_edgeTable[kEdgeSlots];
    eEdge* m_freeEdges = nullptr;
    int m_numVertices = 0;
    int m_numEdges = 0;      // live edges
    int m_numFaces = 0;      // faces created
};
