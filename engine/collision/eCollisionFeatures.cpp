// Feature contacts: two support features become contact points through the
// 5 x 5 table of feature functions, the polygon and circle clippers and the
// ray-cylinder test they share. The functions compute points only; the
// caller gives every contact its normal and depth.
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactResult.h"
#include "engine/collision/eShape.h"
#include "math/mLine.h"

// Turns the touching features of two shapes into contact records. GenerateShapeContacts asks both
// shapes for a support along opposite directions and hands the pair to GenerateContacts, which
// picks a function by the two feature kinds, lets it fill a local array of point pairs and passes
// each pair on with the caller's normal and depth. The table is shared state and has to be filled
// before the first lookup. It holds one order of each mixed pair, so the other order is served by
// exchanging the arguments and then exchanging the points back.
eCollision::ContactFunc eCollision::s_contactFunc[5][5];

namespace
{
using Kind = eCollisionSupport::eKind;

// Fills the table while the unit starts, before any pair is collided.
struct eContactFunctionsInit
{
    eContactFunctionsInit() { eCollision::InitContactFunctions(); }
} s_contactFunctionsInit;

// Goes through two levels: i counts within the feature, and ids turns it into an index into
// points.
const mVec3& Vertex(const eCollisionSupport* s, int i)
{
    return s->points[s->ids[i]];
}

// Bit i of an edge mask; edges beyond the mask's 32 bits count as real.
bool EdgeActive(unsigned mask, int i)
{
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. With
    // mask 5 (binary 101), edges 0 and 2 are active and edge 1 is not.
    return i >= 32 || ((mask >> i) & 1u) != 0;
}

mVec3 ProjectOntoPlane(const mVec3& p, const mVec3& normal, float offset)
{
    mVec3 out;
    // Needs a unit normal, or the step has the wrong length. With normal (0,1,0), offset 2 and p
    // (3,5,0) the signed distance is 3, so the result is (3,2,0).
    out.AddScaled(p, normal, -(normal.Dot(p) - offset));
    return out;
}

// Drops the point onto the circle's whole plane; the radius is not applied, so the result can lie
// outside the rim.
mVec3 ProjectOntoCircle(const mVec3& p, const eCollisionSupport* circle)
{
    const mVec3& axis = circle->circleFrame.basis.up;
    return ProjectOntoPlane(p, axis, axis.Dot(circle->circleFrame.position));
}

// The plane of a polygon's first three vertices.
void PolygonPlane(const eCollisionSupport* f, mVec3* normal, float* offset)
{
    // Reads three vertices unconditionally, so callers reject features with fewer ids first. The
    // normal follows the vertex order, which the edge tests in Clip and ClipCircle rely on.
    normal->MakeNormal(Vertex(f, 0), Vertex(f, 1), Vertex(f, 2));
    *offset = normal->Dot(Vertex(f, 0));
}

// Used after Clip was called with its arguments exchanged: Clip puts the clipping polygon's point
// in pointA, while a contact function must put its first feature's point there.
void SwapPoints(eContactResult* results, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const mVec3 p = results[i].pointA;
        results[i].pointA = results[i].pointB;
        results[i].pointB = p;
    }
}

// The circle's rim point k: +row1, -row1, +row0, -row0.
mVec3 RimPoint(const eCollisionSupport* c, int k)
{
    const mVec3& row = k < 2 ? c->circleFrame.basis.forward : c->circleFrame.basis.right;
    mVec3 p;
    p.AddScaled(c->circleFrame.position, row, (k & 1) ? -c->circleRadius : c->circleRadius);
    return p;
}

// Appends one contact and returns the new count, which callers feed into the next call. When the
// array is full the contact is dropped and the count stays the same, so callers need no bounds
// check of their own.
int Add(eContactResult* results, int n, const mVec3& a, const mVec3& b, uint16_t codeA, uint16_t codeB)
{
    if (n >= eCollision::kMaxResults)
        return n;
    eContactResult& r = results[n];
    r.pointA = a;
    r.pointB = b;
    // The caller's array starts without set values, so feature and discard are reset along with
    // the points.
    r.feature = eContactFeature();
    r.SetCodes(codeA, codeB);
    r.discard = false;
    return n + 1;
}
} // namespace

