// GJK decides whether two convex shapes overlap by walking a simplex over
// their Minkowski difference; EPA grows GJK's enclosing tetrahedron into a
// polytope to find the penetration normal and depth. All work is in world
// space.
#include "core/cStack.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionPolytope.h"
#include "engine/collision/eShape.h"
#include "math/mLine.h"

#include <cstring>

namespace
{
constexpr int kGjkIterations = 100;
constexpr int kEpaIterations = 100;
constexpr int kFloodStack = 64;
constexpr int kHorizon = 64;
// GJK's progress test, relative to the size of the points it has met.
constexpr float kProgressTolerance = 1e-5f;

// (a x b) x a: the part of b perpendicular to a, scaled.
mVec3 TripleCross(const mVec3& a, const mVec3& b)
{
    mVec3 c, out;
    c.Cross(a, b);
    out.Cross(c, a);
    return out;
}

void CopySimplex(const mVec3* from, int n, mVec3* to, int* count)
{
    if (to)
        for (int i = 0; i < n; ++i)
            to[i] = from[i];
    if (count)
        *count = n;
}

float MaxAbs(const mVec3& v)
{
    return mMax(mAbs(v.x), mMax(mAbs(v.y), mAbs(v.z)));
}

// A direction at right angles to d (not normalised); zero only for zero d.
mVec3 Across(const mVec3& d)
{
    const float ax = mAbs(d.x), ay = mAbs(d.y), az = mAbs(d.z);
    const mVec3 axis = ax <= ay && ax <= az ? mVec3::XAxis() : (ay <= az ? mVec3::YAxis() : mVec3::ZAxis());
    mVec3 out;
    out.Cross(d, axis);
    return out;
}

bool SameBits(const mVec3& a, const mVec3& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

// Whether the support point w, found along v, reaches further along v than
// every point of the simplex by more than rounding could account for. A
// point that repeats a simplex point, or lies (within the tolerance) in the
// simplex's own extent along v, cannot grow it: the Minkowski difference
// then ends where the simplex does along v.
bool MakesProgress(const mVec3* simplex, int n, const mVec3& w, const mVec3& v, float vLength, float scale)
{
    float reach = simplex[0].Dot(v);
    for (int i = 0; i < n; ++i)
    {
        if (SameBits(simplex[i], w))
            return false;
        reach = mMax(reach, simplex[i].Dot(v));
    }
    return w.Dot(v) - reach > kProgressTolerance * scale * vLength;
}

// GJKGetSupport along v, answering v's length (mVec3::Length) as the
// normalisation found it on the way.
float SupportAlong(const mVec3& v, const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, mVec3* out)
{
    const float lengthSquared = v.LengthSquared();
    mVec3 d = v;
    float length = 0.0f;
    if (lengthSquared != 0.0f)
    {
        length = mSqrt(lengthSquared);
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    mVec3 pa, pb, back;
    back.Negate(d);
    a.GetSupport(d, fa, &pa);
    b.GetSupport(back, fb, &pb);
    out->Sub(pa, pb);
    return length;
}

// The point of segment a-b nearest the origin.
mVec3 ClosestOnSegment(const mVec3& a, const mVec3& b)
{
    mVec3 out;
    mLine::FindClosestPointOnSegment(a, b, mVec3::Zero(), &out);
    return out;
}
} // namespace

void eCollision::GJKGetSupport(const mVec3& dir, const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                               mVec3* out)
{
    mVec3 d = dir;
    d.Normalize();
    mVec3 pa, pb, back;
    back.Negate(d);
    a.GetSupport(d, fa, &pa);
    b.GetSupport(back, fb, &pb);
    out->Sub(pa, pb);
}

bool eCollision::GJK(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, const mVec3& initialDir,
                     int iterationLimit, mVec3* simplexOut, mVec3* closest, int* simplexCount, int* iterations)
{
    mVec3 simplex[4];
    int n = 1;
    GJKGetSupport(initialDir, a, b, fa, fb, &simplex[0]);
    mVec3 v;
    v.Negate(simplex[0]);
    // The direction of the last support: a point it found at the origin
    // shows the difference ends there along it.
    mVec3 last = initialDir.LengthSquared() > 0.0f ? initialDir : mVec3::XAxis();
    float scale = MaxAbs(simplex[0]);
    if (closest)
        *closest = mVec3::Zero();
    for (int i = 0; i < kGjkIterations; ++i)
    {
        if (iterations)
            *iterations = i + 1;
        if (v.LengthSquared() == 0.0f)
        {
            // The origin lies on the simplex: look across it, or along the
            // search that found its only point.
            if (n == 1)
                v = last;
            else
            {
                mVec3 longest;
                longest.Sub(simplex[1], simplex[0]);
                for (int k = 2; k < n; ++k)
                {
                    mVec3 e;
                    e.Sub(simplex[k], simplex[k - 1]);
                    if (e.LengthSquared() > longest.LengthSquared())
                        longest = e;
                }
                v = Across(longest);
                if (v.LengthSquared() == 0.0f)
                    v = last;
            }
        }
        mVec3& w = simplex[n];
        const float vLength = SupportAlong(v, a, b, fa, fb, &w);
        last = v;
        // A NaN support (a shape of NaN extents) also ends the walk, apart.
        if (!(w.Dot(v) >= 0.0f))
        {
            CopySimplex(simplex, n, simplexOut, simplexCount);
            if (closest)
                *closest = v;
            return false;
        }
        scale = mMax(scale, MaxAbs(w));
        if (!MakesProgress(simplex, n, w, v, vLength, scale))
        {
            // The difference reaches the origin along v but no further than
            // the simplex does: the shapes touch, with v from A toward B.
            CopySimplex(simplex, n, simplexOut, simplexCount);
            if (closest)
                *closest = v;
            return true;
        }
        ++n;
        if (i == iterationLimit)
            break;
        if (n == 2)
        {
            const mVec3 newest = simplex[1];
            mVec3 ab, ao;
            ab.Sub(simplex[0], newest);
            ao.Negate(newest);
            if (ab.Dot(ao) <= 0.0f)
            {
                simplex[0] = newest;
                n = 1;
                v = ao;
            }
            else
                v = TripleCross(ab, ao);
        }
        else if (n == 3)
            UpdateSimplexTri(simplex, &n, &v);
        else if (UpdateSimplexTetra(simplex, &n, &v))
        {
            CopySimplex(simplex, n, simplexOut, simplexCount);
            return true;
        }
    }
    CopySimplex(simplex, n, simplexOut, simplexCount);
    return false;
}

void eCollision::UpdateSimplexTri(mVec3* s, int* count, mVec3* dir)
{
    const mVec3 a = s[2], b = s[1], c = s[0];
    mVec3 ab, ac, ao, abc, t;
    ab.Sub(b, a);
    ac.Sub(c, a);
    ao.Negate(a);
    abc.Cross(ab, ac);
    auto abRule = [&]() {
        if (ab.Dot(ao) <= 0.0f)
        {
            s[0] = a;
            *count = 1;
            *dir = ao;
        }
        else
        {
            s[0] = b;
            s[1] = a;
            *count = 2;
            *dir = TripleCross(ab, ao);
        }
    };
    t.Cross(abc, ac);
    if (t.Dot(ao) > 0.0f)
    {
        if (ac.Dot(ao) > 0.0f)
        {
            s[0] = c;
            s[1] = a;
            *count = 2;
            *dir = TripleCross(ac, ao);
        }
        else
            abRule();
        return;
    }
    t.Cross(ab, abc);
    if (t.Dot(ao) > 0.0f)
    {
        abRule();
        return;
    }
    if (abc.Dot(ao) > 0.0f)
        *dir = abc;
    else
    {
        s[0] = b;
        s[1] = c;
        dir->Negate(abc);
    }
}

bool eCollision::UpdateClosestTri(const mVec3& u, const mVec3& v, const mVec3& a, const mVec3& p1, const mVec3& p2,
                                  const mVec3& ao, float* bestSq, mVec3* bestSimplex, int* count, mVec3* dir)
{
    mVec3 n;
    n.Cross(v, u);
    if (n.Dot(ao) <= 0.0f)
        return false;
    const float d00 = u.Dot(u), d11 = v.Dot(v), d01 = u.Dot(v);
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f)
        return false;
    const float aov = ao.Dot(v), aou = ao.Dot(u);
    const float s = (aov * d00 - aou * d01) / denominator;
    const float t = (aou * d11 - aov * d01) / denominator;
    const float r = 1.0f - s - t;
    mVec3 point;
    if (r >= 0.0f && s >= 0.0f && t >= 0.0f)
        point.AddScaled(a, r, p1, t, p2, s);
    else if (r >= 0.0f && t >= 0.0f)
        point = ClosestOnSegment(a, p1);
    else if (t > 0.0f && s >= 0.0f)
        point = ClosestOnSegment(p1, p2);
    else if (s >= 0.0f && r >= 0.0f)
        point = ClosestOnSegment(p2, a);
    else if (r < 0.0f && t < 0.0f)
        point = p2;
    else if (r < 0.0f)
        point = p1;
    else
        point = a;
    const float sq = point.LengthSquared();
    if (sq < *bestSq)
    {
        *bestSq = sq;
        bestSimplex[0] = p1;
        bestSimplex[1] = p2;
        bestSimplex[2] = a;
        *count = 3;
        *dir = n;
    }
    return true;
}

bool eCollision::UpdateSimplexTetra(mVec3* s, int* count, mVec3* dir)
{
    const mVec3 a = s[3], b = s[2], c = s[1], d = s[0];
    mVec3 ao;
    ao.Negate(a);
    mVec3 ab, ac, ad;
    ab.Sub(b, a);
    ac.Sub(c, a);
    ad.Sub(d, a);
    {
        // The origin behind all three faces that meet at the newest point
        // lies inside: nothing below would change the simplex then, so the
        // closest feature is not looked for.
        mVec3 n1, n2, n3;
        n1.Cross(ac, ad);
        n2.Cross(ad, ab);
        n3.Cross(ab, ac);
        if (n1.Dot(ao) <= 0.0f && n2.Dot(ao) <= 0.0f && n3.Dot(ao) <= 0.0f)
            return true;
    }
    mVec3 best[3] = {a, a, a};
    int bestCount = 1;
    float bestSq = a.LengthSquared();
    mVec3 bestDir = ao;

    for (const mVec3* p : {&b, &c, &d})
    {
        mVec3 e;
        e.Sub(*p, a);
        const float length = e.Normalize();
        mVec3 point;
        point.AddScaled(a, e, mMin(mMax(e.Dot(ao), 0.0f), length));
        const float sq = point.LengthSquared();
        if (sq < bestSq)
        {
            bestSq = sq;
            best[0] = *p;
            best[1] = a;
            bestCount = 2;
            bestDir = TripleCross(e, ao);
        }
    }

    bool outside = false;
    outside |= UpdateClosestTri(ad, ac, a, d, c, ao, &bestSq, best, &bestCount, &bestDir);
    outside |= UpdateClosestTri(ab, ad, a, b, d, ao, &bestSq, best, &bestCount, &bestDir);
    outside |= UpdateClosestTri(ac, ab, a, c, b, ao, &bestSq, best, &bestCount, &bestDir);
    if (!outside)
        return true;
    for (int i = 0; i < bestCount; ++i)
        s[i] = best[i];
    *count = bestCount;
    *dir = bestDir;
    if (bestCount == 3)
        UpdateSimplexTri(s, count, dir);
    return false;
}

void eCollision::EPA(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, const mVec3* simplex,
                     mVec3* normal, float* depth, int iterationLimit, int* iterations)
{
    // The shallower way out along the unit direction n or its opposite: a
    // normal and the distance B must move along it to clear A. The answer
    // where the polytope gives none.
    auto clearAlong = [&](const mVec3& n) {
        mVec3 back, up, down;
        back.Negate(n);
        GJKGetSupport(n, a, b, fa, fb, &up);
        GJKGetSupport(back, a, b, fa, fb, &down);
        const float along = up.Dot(n), against = down.Dot(back);
        *normal = along <= against ? n : back;
        *depth = mMax(0.0f, mMin(along, against));
    };

    // The tetrahedron, wound so that every face looks away from the corner
    // it leaves out.
    mVec3 corner[4] = {simplex[0], simplex[1], simplex[2], simplex[3]};
    mVec3 e1, e2, e3, cross;
    e1.Sub(corner[1], corner[0]);
    e2.Sub(corner[2], corner[0]);
    e3.Sub(corner[3], corner[0]);
    cross.Cross(e1, e2);
    if (cross.Dot(e3) > 0.0f)
    {
        const mVec3 swap = corner[1];
        corner[1] = corner[2];
        corner[2] = swap;
    }
    eCollisionPolytope poly;
    const mVec3* p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = poly.AddVertex(corner[i]);
    const bool closed = poly.AddFace(p[0], p[1], p[2]) && poly.AddFace(p[0], p[2], p[3]) &&
                        poly.AddFace(p[0], p[3], p[1]) && poly.AddFace(p[3], p[2], p[1]);
    if (!closed)
    {
        // A flat tetrahedron (repeated points, or a face of no area) holds
        // no volume to expand: the shapes are judged along the normal of its
        // widest face, or across its longest edge when it is a line.
        mVec3 widest = mVec3::Zero(), longest = mVec3::Zero();
        const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {3, 2, 1}};
        for (const auto& f : faces)
        {
            mVec3 u, w, n;
            u.Sub(corner[f[1]], corner[f[0]]);
            w.Sub(corner[f[2]], corner[f[0]]);
            n.Cross(u, w);
            if (n.LengthSquared() > widest.LengthSquared())
                widest = n;
            for (const mVec3& edge : {u, w})
                if (edge.LengthSquared() > longest.LengthSquared())
                    longest = edge;
        }
        mVec3 n = widest.LengthSquared() > 0.0f ? widest : Across(longest);
        if (n.Normalize() == 0.0f)
            n = mVec3::XAxis();
        clearAlong(n);
        if (iterations)
            *iterations = 0;
        return;
    }

