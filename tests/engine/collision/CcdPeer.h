#pragma once
// The independent GJK/EPA library our narrow phase is checked and timed
// against. Its shapes are described here from the shapes' own definitions
// (extents, radii, vertices), with support functions written for it in
// double precision: they never call our supports.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eSphereShape.h"

#include <ccd/ccd.h>
#include <cmath>

namespace CcdPeer
{
enum class Kind
{
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Hull,
};

struct Shape
{
    Kind kind = Kind::Sphere;
    double pos[3] = {0, 0, 0};
    double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double half[3] = {0, 0, 0}; // box
    double radius = 0;          // sphere, capsule, cylinder
    double length = 0;          // capsule and cylinder half length
    const eConvexHullShape* hull = nullptr;
    double centre[3] = {0, 0, 0}; // a point inside, in the shape's own frame (MPR starts from it)
};

inline Shape Describe(const eShape& s, const mOCS& frame)
{
    Shape out;
    for (int i = 0; i < 3; ++i)
    {
        out.pos[i] = frame.position[i];
        for (int j = 0; j < 3; ++j)
            out.rows[i][j] = frame.basis[i][j];
    }
    if (s.IsA(eBoxShape::Type()))
    {
        out.kind = Kind::Box;
        for (int i = 0; i < 3; ++i)
            out.half[i] = static_cast<const eBoxShape&>(s).m_halfExtents[i];
    }
    else if (s.IsA(eSphereShape::Type()))
    {
        out.kind = Kind::Sphere;
        out.radius = s.m_shapeRadius;
    }
    else if (s.IsA(eCapsuleShape::Type()))
    {
        out.kind = Kind::Capsule;
        out.radius = static_cast<const eCapsuleShape&>(s).m_radius;
        out.length = static_cast<const eCapsuleShape&>(s).m_halfLength;
    }
    else if (s.IsA(eCylinderShape::Type()))
    {
        out.kind = Kind::Cylinder;
        out.radius = static_cast<const eCylinderShape&>(s).m_radius;
        out.length = static_cast<const eCylinderShape&>(s).m_halfHeight;
    }
    else
    {
        out.kind = Kind::Hull;
        out.hull = static_cast<const eConvexHullShape*>(&s);
        const int count = out.hull->m_vertices.GetSize();
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < 3; ++j)
                out.centre[j] += out.hull->m_vertices[i][j] / count;
    }
    return out;
}

inline double Sign(double v)
{
    return v >= 0 ? 1.0 : -1.0;
}

inline void Support(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out)
{
    const Shape& s = *static_cast<const Shape*>(object);
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = s.rows[i][0] * dir->v[0] + s.rows[i][1] * dir->v[1] + s.rows[i][2] * dir->v[2];
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double p[3] = {0, 0, 0};
    switch (s.kind)
    {
    case Kind::Box:
        for (int i = 0; i < 3; ++i)
            p[i] = Sign(d[i]) * s.half[i];
        break;
    case Kind::Sphere:
    case Kind::Capsule:
        for (int i = 0; i < 3 && len > 0; ++i)
            p[i] = d[i] / len * s.radius;
        if (s.kind == Kind::Capsule)
            p[2] += Sign(d[2]) * s.length;
        break;
    case Kind::Cylinder:
    {
        const double r = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        if (r > 0)
        {
            p[0] = d[0] / r * s.radius;
            p[1] = d[1] / r * s.radius;
        }
        p[2] = Sign(d[2]) * s.length;
        break;
    }
    case Kind::Hull:
    {
        double best = -1e300;
        for (int i = 0; i < s.hull->m_vertices.GetSize(); ++i)
        {
            const mVec3& v = s.hull->m_vertices[i];
            const double value = v.x * d[0] + v.y * d[1] + v.z * d[2];
            if (value > best)
            {
                best = value;
                p[0] = v.x;
                p[1] = v.y;
                p[2] = v.z;
            }
        }
        break;
    }
    }
    for (int j = 0; j < 3; ++j)
        out->v[j] = s.pos[j] + p[0] * s.rows[0][j] + p[1] * s.rows[1][j] + p[2] * s.rows[2][j];
}

// The shape's inner point in the world, for MPR.
inline void Centre(const void* object, ccd_vec3_t* out)
{
    const Shape& s = *static_cast<const Shape*>(object);
    for (int j = 0; j < 3; ++j)
        out->v[j] = s.pos[j] + s.centre[0] * s.rows[0][j] + s.centre[1] * s.rows[1][j] + s.centre[2] * s.rows[2][j];
}

// The overlap of two shapes' projections on the unit direction d: how far
// the second must move along d to clear the first.
inline double Overlap(const Shape& a, const Shape& b, const double* d)
{
    ccd_vec3_t dir, back, p;
    for (int i = 0; i < 3; ++i)
    {
        dir.v[i] = d[i];
        back.v[i] = -d[i];
    }
    auto dot = [d](const ccd_vec3_t& v) { return v.v[0] * d[0] + v.v[1] * d[1] + v.v[2] * d[2]; };
    Support(&a, &dir, &p);
    const double maxA = dot(p);
    Support(&b, &back, &p);
    const double minB = dot(p);
    return maxA - minB;
}

inline ccd_t Settings()
{
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = &Support;
    ccd.support2 = &Support;
    ccd.center1 = &Centre;
    ccd.center2 = &Centre;
    ccd.max_iterations = 1000;
    ccd.epa_tolerance = 1e-5;
    return ccd;
}
} // namespace CcdPeer