void eCollision::InitContactFunctions()
{
    // Clearing first leaves the unlisted orders null, which is how GenerateContacts recognises
    // that it has to exchange the arguments.
    for (auto& row : s_contactFunc)
        for (auto& f : row)
            f = nullptr;
    // Each unordered pair of kinds needs exactly one entry, 15 in all. A pair missing in both
    // orders would make GenerateContacts call a null pointer.
    s_contactFunc[Kind::kPoint][Kind::kPoint] = &GetPointPointContacts;
    s_contactFunc[Kind::kPoint][Kind::kEdge] = &GetPointEdgeContacts;
    s_contactFunc[Kind::kPoint][Kind::kTriangle] = &GetPointTriContacts;
    s_contactFunc[Kind::kPoint][Kind::kFace] = &GetPointFaceContacts;
    s_contactFunc[Kind::kPoint][Kind::kCircle] = &GetPointCircleContacts;
    s_contactFunc[Kind::kEdge][Kind::kEdge] = &GetEdgeEdgeContacts;
    s_contactFunc[Kind::kEdge][Kind::kTriangle] = &GetEdgeTriContacts;
    s_contactFunc[Kind::kEdge][Kind::kFace] = &GetEdgeFaceContacts;
    s_contactFunc[Kind::kEdge][Kind::kCircle] = &GetEdgeCircleContacts;
    s_contactFunc[Kind::kTriangle][Kind::kTriangle] = &GetTriTriContacts;
    s_contactFunc[Kind::kTriangle][Kind::kFace] = &GetTriFaceContacts;
    s_contactFunc[Kind::kTriangle][Kind::kCircle] = &GetTriCircleContacts;
    s_contactFunc[Kind::kFace][Kind::kFace] = &GetFaceFaceContacts;
    s_contactFunc[Kind::kFace][Kind::kCircle] = &GetFaceCircleContacts;
    s_contactFunc[Kind::kCircle][Kind::kCircle] = &GetCircleCircleContacts;
}

void eCollision::GenerateContacts(const eCollisionSupport* a, const eCollisionSupport* b,
                                  eCollisionContactInfo* info, const mVec3& normal, float depth, bool transform,
                                  const mOCS& frame)
{
    // The cast turns a negative kind into a huge unsigned value, so one comparison guards both
    // ends of the table index.
    if (unsigned(a->kind) > Kind::kCircle || unsigned(b->kind) > Kind::kCircle)
        return;
    // A shape without vertices (a hull read with none) offers no feature:
    // its support names no ids, so there is nothing to make contacts from.
    if ((a->kind != Kind::kCircle && a->numIds == 0) || (b->kind != Kind::kCircle && b->numIds == 0))
        return;
    bool swapped = false;
    // For a circle against a point, [kCircle][kPoint] is null, so the lookup falls back to
    // [kPoint][kCircle] and the function receives b as its first feature.
    ContactFunc fn = s_contactFunc[a->kind][b->kind];
    if (!fn)
    {
        fn = s_contactFunc[b->kind][a->kind];
        swapped = true;
    }
    eContactResult results[kMaxResults];
    const int n = swapped ? fn(b, a, results) : fn(a, b, results);

    eCollisionContact contact;
    contact.depth = depth;
    // The normal is a direction, so only the basis applies to it; the points below take the whole
    // frame. It is the caller's normal for a and b, so an exchange of the arguments does not flip
    // it.
    if (transform)
        contact.normal.Xform(normal, frame.basis);
    else
        contact.normal = normal;
    for (int i = 0; i < n; ++i)
    {
        // The functions write the point of their own first feature to pointA. After an exchange
        // that feature is b, so the two are read crosswise to keep pointA on a.
        const mVec3& onA = swapped ? results[i].pointB : results[i].pointA;
        const mVec3& onB = swapped ? results[i].pointA : results[i].pointB;
        if (transform)
        {
            contact.pointA.Xform(onA, frame);
            contact.pointB.Xform(onB, frame);
        }
        else
        {
            contact.pointA = onA;
            contact.pointB = onB;
        }
        contact.feature = results[i].feature;
        info->AddContact(contact);
    }
}