    mVec3 best = simplex[0];
    float bestSq = best.LengthSquared();
    for (int i = 1; i < 4; ++i)
        if (simplex[i].LengthSquared() < bestSq)
        {
            best = simplex[i];
            bestSq = best.LengthSquared();
        }
    // The normal of the face met last: the way out when the best point is
    // (within rounding) the origin itself and so has no direction.
    mVec3 lastNormal = poly.GetFace(0)->GetPlane().GetNormal();
    float scale = 0.0f;
    for (const mVec3& c : corner)
        scale = mMax(scale, MaxAbs(c));
    const float pointless = kProgressTolerance * scale;
    auto useBest = [&]() {
        if (bestSq > pointless * pointless)
        {
            *normal = best;
            normal->Normalize();
            *depth = best.Length();
        }
        else
            clearAlong(lastNormal);
    };
    // The face's plane, or the best point when its normal is (nearly) zero.
    auto useFace = [&](const mPlane& plane) {
        const mVec3 n = plane.GetNormal();
        if (n.ApproxEqual(mVec3::Zero(), 0.00001f))
            useBest();
        else
        {
            *normal = n;
            *depth = plane.GetOffset();
        }
    };

    eCollisionPolytope::eQueue& queue = poly.GetQueue();
    int count = 0;
    bool answered = false;
    while (!answered && !queue.IsEmpty())
    {
        eCollisionPolytope::eFace* face = nullptr;
        eCollisionPolytope::eFaceInfo top;
        while (queue.Pop(&top))
        {
            const float offset = top.face->GetDistance();
            if (top.face->IsValid() && offset * offset <= bestSq)
            {
                face = top.face;
                break;
            }
        }
        if (count >= iterationLimit || !face)
        {
            useBest();
            answered = true;
            break;
        }
        ++count;
        const mPlane plane = face->GetPlane();
        lastNormal = plane.GetNormal();
        mVec3 w;
        GJKGetSupport(plane.GetNormal(), a, b, fa, fb, &w);
        if (plane.Distance(w) < 0.0001f)
        {
            useFace(plane);
            answered = true;
            break;
        }
        if (w.LengthSquared() < bestSq)
        {
            best = w;
            bestSq = w.LengthSquared();
        }

        // Remove every face that w sees, collecting the edges of the hole.
        cStack<eCollisionPolytope::eFace*, kFloodStack> stack;
        eCollisionPolytope::eEdge* horizon[kHorizon];
        int horizonCount = 0;
        bool full = false;
        face->SetVisiting(true);
        stack.Push(face);
        eCollisionPolytope::eFace* f;
        while (!full && stack.Pop(&f))
        {
            if (!f->IsValid())
                continue;
            eCollisionPolytope::eEdge* edges[3] = {f->GetEdge(0), f->GetEdge(1), f->GetEdge(2)};
            f->SetVisiting(false);
            poly.RemoveFace(f);
            for (eCollisionPolytope::eEdge* e : edges)
            {
                if (e->IsDisconnected())
                {
                    poly.RemoveEdge(e);
                    continue;
                }
                eCollisionPolytope::eFace* g = e->HasFace0() ? e->GetFace(0) : e->GetFace(1);
                // A face w lies on (within rounding) goes too: a face from
                // w to one of its edges would have no area.
                const float distance = g->GetPlane().Distance(w);
                if (distance > -pointless)
                {
                    if (!g->IsVisiting())
                    {
                        g->SetVisiting(true);
                        full |= !stack.Push(g);
                    }
                }
                else if (horizonCount < kHorizon)
                    horizon[horizonCount++] = e;
                else
                    full = true;
            }
        }
        // Close the hole with faces from w to the horizon, each running its
        // edge the way the removed face did. When a pool is exhausted the
        // polytope cannot grow: the face being expanded is the answer.
        const mVec3* v = full ? nullptr : poly.AddVertex(w);
        for (int i = 0; v && i < horizonCount; ++i)
        {
            eCollisionPolytope::eEdge* e = horizon[i];
            const bool added = e->HasFace0() ? poly.AddFace(e, e->GetVert(1), e->GetVert(0), v)
                                             : poly.AddFace(e, e->GetVert(0), e->GetVert(1), v);
            if (!added)
                v = nullptr;
        }
        if (!v)
        {
            useFace(plane);
            answered = true;
            break;
        }
    }
    // The queue ran dry just as the next pass would start.
    if (!answered)
        useBest();
    if (iterations)
        *iterations = count;
}

