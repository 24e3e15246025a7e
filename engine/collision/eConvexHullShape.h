#pragma once
// A convex polyhedron: its vertices, its faces as counter-clockwise polygons
// over vertex ids, its edges, and the distinct face normals and edge
// directions that the separating-axis tests use as candidate axes (parallel
// faces and edges are tested once). Vertex ids are bytes: at most 256
// vertices, 256 faces and 256 face ids in all.
#include "core/cArray.h"
#include "engine/collision/eShape.h"

#include <cstdint>

// A face: its run in the face ids and its outward normal, the entry of the
// distinct normals, negated when `negated` is 1.
struct eConvexHullFace
{
    uint8_t firstId;
    uint8_t idCount;
    uint8_t normalIndex;
    uint8_t negated;
};

// An undirected edge between two vertices, with its distinct direction.
struct eConvexHullEdge
{
    uint8_t vertexA;
    uint8_t vertexB;
    uint8_t directionIndex;
};

class eConvexHullShape : public eShape
{
    C_REFLECTED_CLASS(eConvexHullShape, eShape)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr int kMaxVertices = 256;

    explicit eConvexHullShape(cBase* owner = nullptr) : eShape(owner) {}
    ~eConvexHullShape() override = default;

    E_SHAPE_COLLIDE_ROWS
    using eShape::GetProjectedMinMax;
    using eShape::GetSupport;

    // A block of version 1: the base block, the vertices, the distinct face
    // normals and edge directions, the face ids, the face and the edge
    // records. Every count is checked against the bytes left and every id and
    // index against its list before the hull takes the block; a block that
    // fails is skipped and the hull keeps what it held.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // Builds the hull from arrays: edgePairs holds two vertex ids per edge,
    // faceIds the ids of all faces in turn, faceCounts one count per face.
    // The distinct directions are found here.
    void MakeShape(int vertexCount, int edgeCount, int idCount, int faceCount, const mVec3* vertices,
                   const unsigned char* edgePairs, const unsigned char* faceIds, const unsigned char* faceCounts);
    // A ten-sided prism standing on local z.
    void MakeCylinder(float radius, float halfHeight);

    int GetFaceNormalCount() const { return m_faceNormals.GetSize(); }
    int GetEdgeNormalCount() const { return m_edgeDirections.GetSize(); }
    void GetLocalFaceNormal(int i, mVec3* out) const { *out = m_faceNormals[i]; }
    void GetLocalEdgeNormal(int i, mVec3* out) const { *out = m_edgeDirections[i]; }
    void GetFaceNormal(int i, const mOCS& frame, mVec3* out) const { out->Xform(m_faceNormals[i], frame.basis); }
    void GetEdgeNormal(int i, const mOCS& frame, mVec3* out) const
    {
        out->Xform(m_edgeDirections[i], frame.basis);
    }

    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal,
                 float* distance) const override;
    bool CastSphere(const mSphere& sphere, const mCollideInfo& sweep, const eCollisionInfo& info, mVec3* point,
                    mVec3* normal, float* distance) const override;
    // Every hit of every sphere files a contact; the answer is false (the
    // contacts live in the collector).
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* sweeps, const eCollisionInfo& info,
                          eContactCollector* collector) const override;
    float GetShapeRadius() const override;
    // A hull without vertices gives an empty (inverted) box at the frame.
    void GetAABB(mBox* box, const mOCS& frame) const override;

    void GetInertialTensor(float mass, mVec3* out) const override;
    float GetVolume() const override;
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                             mVec3* centre) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
    // Also the projection of the centre.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max, float* centre) const;
    void GetLocalProjectedMinMax(const mVec3& axis, float* min, float* max) const;
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override;
    // A face within about 1 degree of the negated direction, else the lowest
    // edge within about 1 degree of perpendicular unless a vertex lies
    // strictly lower, else the lowest vertex (the first on ties).
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* out) const override;
    // The same in local space, an edge valued by its second vertex.
    void GetLocalSupport(const mVec3& dir, eCollisionSupport* out) const;

    int GetNumFaces() const { return m_faces.GetSize(); }
    int GetNumEdges() const { return m_edges.GetSize(); }

    cArray<mVec3> m_vertices;
    cArray<mVec3> m_faceNormals;
    cArray<mVec3> m_edgeDirections;
    mVec3 m_center = mVec3::Zero(); // the mean of the vertices
    cArray<unsigned char> m_faceVertexIds;
    cArray<eConvexHullFace> m_faces;
    cArray<eConvexHullEdge> m_edges;

private:
    template <class Fn>
    void ForEachFanTriangle(Fn fn) const;
    mVec3 GetOutwardNormal(const eConvexHullFace& face) const;
    void Accumulate(class eConvexHullUtil* util) const;
    void GetFeatureSupport(const mVec3& dir, bool edgeByLower, const mOCS* frame, eCollisionSupport* out) const;
    // Computed on first request; 0: not yet.
    mutable float m_volume = 0.0f;
};