void eCollision::GenerateShapeContacts(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                                       eCollisionContactInfo* info, const mVec3& normal, float depth,
                                       bool transform, const mOCS& frame)
{
    eCollisionSupport sa, sb;
    mVec3 back;
    back.Negate(normal);
    // The opposite directions make the two features face each other, with the normal pointing from
    // b towards a. The contact functions mix points of both supports without converting them, so
    // fa and fb must place the shapes in one common space; frame is applied only to the finished
    // contacts.
    a.GetSupport(back, fa, &sa);
    b.GetSupport(normal, fb, &sb);
    GenerateContacts(&sa, &sb, info, normal, depth, transform, frame);
}

int eCollision::GetPointPointContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                      eContactResult* results)
{
    return Add(results, 0, Vertex(first, 0), Vertex(second, 0), eContactResult::Code(first->kind, first->ids[0], 0),
               eContactResult::Code(second->kind, second->ids[0], 0));
}

int eCollision::GetPointEdgeContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results)
{
    // An edge with no flag set is inactive and produces no contact; the other edge functions apply
    // the same test.
    if (second->edgeFlags == 0)
        return 0;
    const mVec3& p = Vertex(first, 0);
    mVec3 q;
    // The search is limited to the segment, so a point beyond an end is paired with that end
    // vertex.
    mLine::FindClosestPointOnSegment(Vertex(second, 0), Vertex(second, 1), p, &q);
    return Add(results, 0, p, q, eContactResult::Code(first->kind, first->ids[0], 0),
               eContactResult::Code(second->kind, second->ids[0], second->ids[1]));
}

int eCollision::GetPointTriContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results)
{
    // No edge takes part in this test, so the triangle's edge flags are not consulted. The code is
    // built from second->kind and therefore still tells a triangle from a face.
    return GetPointFaceContacts(first, second, results);
}

int eCollision::GetPointFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results)
{
    if (second->numIds < 3)
        return 0;
    mVec3 n;
    float d;
    PolygonPlane(second, &n, &d);
    const mVec3& p = Vertex(first, 0);
    // The foot of the point is taken on the unbounded plane; nothing here checks that it falls
    // within the polygon's outline.
    return Add(results, 0, p, ProjectOntoPlane(p, n, d), eContactResult::Code(first->kind, first->ids[0], 0),
               eContactResult::Code(second->kind, second->faceId, 0));
}

int eCollision::GetPointCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                       eContactResult* results)
{
    const mVec3& p = Vertex(first, 0);
    return Add(results, 0, p, ProjectOntoCircle(p, second), eContactResult::Code(first->kind, first->ids[0], 0),
               eContactResult::Code(second->kind, second->faceId, 0));
}

