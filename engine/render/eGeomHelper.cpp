/*
 * Queues copies of debug shapes under one mutex and later turns each into an immediate vertex
 * chunk. Add clones the caller's helper into s_geomHelperBuffer, which owns the copy until
 * DrawQueued draws and deletes it or ClearQueued deletes it undrawn. The shapes share one drawing
 * pattern: begin a chunk with a primitive count and an attribute mask, add the vertices, then End
 * and Draw. The flags given at construction choose the mask, the normals and, for boxes, edges or
 * faces.
 */
#include "engine/render/eGeomHelper.h"

#include "engine/platform/wii/eColor.h"
#include "engine/platform/wii/eVertChunk.h"
#include "math/mBasis.h"

#include <new>

namespace
{
// Four corners a face (corner k: maximum x with bit 2, y with bit 1, z with
// bit 0).
constexpr int kBoxIndices[24] = {0, 4, 5, 1, 6, 2, 3, 7, 2, 0, 1, 3, 4, 6, 7, 5, 1, 5, 7, 3, 4, 0, 2, 6};
// The two corners of an edge differ in exactly one bit of their number: 5 (101) and 7 (111) differ
// in bit 1, so that edge runs along y.
constexpr int kBoxEdges[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                                  {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};
constexpr unsigned kBaseComponents = eVertChunk::kPosition | eVertChunk::kColor | eVertChunk::kNormal;
constexpr unsigned kCustomComponents = 0xFC0;
constexpr float kUnboundedLength = 1000000.0f;
constexpr float kHeadFraction = 0.1f;

mVec4 ColorVector(uint32_t colour)
{
    float rgba[4];
    eColor(colour).GetRGBA(rgba);
    return mVec4(rgba[0], rgba[1], rgba[2], rgba[3]);
}

mVec4 Point(const mVec3& p, float w)
{
    return mVec4(p.x, p.y, p.z, w);
}

// Releases what is still queued when the program ends.
struct QueueAtExit
{
    // Runs before the buffer's own destructor, because s_queueAtExit is defined after
    // s_geomHelperBuffer and statics of one file are destroyed in reverse order. Moving that
    // definition above the buffer would make this use a destroyed vector.
    ~QueueAtExit() { eGeomHelper::ClearQueued(); }
};
} // namespace

mVec3 eGeomHelper::s_lightDir(0.37139f, 0.557086f, 0.742781f);
cVector<eGeomHelper*> eGeomHelper::s_geomHelperBuffer;
OSMutex eGeomHelper::s_geomHelperLock;
// Atomic because GetNumRefused reads it without taking the queue's lock.
std::atomic<unsigned> eGeomHelper::s_nRefused{0};
static QueueAtExit s_queueAtExit;

eGeomHelper::eGeomHelper(const mOCS& frame, uint32_t colour, uint32_t flags)
    : m_nFlags(flags), m_frame(frame), m_nColor(colour)
{
}

eGeomHelper::~eGeomHelper() = default;

// Failure leaves as std::bad_alloc, not as a null pointer. Memory from here must go back through
// the matching operator delete, which the virtual destructor selects even for a delete through
// eGeomHelper*.
void* eGeomHelper::operator new(size_t bytes)
{
    if (void* p = cVectorAllocator::Alloc(bytes, 16))
        return p;
    throw std::bad_alloc();
}

void eGeomHelper::operator delete(void* p)
{
    cVectorAllocator::Free(p);
}

// --- The queue --------------------------------------------------------------------

namespace
{
// The lock is made ready once, whichever thread adds first.
OSMutex& QueueLock()
{
    // The local static makes the initialisation happen once even when two threads arrive together;
    // initialising the mutex again while it is held would lose its owner.
    static const bool ready = [] {
        OSInitMutex(&eGeomHelper::s_geomHelperLock);
        return true;
    }();
    (void)ready;
    return eGeomHelper::s_geomHelperLock;
}

// Holds the queue's lock for a scope, so early returns and exceptions release it too. Copying is
// deleted because a copy would unlock a second time.
class QueueGuard
{
public:
    QueueGuard() : m_lock(QueueLock()) { OSLockMutex(&m_lock); }
    ~QueueGuard() { OSUnlockMutex(&m_lock); }
    QueueGuard(const QueueGuard&) = delete;
    QueueGuard& operator=(const QueueGuard&) = delete;

private:
    OSMutex& m_lock;
};
} // namespace

// The lock is taken before the size test, so two threads cannot both claim the last free place.
bool eGeomHelper::Add() const
{
    QueueGuard guard;
    // With 1023 helpers queued the copy is made; with 1024 no clone is attempted and the call is
    // refused.
    eGeomHelper* copy = s_geomHelperBuffer.GetSize() < kMaxQueued ? Clone() : nullptr;
    if (copy && s_geomHelperBuffer.Append(copy))
        return true;
    // Reached with a null copy or with one the buffer did not take; deleting null does nothing.
    delete copy;
    ++s_nRefused;
    return false;
}

// The lock is held for the whole loop, so an Add on another thread waits until the drawing is
// finished.
void eGeomHelper::DrawQueued(eDrawContext& dc, const eCamera& camera)
{
    QueueGuard guard;
    for (int i = 0; i < s_geomHelperBuffer.GetSize(); ++i)
    {
        // Indexing the vector yields a pointer to the element, hence the extra dereference to get
        // the helper.
        eGeomHelper* helper = *s_geomHelperBuffer[i];
        helper->DrawHelper(dc, camera);
        // The slot keeps a dangling pointer from here until SetSize(0); the lock keeps other
        // threads from seeing it.
        delete helper;
    }
    s_geomHelperBuffer.SetSize(0); // keeps the storage for the next frame
}

void eGeomHelper::ClearQueued()
{
    QueueGuard guard;
    for (int i = 0; i < s_geomHelperBuffer.GetSize(); ++i)
        delete *s_geomHelperBuffer[i];
    s_geomHelperBuffer.SetSize(0);
}

int eGeomHelper::GetNumQueued()
{
    QueueGuard guard;
    return s_geomHelperBuffer.GetSize();
}

// --- Shared drawing ---------------------------------------------------------------

unsigned eGeomHelper::GetComponents() const
{
    return kBaseComponents | ((m_nFlags & kFlagCustomAttributes) ? kCustomComponents : 0);
}

// Each component is the light direction's projection on one axis of the frame: right gives x,
// forward y and up z. The frame's position plays no part, as this is a direction.
mVec3 eGeomHelper::GetLightNormal() const
{
    return mVec3(s_lightDir.Dot(m_frame.basis.right), s_lightDir.Dot(m_frame.basis.forward),
                 s_lightDir.Dot(m_frame.basis.up));
}

mVec3 eGeomHelper::GetTriangleNormal(const mVec3& a, const mVec3& b, const mVec3& c) const
{
    // Flags 0x10 pass and give the triangle's own normal; 0x11 and 0x00 give the light direction.
    // The wireframe case matters for triangle lists, which draw filled triangles whatever that
    // flag says.
    if ((m_nFlags & (kFlagShadedNormals | kFlagWireframe)) != kFlagShadedNormals)
        return GetLightNormal();
    mVec3 n;
    n.MakeNormal(a, b, c);
    return n;
}

void eGeomHelper::AddVertex(eVertChunk& chunk, const mVec3& position, uint32_t colour)
{
    chunk.AddPosition(position);
    chunk.AddColor(eColor(colour).GetABGR());
}

// --- Boxes ------------------------------------------------------------------------

eGeomHelper* eBoxHelper::Clone() const
{
    return new eBoxHelper(*this);
}

void eBoxHelper::DrawHelper(eDrawContext& dc, const eCamera&)
{
    if (m_nFlags & kFlagWireframe)
        DrawWireframe(dc);
    else
        DrawSolid(dc);
}

void eBoxHelper::DrawSolid(eDrawContext& dc)
{
    mVec3 corners[8];
    m_box.GetCorners(corners);
    eVertChunk chunk;
    // The count is in triangles, not vertices: 12 here means 36 vertices below. A chunk that
    // cannot be begun is neither ended nor drawn.
    if (!chunk.Begin(eVertChunk::kTriangles, 12, 0, GetComponents(), 1))
        return;
    const bool custom = (m_nFlags & kFlagCustomAttributes) != 0;
    for (int face = 0; face < 6; ++face)
    {
        const int* q = &kBoxIndices[face * 4];
        const mVec3& a = corners[q[0]];
        const mVec3& b = corners[q[1]];
        const mVec3& c = corners[q[2]];
        const mVec3& d = corners[q[3]];
        // Splits the face along its b-d diagonal with both halves wound the same way. Face 0 has
        // corners 0, 4, 5, 1 and gives triangles 0, 4, 1 and 5, 1, 4.
        const mVec3* triangles[2][3] = {{&a, &b, &d}, {&c, &d, &b}};
        for (const auto& t : triangles)
        {
            const mVec3 normal = GetTriangleNormal(*t[0], *t[1], *t[2]);
            for (const mVec3* corner : t)
            {
                AddVertex(chunk, *corner, m_nColor);
                chunk.AddNormal(normal);
                if (custom)
                {
                    chunk.AddCustom(0, Point(normal, 0.0f));
                    chunk.AddCustom(1, ColorVector(m_nColor2));
                    chunk.AddCustom(2, Point(*t[0], m_fExtra[0]));
                    chunk.AddCustom(3, Point(*t[1], 0.0f));
                    chunk.AddCustom(4, Point(*t[2], m_fExtra[0]));
                }
            }
        }
    }
    chunk.End();
    chunk.Draw(dc);
}

void eBoxHelper::DrawWireframe(eDrawContext& dc)
{
    mVec3 corners[8];
    m_box.GetCorners(corners);
    eVertChunk chunk;
    // The mask leaves out normals and custom attributes even when their flags are set, so the loop
    // adds just position and colour.
    if (!chunk.Begin(eVertChunk::kLines, 12, 0, eVertChunk::kPosition | eVertChunk::kColor, 1))
        return;
    for (const auto& edge : kBoxEdges)
    {
        AddVertex(chunk, corners[edge[0]], m_nColor);
        AddVertex(chunk, corners[edge[1]], m_nColor);
    }
    chunk.End();
    chunk.Draw(dc);
}

// --- Rays -------------------------------------------------------------------------

eGeomHelper* eRayHelper::Clone() const
{
    return new eRayHelper(*this);
}

void eRayHelper::DrawHelper(eDrawContext& dc, const eCamera&)
{
    // Zero is kept as a real length and collapses the ray to a point; only a negative or NaN
    // length takes the long default.
    const float length = m_fLength >= 0.0f ? m_fLength : kUnboundedLength;
    mVec3 end;
    end.AddScaled(m_origin, m_direction, length);
    // For a length of 50 the head is 5 long: its base lies 5 units before the tip, and its lines
    // start 2.5 units off the shaft.
    const float head = kHeadFraction * length;
    mBasis basis;
    basis.SetDir(m_direction);
    eVertChunk chunk;
    // Five lines: the shaft and four from around the head's base to the tip.
    if (!chunk.Begin(eVertChunk::kLines, 5, 0, eVertChunk::kPosition | eVertChunk::kColor, 1))
        return;
    AddVertex(chunk, m_origin, m_nColor);
    AddVertex(chunk, end, m_nEndColor);
    mVec3 back;
    back.AddScaled(end, m_direction, -head);
    const float half = 0.5f * head;
    const struct
    {
        const mVec3& axis;
        float scale;
    } offsets[4] = {{basis.up, half}, {basis.up, -half}, {basis.right, half}, {basis.right, -half}};
    for (const auto& o : offsets)
    {
        mVec3 p;
        p.AddScaled(back, o.axis, o.scale);
        AddVertex(chunk, p, m_nEndColor);
        AddVertex(chunk, end, m_nEndColor);
    }
    chunk.End();
    chunk.Draw(dc);
}

// --- Triangle lists ---------------------------------------------------------------

eGeomHelper* eTriangleListHelper::Clone() const
{
    // Members the constructor does not take are copied by hand, so a field added to the class must
    // be added here too.
    auto* copy = new eTriangleListHelper(m_frame, m_nColor, m_nFlags);
    copy->m_nColor2 = m_nColor2;
    copy->m_fExtra[0] = m_fExtra[0];
    copy->m_fExtra[1] = m_fExtra[1];
    // A failed resize destroys the partial copy and returns null, which Add counts as a refusal.
    if (!copy->m_triangles.SetSize(m_triangles.GetSize()))
    {
        delete copy;
        return nullptr;
    }
    for (int i = 0; i < m_triangles.GetSize(); ++i)
        *copy->m_triangles[i] = *m_triangles[i];
    return copy;
}

void eTriangleListHelper::DrawHelper(eDrawContext& dc, const eCamera&)
{
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kTriangles, m_triangles.GetSize(), 0, GetComponents(), 1))
        return;
    const bool custom = (m_nFlags & kFlagCustomAttributes) != 0;
    for (int i = 0; i < m_triangles.GetSize(); ++i)
    {
        const eTriangle& t = *m_triangles[i];
        const mVec3 normal = GetTriangleNormal(t.corners[0], t.corners[1], t.corners[2]);
        for (const mVec3& corner : t.corners)
        {
            // The colour comes from the record; m_nColor has no effect on this shape.
            AddVertex(chunk, corner, t.color);
            chunk.AddNormal(normal);
            if (custom)
            {
                chunk.AddCustom(0, Point(normal, 0.0f));
                for (int k = 0; k < 3; ++k)
                    chunk.AddCustom(1 + k, ColorVector(t.colors[k]));
                for (int k = 0; k < 3; ++k)
                    chunk.AddCustom(4 + k, Point(t.corners[k], t.values[k]));
            }
        }
    }
    chunk.End();
    chunk.Draw(dc);
}
