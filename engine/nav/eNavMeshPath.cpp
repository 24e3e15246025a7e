#include "engine/nav/eNavMeshPath.h"

#include "core/cGUID.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cStr.h"
#include "engine/nav/eNavMesh.h"
#include "engine/world/ePath.h"

namespace
{
// The fewest bits a row's point count takes (a compact 0), and a point's
// six floats (compact 0.0 or 1.0 each).
constexpr int64_t kNavPathRowBits = 2;
constexpr int64_t kNavPathPointBits = 6 * 2;

int64_t NavPathBitsLeft(const cInStream& stream)
{
    return static_cast<int64_t>(stream.size) * 8 - stream.bitPos;
}

// A count of elements taking at least bits each that the stream still holds;
// a negative count or one that does not fit marks the stream overrun.
bool NavPathReadCount(cInStream& stream, int64_t bits, int& count)
{
    stream.Read(count, 32, true);
    if (!stream.HasOverrun() && (count < 0 || count * bits > NavPathBitsLeft(stream)))
        stream.overrun = true;
    return !stream.HasOverrun();
}

// The arrays of a new path object: one row of points default points, one
// empty row of spline segments, one length of 0 and one straight row type.
bool SizeNavPath(ePath& path, int points)
{
    path.m_points.SetSize(1);
    if (path.m_points.GetSize() != 1)
        return false;
    path.m_points[0].SetSize(points);
    if (path.m_points[0].GetSize() != points)
        return false;
    path.m_segments.SetSize(1);
    if (path.m_segments.GetSize() != 1)
        return false;
    path.m_lengths.SetSize(1, 0.0f);
    if (path.m_lengths.GetSize() != 1)
        return false;
    path.m_types.SetSize(1, ePath::kTypeStraight);
    return path.m_types.GetSize() == 1;
}
} // namespace

void eNavMeshPath::FormatName(uint32_t key, char (&out)[kNameCapacity])
{
    cStrFormat(out, "NavMeshPath%8X", key);
}

ePath* eNavMeshPath::Get() const
{
    return m_hPath.Get();
}

bool eNavMeshPath::Create(const cGUID& guid, int points)
{
    if (points < 0)
        return false;
    // The navigation pool is shared with the loader thread's reading of
    // region blocks, which allocates under the lock.
    cLockRef hold(eNavMesh::s_lock, true);
    cBase* made = ePath::Type()->New(&eNavMesh::s_pool, nullptr);
    if (!made)
        return false;
    ePath* path = static_cast<ePath*>(made);
    if (!SizeNavPath(*path, points))
    {
        delete path;
        return false;
    }
    path->SetGUID(guid);
    if (!cManager::Add(path))
    {
        delete path;
        return false;
    }
    path->m_types[0] = ePath::kTypeStraight;
    char name[kNameCapacity];
    FormatName(path->GetKey().GetKey(), name);
    path->OnSpawned(name);
    Clear();
    m_hPath = cHandleT<ePath>(path);
    return true;
}

void eNavMeshPath::Clear()
{
    if (ePath* path = m_hPath.Get())
    {
        cLockRef hold(eNavMesh::s_lock, true);
        delete path;
    }
    m_hPath.Empty();
}

void eNavMeshPath::Write(cOutStream& stream) const
{
    const ePath* path = m_hPath.Get();
    stream.Write(path != nullptr);
    if (!path)
        return;
    stream.Write(path->GetKey().GetKey(), 32, true);
    m_hPath.Write(stream);
    const int rows = path->m_points.GetSize();
    stream.Write(rows, 32, true);
    for (int r = 0; r < rows; ++r)
    {
        const cArray<ePathPoint>& row = path->m_points[r];
        stream.Write(row.GetSize(), 32, true);
        for (int i = 0; i < row.GetSize(); ++i)
        {
            const mOCS& frame = row[i].frame;
            float hpr[3];
            frame.basis.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
            stream.Write(frame.position.x, true);
            stream.Write(frame.position.y, true);
            stream.Write(frame.position.z, true);
            for (float angle : hpr)
                stream.Write(angle, true);
        }
    }
}