int eCollision::GetEdgeEdgeContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results)
{
    if (first->edgeFlags == 0 || second->edgeFlags == 0)
        return 0;
    const mVec3& p0 = Vertex(first, 0);
    const mVec3& p1 = Vertex(first, 1);
    const mVec3& q0 = Vertex(second, 0);
    const mVec3& q1 = Vertex(second, 1);
    const uint16_t codeA = eContactResult::Code(first->kind, first->ids[0], first->ids[1]);
    const uint16_t codeB = eContactResult::Code(second->kind, second->ids[0], second->ids[1]);
    mVec3 dA, dB, c, m;
    dA.Sub(p1, p0);
    dB.Sub(q1, q0);
    c.Cross(dA, dB);
    // m is perpendicular to the second edge and to the common normal c, so the plane through q0
    // with normal m contains the second edge. Where the first edge's line meets that plane is its
    // closest approach to the second line.
    m.Cross(c, dB);
    const float am = dA.Dot(m);
    // am equals minus the squared length of c, so the limit depends on edge lengths as well as on
    // the angle. Two edges of length 1 count as parallel below about 7.6 degrees, two of length 10
    // below about 0.08 degrees.
    if (mAbs(am) > 0.01745f)
    {
        // For p from (0,0,0) to (2,0,0) and q from (1,1,-1) to (1,1,1), m is (-8,0,0) and am is
        // -16, so t = -8 / -16 = 0.5 and the points are (1,0,0) and (1,1,0). Clamping keeps a on
        // the first edge, and b is then searched from the clamped a.
        const float t = mMin(mMax((m.Dot(q0) - m.Dot(p0)) / am, 0.0f), 1.0f);
        mVec3 a, b;
        a.AddScaled(p0, dA, t);
        mLine::FindClosestPointOnSegment(q0, q1, a, &b);
        return Add(results, 0, a, b, codeA, codeB);
    }

    // Parallel: the overlap of the two edges along the first one's line, or
    // the facing ends of the gap between them.
    mVec3 u = dA;
    u.Normalize();
    mVec3 rel;
    const float a1 = dA.Dot(u);
    rel.Sub(q0, p0);
    // Both edges become intervals along u measured from p0: the first runs from 0 to its length,
    // the second from b0 to b1 in either order, hence the sorting below.
    const float b0 = rel.Dot(u);
    rel.Sub(q1, p0);
    const float b1 = rel.Dot(u);
    const float aMin = mMin(0.0f, a1), aMax = mMax(0.0f, a1);
    const float bMin = mMin(b0, b1), bMax = mMax(b0, b1);
    float s1, s2;
    // With the first edge at 0 to 4 and the second at 3 to 6, the contacts sit at 3 and 4; with
    // the second at 7 to 9 they sit at 4 and 7. Edges that only touch end to end give the same
    // position twice. The cases cover every ordering of real numbers, so the final return is
    // reached only with NaN values.
    if (aMax < bMin)
        s1 = aMax, s2 = bMin;
    else if (bMax < aMin)
        s1 = bMax, s2 = aMin;
    else if (aMin <= bMin && bMin <= aMax && aMax <= bMax)
        s1 = bMin, s2 = aMax;
    else if (bMin <= aMin && aMin <= bMax && bMax <= aMax)
        s1 = aMin, s2 = bMax;
    else if (bMin <= aMin && aMin <= aMax && aMax <= bMax)
        s1 = aMin, s2 = aMax;
    else if (aMin <= bMin && bMin <= bMax && bMax <= aMax)
        s1 = bMin, s2 = bMax;
    else
        return 0;
    int n = 0;
    for (const float s : {s1, s2})
    {
        mVec3 a, b;
        // Across a gap, s can lie beyond the first edge, so a is then on its line rather than on
        // the edge itself. b is held to the second edge.
        a.AddScaled(p0, u, s);
        mLine::FindClosestPointOnSegment(q0, q1, a, &b);
        n = Add(results, n, a, b, codeA, codeB);
    }
    return n;
}

int eCollision::GetEdgeTriContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results)
{
    if (first->edgeFlags == 0)
        return 0;
    // The triangle does the clipping and the edge is treated as a polygon of two vertices. Clip
    // walks it there and back, so a side that cuts it adds the cut point twice. The triangle's
    // flags become the mask that drops cuts made by inactive sides.
    const int n = Clip(second, first, results, second->edgeFlags);
    SwapPoints(results, n);
    return n;
}

int eCollision::GetEdgeFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results)
{
    if (first->edgeFlags == 0)
        return 0;
    const int n = Clip(second, first, results, 0xFFFFFFFFu);
    SwapPoints(results, n);
    return n;
}