bool eCollision::GetSeperationAxis(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, mVec3* axis)
{
    mVec3 closest;
    if (GJK(a, b, fa, fb, mVec3::XAxis(), kGjkIterations, nullptr, &closest, nullptr, nullptr) ||
        closest.LengthSquared() <= 0.0f)
        return false;
    *axis = closest;
    return true;
}

bool eCollision::GenericConvexCollide(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                                      eCollisionContactInfo* info)
{
    mVec3 simplex[4];
    mVec3 closest;
    int count = 0;
    if (!GJK(a, b, fa, fb, mVec3::XAxis(), kGjkIterations, simplex, &closest, &count, nullptr))
    {
        if (closest.LengthSquared() > 0.0f)
            info->SetSeperationAxis(closest);
        return false;
    }
    mVec3 normal;
    float depth;
    if (count < 4)
    {
        // GJK stopped on the boundary of the difference: the shapes touch.
        normal = closest;
        if (normal.Normalize() == 0.0f)
            normal = mVec3::XAxis();
        depth = 0.0f;
    }
    else
        EPA(a, b, fa, fb, simplex, &normal, &depth, kEpaIterations, nullptr);
    const int before = info->GetNumContacts();
    GenerateShapeContacts(a, b, fa, fb, info, normal, depth, false, mOCS::Identity());
    if (info->GetNumContacts() == before)
        info->SetMaskedContact(true);
    return true;
}