bool eNavMeshPath::Skip(cInStream& stream, RecordSummary& summary)
{
    summary = RecordSummary();
    cInStream in = stream;
    bool present = false;
    in.Read(present);
    bool whole = !in.HasOverrun();
    if (whole && present)
    {
        unsigned key = 0;
        in.Read(key, 32, true);
        summary.key = key;
        in.Read(key, 32, true);
        int rows = 0;
        whole = NavPathReadCount(in, kNavPathRowBits, rows);
        for (int r = 0; r < rows && whole; ++r)
        {
            int points = 0;
            whole = NavPathReadCount(in, kNavPathPointBits, points);
            // Row 0's length as the distances are computed: the sum of the
            // steps between its points, in order.
            mVec3 last(0.0f, 0.0f, 0.0f);
            for (int i = 0; i < points && whole; ++i)
            {
                float values[6];
                for (float& value : values)
                    in.Read(value, true);
                whole = !in.HasOverrun();
                const mVec3 position(values[0], values[1], values[2]);
                if (r == 0 && i > 0)
                    summary.length += last.Distance(position);
                last = position;
            }
        }
        summary.present = true;
    }
    if (!whole)
    {
        summary = RecordSummary();
        stream.bitPos = stream.size * 8;
        stream.overrun = true;
        return false;
    }
    stream = in;
    return true;
}

bool eNavMeshPath::Read(cInStream& stream)
{
    cInStream probe = stream;
    RecordSummary summary;
    if (!Skip(probe, summary))
    {
        stream.bitPos = stream.size * 8;
        stream.overrun = true;
        return false;
    }
    bool present = false;
    stream.Read(present);
    if (!present)
    {
        Clear();
        return true;
    }
    unsigned key = 0;
    unsigned reference = 0;
    stream.Read(key, 32, true);
    stream.Read(reference, 32, true);
    // Only this navigation path's own object is rewritten: the one it holds,
    // or one made for a key no live object has. A record naming an object
    // that is not this path's (another follower's path, a level's) is passed
    // over whole, so what follows stays in step.
    ePath* const held = m_hPath.Get();
    const bool own = key != 0 && held && held->GetKey().GetKey() == key;
    if (reference != key || (key != 0 && !own && cManager::Find(cObjectKey(key))))
    {
        stream = probe;
        return false;
    }
    ePath* path = own ? held : nullptr;
    if (key != 0 && !own)
    {
        if (Create(cGUID(key, 0), 0))
            path = m_hPath.Get();
        else
            stream.missingObject = true;
    }
    // No path for the record (key 0, or none could be made): the one held
    // goes, as it does when a path is made in its place.
    if (!path)
        Clear();

    cLockRef hold(eNavMesh::s_lock, true);
    int rows = 0;
    stream.Read(rows, 32, true);
    if (path)
        path->m_points.SetSize(rows);
    // Rows and points that have no place (no object, or the pool is out of
    // room) are read and dropped, so what follows stays in step.
    const int keptRows = path ? path->m_points.GetSize() : 0;
    for (int r = 0; r < rows; ++r)
    {
        int points = 0;
        stream.Read(points, 32, true);
        cArray<ePathPoint>* row = r < keptRows ? &path->m_points[r] : nullptr;
        if (row)
            row->SetSize(points);
        const int keptPoints = row ? row->GetSize() : 0;
        for (int i = 0; i < points; ++i)
        {
            float values[6];
            for (float& value : values)
                stream.Read(value, true);
            if (i >= keptPoints)
                continue;
            ePathPoint& point = (*row)[i];
            point.frame.position = mVec3(values[0], values[1], values[2]);
            point.frame.basis.SetHPR(values[3], values[4], values[5]);
        }
    }
    if (path)
        path->CalculateDistances(-1);
    return true;
}