int eCollision::GetEdgeCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                      eContactResult* results)
{
    if (first->edgeFlags == 0)
        return 0;
    const mVec3& p0 = Vertex(first, 0);
    const mVec3& p1 = Vertex(first, 1);
    mVec3 d;
    d.Sub(p1, p0);
    // Normalize returns the former length, so tIn, tOut and length are all distances from p0 and
    // can be compared directly.
    const float length = d.Normalize();
    float tIn, tOut;
    if (!IntersectCylinder(second->circleFrame.basis.up, second->circleFrame.position, second->circleRadius, p0, d,
                           &tIn, &tOut))
        return 0;
    const uint16_t edgeCode = eContactResult::Code(Kind::kEdge, first->ids[0], first->ids[1]);
    const int face = second->faceId;
    mVec3 a;
    // The two distances are equal when the line just grazes the cylinder, and a single contact is
    // enough.
    if (tIn == tOut && 0.0f <= tIn && tOut <= length)
    {
        a.AddScaled(p0, d, tIn);
        return Add(results, 0, a, ProjectOntoCircle(a, second), eContactResult::Code(Kind::kPoint, first->ids[0],
                                                                                    first->ids[1]),
                   eContactResult::Code(Kind::kCircle, face, 0));
    }
    int n = 0;
    // An end of the edge stands in where the cylinder is entered before p0 or left after p1. On an
    // edge of length 10 with tIn 2 and tOut 12, the contacts are the point at 2 and p1. The
    // differing codes tell a rim crossing from an end vertex, and entry (0) from exit (1).
    if (tIn > 0.0f)
    {
        a.AddScaled(p0, d, tIn);
        n = Add(results, n, a, ProjectOntoCircle(a, second), edgeCode, eContactResult::Code(Kind::kEdge, face, 0));
    }
    else
        n = Add(results, n, p0, ProjectOntoCircle(p0, second), edgeCode, eContactResult::Code(Kind::kCircle, face, 0));
    if (tOut < length)
    {
        a.AddScaled(p0, d, tOut);
        n = Add(results, n, a, ProjectOntoCircle(a, second), edgeCode, eContactResult::Code(Kind::kEdge, face, 1));
    }
    else
        n = Add(results, n, p1, ProjectOntoCircle(p1, second), edgeCode, eContactResult::Code(Kind::kCircle, face, 0));
    return n;
}

int eCollision::GetTriTriContacts(const eCollisionSupport*, const eCollisionSupport*, eContactResult*)
{
    // Triangle pairs give no contacts, but the table slot must still hold a function because
    // GenerateContacts calls whatever it finds.
    return 0;
}

int eCollision::GetTriFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results)
{
    // The triangle is the clipper, so its own edge flags decide which cuts survive, and pointA
    // already belongs to the first feature without an exchange.
    return Clip(first, second, results, first->edgeFlags);
}

int eCollision::GetTriCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results)
{
    return ClipCircle(first, second, results, first->edgeFlags);
}

int eCollision::GetFaceFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results)
{
    return Clip(first, second, results, 0xFFFFFFFFu);
}

int eCollision::GetFaceCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                      eContactResult* results)
{
    return ClipCircle(first, second, results, 0xFFFFFFFFu);
}

