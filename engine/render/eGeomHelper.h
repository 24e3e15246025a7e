#pragma once
// Debug-draw helpers: boxes, rays with an arrow head and triangle lists
// that engine code queues for a debug display. A caller builds one on its
// stack and calls Add, which queues a heap copy; each queued helper draws
// itself as an immediate vertex chunk (DrawHelper). The queue holds at most
// kMaxQueued helpers until a debug display draws and empties it
// (DrawQueued) or just empties it (ClearQueued).
#include "core/cVector.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mVec3.h"
#include "sdk/os/OSMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class eCamera;
class eDrawContext;
class eVertChunk;

class eGeomHelper
{
public:
    static constexpr uint32_t kFlagWireframe = 0x01;   // boxes: edges only
    static constexpr uint32_t kFlagShadedNormals = 0x10; // normals from the triangles
    static constexpr uint32_t kFlagCustomAttributes = 0x20;
    static constexpr int kMaxQueued = 1024;

    eGeomHelper(const mOCS& frame, uint32_t colour, uint32_t flags);
    virtual ~eGeomHelper();

    // A heap copy of the same kind; null when the heap is exhausted.
    virtual eGeomHelper* Clone() const = 0;
    // Draws the shape into a vertex chunk (in its own coordinates) and
    // submits it; nothing when the chunk cannot be begun.
    virtual void DrawHelper(eDrawContext& dc, const eCamera& camera) = 0;

    // Queues a copy; false (and counted) when the queue is full or no copy
    // could be made. Any thread may add.
    bool Add() const;
    // Draws every queued helper, destroys it and empties the queue.
    static void DrawQueued(eDrawContext& dc, const eCamera& camera);
    // Destroys the queued helpers without drawing them.
    static void ClearQueued();
    static int GetNumQueued();
    // Adds refused since the start.
    static unsigned GetNumRefused() { return s_nRefused.load(); }

    // Helpers live on the platform heap, 16-byte aligned.
    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    uint32_t m_nFlags;
    mOCS m_frame;
    uint32_t m_nColor; // a packed eColor
    uint32_t m_nColor2 = 0xFFFFFFFFu;
    float m_fExtra[2] = {3.0f, 0.0f}; // the first feeds box attributes; the second is carried

    // About the unit vector along (2, 3, 4).
    static mVec3 s_lightDir;
    static cVector<eGeomHelper*> s_geomHelperBuffer;
    static OSMutex s_geomHelperLock;

protected:
    eGeomHelper(const eGeomHelper&) = default;
    eGeomHelper& operator=(const eGeomHelper&) = default;

    // The vertex attributes a chunk is begun with: position, colour and
    // normal, and the custom attributes with flag 0x20.
    unsigned GetComponents() const;
    // s_lightDir in the helper's frame.
    mVec3 GetLightNormal() const;
    // The normal of a triangle: its own with shaded normals (not for
    // wireframes), else the light direction.
    mVec3 GetTriangleNormal(const mVec3& a, const mVec3& b, const mVec3& c) const;
    // One coloured vertex.
    static void AddVertex(eVertChunk& chunk, const mVec3& position, uint32_t colour);

private:
    static std::atomic<unsigned> s_nRefused;
};

class eBoxHelper : public eGeomHelper
{
public:
    eBoxHelper(const mOCS& frame, uint32_t colour, uint32_t flags) : eGeomHelper(frame, colour, flags) {}
    eGeomHelper* Clone() const override;
    // DrawWireframe with flag 0x01, else DrawSolid.
    void DrawHelper(eDrawContext& dc, const eCamera& camera) override;
    // Twelve triangles, two a face.
    void DrawSolid(eDrawContext& dc);
    // Twelve lines, one an edge.
    void DrawWireframe(eDrawContext& dc);

    mBox m_box;
};

class eRayHelper : public eGeomHelper
{
public:
    eRayHelper(const mOCS& frame, uint32_t colour, uint32_t flags) : eGeomHelper(frame, colour, flags) {}
    eGeomHelper* Clone() const override;
    // The shaft and a four-line arrow head a tenth of its length; a
    // negative length draws 1,000,000 units.
    void DrawHelper(eDrawContext& dc, const eCamera& camera) override;

    mVec3 m_origin{0.0f, 0.0f, 0.0f};
    mVec3 m_direction{0.0f, 1.0f, 0.0f}; // unit length expected
    float m_fLength = 0.0f;
    uint32_t m_nEndColor = 0xFFFFFFFFu;
};

class eTriangleListHelper : public eGeomHelper
{
public:
    struct eTriangle
    {
        mVec3 corners[3];
        uint32_t color;
        // Feed the custom attributes only.
        uint32_t colors[3];
        float values[3];
    };

    eTriangleListHelper(const mOCS& frame, uint32_t colour, uint32_t flags) : eGeomHelper(frame, colour, flags) {}
    eGeomHelper* Clone() const override;
    // One triangle a record, in the record's colour.
    void DrawHelper(eDrawContext& dc, const eCamera& camera) override;

    cVector<eTriangle> m_triangles;
};