int eCollision::GetCircleCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                        eContactResult* results)
{
    const mVec3& cA = first->circleFrame.position;
    const mVec3& cB = second->circleFrame.position;
    const float rA = first->circleRadius, rB = second->circleRadius;
    mVec3 u;
    u.Sub(cB, cA);
    const float delta = u.Normalize();
    int n = 0;
    // One circle within the other (or two equal circles on one centre): the
    // rim of the smaller, projected onto the other's plane.
    const bool firstInside = rB > rA + delta || (delta == 0.0f && rA == rB);
    // A radius of 5 against 1 with centres 2 apart is nested, since 5 > 1 + 2. Concentric circles
    // end up here whatever their radii, which keeps a zero delta, and a u without direction, away
    // from the division below.
    if (firstInside || rA > rB + delta)
    {
        for (int k = 0; k < 4; ++k)
        {
            const uint16_t codeA = eContactResult::Code(Kind::kCircle, first->faceId, k);
            const uint16_t codeB = eContactResult::Code(Kind::kCircle, second->faceId, k);
            if (firstInside)
            {
                const mVec3 p = RimPoint(first, k);
                n = Add(results, n, p, ProjectOntoCircle(p, second), codeA, codeB);
            }
            else
            {
                const mVec3 p = RimPoint(second, k);
                n = Add(results, n, ProjectOntoCircle(p, first), p, codeA, codeB);
            }
        }
        return n;
    }
    // Circles too far apart have no common point. Those that touch exactly from outside pass, and
    // all four points below then coincide.
    if (delta > rA + rB || delta < mAbs(rA - rB))
        return 0;
    // The rims cross: the nearest rim points along the centre line and the
    // two crossing points.
    const float a = (delta * delta + rA * rA - rB * rB) / (2.0f * delta);
    // a is the distance from cA to the chord through the crossings and h is half that chord. With
    // both radii 5 and delta 8, a = 64 / 16 = 4 and h = sqrt(25 - 16) = 3. The lower bound of 0
    // stops rounding at a near touch from giving a negative root.
    const float h = mSqrt(mMax(0.0f, rA * rA - a * a));
    mVec3 m, w, p[4];
    m.AddScaled(cA, u, a);
    // w lies in the first circle's plane at right angles to the centre line, so adding plus and
    // minus h along it reaches the two crossings.
    w.Cross(first->circleFrame.basis.up, u);
    p[0].AddScaled(cA, u, rA);
    p[1].AddScaled(cB, u, -rB);
    p[2].AddScaled(m, w, h);
    p[3].AddScaled(m, w, -h);
    for (int k = 0; k < 4; ++k)
        n = Add(results, n, p[k], ProjectOntoCircle(p[k], second), eContactResult::Code(Kind::kEdge, first->faceId, k),
                eContactResult::Code(Kind::kEdge, second->faceId, k));
    return n;
}

// Cuts polygon g by the side planes of polygon f, one after another, and projects what is left
// onto f's plane. pointB is the point on g and pointA its projection. The cut is sideways only: a
// point's height above or below f does not remove it.
int eCollision::Clip(const eCollisionSupport* f, const eCollisionSupport* g, eContactResult* results,
                     unsigned edgeMask)
{
    // The working polygon never grows beyond the size of results, which is why the final loop can
    // write without a bounds check.
    constexpr int kWork = kMaxResults;
    if (f->numIds < 3)
        return 0;
    eContactResult bufferA[kWork], bufferB[kWork];
    eContactResult* in = bufferA;
    eContactResult* out = bufferB;
    const int fCount = f->numIds;
    const uint16_t startCode = eContactResult::Code(f->kind, f->faceId, 0);
    int count = 0;
    for (int i = 0; i < g->numIds && count < kWork; ++i)
    {
        // pointA is a placeholder until the last loop; the clipping works on pointB alone.
        in[count].pointA = mVec3::Zero();
        in[count].pointB = Vertex(g, i);
        in[count].feature = eContactFeature();
        in[count].SetCodes(startCode, eContactResult::Code(Kind::kPoint, g->ids[i], 0));
        in[count].discard = false;
        ++count;
    }
    // G's id at a working-polygon position; a position past G's ids names
    // itself.
    auto gId = [g](int position) { return position < g->numIds ? g->ids[position] : position; };

    mVec3 nF;
    float dF;
    PolygonPlane(f, &nF, &dF);
    for (int i = 0; i < fCount && count > 0; ++i)
    {
        const int next = i + 1 < fCount ? i + 1 : 0;
        const mVec3& vi = Vertex(f, i);
        mVec3 edge, side;
        edge.Sub(vi, Vertex(f, next));
        // The normal comes from the same vertices, so side points into the polygon. For vi
        // (0,0,0), the next vertex (1,0,0) and nF (0,0,1), side is (0,1,0): a point with y = 2 is
        // kept and one with y = -1 is cut away. Its length does not matter, since only signs and a
        // ratio are used.
        side.Cross(edge, nF);
        const float e = side.Dot(vi);
        const uint16_t crossCode = eContactResult::Code(Kind::kEdge, f->ids[i], f->ids[next]);
        const bool discard = !EdgeActive(edgeMask, i);
        int kept = 0;
        for (int j = 0; j < count; ++j)
        {
            const int k = j + 1 < count ? j + 1 : 0;
            const mVec3& pj = in[j].pointB;
            const mVec3& pk = in[k].pointB;
            const float alpha = side.Dot(pj) - e;
            const float beta = side.Dot(pk) - e;
            // A point exactly on the side plane is kept here, while the crossing test below
            // demands strictly opposite signs, so such a point is not added a second time as a
            // cut.
            if (alpha >= 0.0f && kept < kWork)
                out[kept++] = in[j];
            if (((alpha > 0.0f && beta < 0.0f) || (alpha < 0.0f && beta > 0.0f)) && kept < kWork)
            {
                mVec3 d;
                d.Sub(pk, pj);
                // With alpha 2 and beta -1, t = -2 / -3 = 2/3 of the way from pj to pk. The
                // strictly opposite signs guarantee a divisor other than zero and a t between 0
                // and 1.
                const float t = (e - side.Dot(pj)) / side.Dot(d);
                eContactResult& r = out[kept++];
                r.pointA = mVec3::Zero();
                r.pointB.AddScaled(pj, d, t);
                r.feature = eContactFeature();
                r.SetCodes(crossCode, eContactResult::Code(Kind::kEdge, gId(j), gId(k)));
                // A cut by an inactive edge is only marked. It has to stay in the polygon so that
                // the remaining sides clip the right outline, and the flag travels with the point
                // until the final loop skips it.
                r.discard = discard;
            }
        }
        // The buffers trade roles because a pass reads neighbours while it writes. After the swap,
        // in holds the newest polygon, including after the last pass.
        eContactResult* t = in;
        in = out;
        out = t;
        count = kept;
    }

    int n = 0;
    for (int j = 0; j < count; ++j)
    {
        if (in[j].discard)
            continue;
        eContactResult& r = results[n++];
        r = in[j];
        r.pointA = ProjectOntoPlane(r.pointB, nF, dF);
        // A corner of f that lies over g emerges as a cut along one of f's edges. Renaming it to
        // that corner against g's face gives it the same code whichever edge made the cut.
        for (int v = 0; v < fCount; ++v)
            if (r.pointA.ApproxEqual(Vertex(f, v), 0.0001f))
                r.SetCodes(eContactResult::Code(Kind::kPoint, f->ids[v], 0),
                           eContactResult::Code(Kind::kFace, g->faceId, 0));
    }
    return n;
}

// Gathers polygon vertices inside the circle's cylinder, places where polygon edges cross it, and
// rim points inside the polygon. Add drops whatever exceeds the array, and the rim points come
// last, so they are the first to be lost.
int eCollision::ClipCircle(const eCollisionSupport* f, const eCollisionSupport* circle, eContactResult* results,
                           unsigned edgeMask)
{
    if (f->numIds < 3)
        return 0;
    const float r = circle->circleRadius;
    const mVec3& axis = circle->circleFrame.basis.up;
    const mVec3& c = circle->circleFrame.position;
    mVec3 onAxis;
    onAxis.Add(c, axis);
    auto inside = [&](const mVec3& p) {
        mVec3 q;
        mLine::FindClosestPointOnLine(c, onAxis, p, &q);
        // Measures the distance from the axis line, so height along the axis plays no part. A
        // vertex exactly on the rim counts as outside.
        return q.DistanceSquared(p) < r * r;
    };
    const int face = circle->faceId;
    mVec3 nF;
    float dF;
    PolygonPlane(f, &nF, &dF);

    const int fCount = f->numIds;
    // One slot per polygon vertex, so numIds must not exceed kMaxPoints.
    mVec3 sideNormals[eCollisionSupport::kMaxPoints];
    float sideOffsets[eCollisionSupport::kMaxPoints];
    int n = 0;
    for (int i = 0; i < fCount; ++i)
    {
        const int next = i + 1 < fCount ? i + 1 : 0;
        const mVec3& vi = Vertex(f, i);
        const mVec3& vn = Vertex(f, next);
        mVec3 d;
        d.Sub(vn, vi);
        // Here the side normal points outwards, the reverse of Clip. It is stored before the edge
        // can be skipped because the rim test below needs every side, inactive ones included.
        sideNormals[i].Cross(d, nF);
        sideNormals[i].Normalize();
        sideOffsets[i] = sideNormals[i].Dot(vi);
        const bool inI = inside(vi);
        const bool inN = inside(vn);
        if (inI)
            n = Add(results, n, vi, vi, eContactResult::Code(Kind::kCircle, face, 0),
                    eContactResult::Code(Kind::kPoint, f->ids[i], 0));
        const float length = d.Normalize();
        float tIn, tOut;
        // An inactive edge yields no crossings, though its vertices have already been considered
        // above.
        if (!EdgeActive(edgeMask, i) || !IntersectCylinder(axis, c, r, vi, d, &tIn, &tOut))
            continue;
        const uint16_t edgeCode = eContactResult::Code(Kind::kEdge, f->ids[i], f->ids[next]);
        mVec3 p;
        // With both ends outside, the whole chord has to lie on the edge, and it gives two
        // contacts. With both ends inside, neither branch runs because the vertices cover the
        // edge.
        if (!inI && !inN && tIn >= 0.0f && tOut <= length)
        {
            p.AddScaled(vi, d, tIn);
            n = Add(results, n, p, p, eContactResult::Code(Kind::kEdge, face, 0), edgeCode);
            p.AddScaled(vi, d, tOut);
            n = Add(results, n, p, p, eContactResult::Code(Kind::kEdge, face, 1), edgeCode);
        }
        else if (inI != inN)
        {
            // With one end inside there is a single crossing: the exit when the edge starts
            // inside, otherwise the entry. For a start inside with tIn -3 and tOut 4, the contact
            // is 4 along the edge.
            p.AddScaled(vi, d, inI ? tOut : tIn);
            n = Add(results, n, p, p, eContactResult::Code(Kind::kCircle, face, 0), edgeCode);
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        const mVec3 p = RimPoint(circle, k);
        bool within = true;
        // A rim point must be behind or on every side plane; the loop stops at the first side it
        // lies beyond.
        for (int i = 0; i < fCount && within; ++i)
            within = sideNormals[i].Dot(p) - sideOffsets[i] <= 0.0f;
        if (within)
            n = Add(results, n, p, p, eContactResult::Code(f->kind, f->faceId, k),
                    eContactResult::Code(circle->kind, face, k));
    }
    for (int i = 0; i < n; ++i)
        results[i].pointA = ProjectOntoPlane(results[i].pointB, nF, dF);
    return n;
}

// Intersects an endless line with an endless cylinder and reports distances along dir from origin.
// Callers pass a unit dir, compare the results with their edge length themselves, and must expect
// negative values. On false, entry and exit are not written.
bool eCollision::IntersectCylinder(const mVec3& axis, const mVec3& centre, float radius, const mVec3& origin,
                                   const mVec3& dir, float* entry, float* exit)
{
    mVec3 n;
    n.Cross(dir, axis);
    const float ln = n.Normalize();
    // A line parallel to the axis has no entry or exit, so it is refused even when it runs inside
    // the cylinder.
    if (ln == 0.0f)
        return false;
    mVec3 rc;
    rc.Sub(origin, centre);
    const float distance = mAbs(rc.Dot(n));
    if (distance > radius)
        return false;
    mVec3 o;
    o.Cross(rc, axis);
    const float t = -o.Dot(n) / ln;
    o.Cross(n, axis);
    o.Normalize();
    // For axis (0,1,0) through the origin, radius 5, origin (-10,0,3) and dir (1,0,0), the line
    // passes the axis at distance 3 and t is 10. Half the chord is sqrt(25 - 9) = 4, giving entry
    // 6 and exit 14. Dividing by the part of dir across the axis stretches s for slanted lines,
    // and the absolute value keeps entry at or before exit.
    const float s = mAbs(mSqrt(mMax(0.0f, radius * radius - distance * distance)) / dir.Dot(o));
    *entry = t - s;
    *exit = t + s;
    return true;
}
