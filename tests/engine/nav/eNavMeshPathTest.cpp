// Navigation paths: the path object a navigation path makes and names, and
// its record in bit streams (re-made on reading when it is gone, rewritten
// in place when it lives), with records that do not hold together.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace eNavMeshPathTestNs
{
constexpr unsigned kMarker = 0x5A5A1234;

struct PathPoint
{
    mVec3 position;
    float h, p, r;
};

// Sets the path's row 0 to the points and computes its distances.
void Fill(ePath& path, const std::vector<PathPoint>& points)
{
    ASSERT_EQ(path.m_points[0].GetSize(), static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
    {
        ePathPoint& point = path.m_points[0][static_cast<int>(i)];
        point.frame.position = points[i].position;
        point.frame.basis.SetHPR(points[i].h, points[i].p, points[i].r);
    }
    path.CalculateDistances(-1);
}

const std::vector<PathPoint> kThree = {
    {mVec3(1.5f, -2.0f, 0.25f), 90.0f, 0.0f, 0.0f},
    {mVec3(4.0f, 3.0f, 1.0f), 30.0f, 10.0f, -5.0f},
    {mVec3(-7.25f, 3.0f, 0.0f), -120.0f, 0.0f, 1.0f},
};

struct Record
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
    int bits = 0;
};

// The navigation path's record through the stream template, then a marker.
Record WriteRecord(const eNavMeshPath& nav, bool checkBytes = false)
{
    Record rec;
    cOutStream out(rec.bytes.data(), static_cast<int>(rec.bytes.size()));
    out.checkBytes = checkBytes;
    out.Write(nav);
    rec.bits = out.GetCurrentOffset();
    out.Write(kMarker, 32, false);
    EXPECT_FALSE(out.HasBufferOverflowed());
    rec.bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return rec;
}

// Reads the record into nav through the stream template; true when the
// marker follows it.
bool ReadRecord(eNavMeshPath& nav, const Record& rec, bool checkBytes = false)
{
    cInStream in(rec.bytes.data(), static_cast<int>(rec.bytes.size()));
    in.checkBytes = checkBytes;
    in.Read(nav);
    unsigned marker = 0;
    in.Read(marker, 32, false);
    return !in.HasOverrun() && marker == kMarker;
}

class NavMeshPathTest : public ::testing::Test
{
protected:
    NavPoolScope m_pool;
};

TEST_F(NavMeshPathTest, CreateMakesOneStraightRowOfDefaultPointsAndNamesIt)
{
    eNavMeshPath nav;
    ASSERT_TRUE(nav.Create(cGUID(0x12345678, 0x0000FF00), 4));
    ePath* path = nav.Get();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(path), &eNavMesh::s_pool);
    EXPECT_EQ(path->GetOwner(), nullptr);
    EXPECT_TRUE(path->IsLoaded());
    EXPECT_EQ(cManager::Find(ePath::Type(), cGUID(0x12345678, 0x0000FF00)), path);
    EXPECT_STREQ(path->GetName(), "NavMeshPath1234A978");
    ASSERT_EQ(path->GetNumRows(), 1);
    ASSERT_EQ(path->GetNumPoints(), 4);
    EXPECT_EQ(path->m_segments.GetSize(), 1);
    EXPECT_EQ(path->m_segments[0].GetSize(), 0);
    ASSERT_EQ(path->m_lengths.GetSize(), 1);
    EXPECT_EQ(path->m_lengths[0], 0.0f);
    ASSERT_EQ(path->m_types.GetSize(), 1);
    EXPECT_EQ(path->m_types[0], ePath::kTypeStraight);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(path->m_points[0][i].distance, 0.0f);
        EXPECT_EQ(path->m_points[0][i].frame.position, mVec3(0, 0, 0));
    }

    // A second Create frees the first object.
    const cHandle first = nav.GetHandle();
    ASSERT_TRUE(nav.Create(cGUID(1, 2), 0));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(nav.Get()->GetNumPoints(), 0);

    // A failed Create keeps what was held.
    const auto second = nav.GetHandle();
    EXPECT_FALSE(nav.Create(cGUID(3, 4), -1));
    EXPECT_EQ(nav.GetHandle(), second);
    nav.Clear();
    EXPECT_EQ(nav.Get(), nullptr);
    EXPECT_TRUE(nav.GetHandle().IsEmpty());
}

TEST(NavMeshPathWithoutPool, CreateFailsWhenThePoolHasNoMemory)
{
    eNavMeshPath nav;
    EXPECT_FALSE(nav.Create(cGUID(5, 6), 3));
    EXPECT_EQ(nav.Get(), nullptr);
    EXPECT_EQ(cManager::Find(ePath::Type(), cGUID(5, 6)), nullptr);
}

// When the path can be neither found nor made (the pool has no memory), the
// record is read to its end and dropped: what follows is still read.
TEST(NavMeshPathWithoutPool, ARecordWithoutAPlaceIsReadToItsEnd)
{
    Record rec;
    {
        NavPoolScope pool;
        eNavMeshPath writer;
        ASSERT_TRUE(writer.Create(cGUID(0xAB, 0xCD), 3));
        Fill(*writer.Get(), kThree);
        rec = WriteRecord(writer);
        writer.Clear();
    }
    eNavMeshPath reader;
    ASSERT_TRUE(ReadRecord(reader, rec));
    EXPECT_EQ(reader.Get(), nullptr);
}

TEST(NavMeshPathNames, TheKeyIsPrintedInEightPlacesWithSpaces)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "NavMeshPath       0"},
        {0xABC, "NavMeshPath     ABC"},
        {0x80000000u, "NavMeshPath80000000"},
        {0xFFFFFFFFu, "NavMeshPathFFFFFFFF"},
    };
    for (auto [key, name] : cases)
    {
        char out[eNavMeshPath::kNameCapacity];
        eNavMeshPath::FormatName(key, out);
        EXPECT_STREQ(out, name);
    }
}

// A path read back after its object was destroyed is made again with the
// GUID (key, 0) and the same name, its points restored; with and without
// check bytes.
TEST_F(NavMeshPathTest, ReadingAGonePathMakesItAgain)
{
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes);
        const cGUID guid(0x0F0F1234, 0x0F0F0000);
        const uint32_t key = guid.m_high ^ guid.m_low;
        eNavMeshPath writer;
        ASSERT_TRUE(writer.Create(guid, 3));
        Fill(*writer.Get(), kThree);
        std::vector<ePathPoint> saved(writer.Get()->m_points[0].GetData(), writer.Get()->m_points[0].GetData() + 3);
        const float length = writer.Get()->GetLength(0);
        const std::string name = writer.Get()->GetName();
        const Record rec = WriteRecord(writer, checkBytes);
        writer.Clear();

        eNavMeshPath reader;
        ASSERT_TRUE(ReadRecord(reader, rec, checkBytes));
        ePath* path = reader.Get();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetGUID(), cGUID(key, 0));
        EXPECT_EQ(path->GetName(), name);
        ASSERT_EQ(path->GetNumRows(), 1);
        ASSERT_EQ(path->GetNumPoints(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const ePathPoint& got = path->m_points[0][i];
            const ePathPoint& want = saved[static_cast<size_t>(i)];
            EXPECT_TRUE(got.frame.position.ApproxEqual(want.frame.position, 1e-5f)) << i;
            for (int row = 0; row < 3; ++row)
                EXPECT_TRUE(got.frame.basis[row].ApproxEqual(want.frame.basis[row], 1e-5f)) << i << " " << row;
            EXPECT_NEAR(got.distance, want.distance, 1e-4f) << i;
        }
        EXPECT_NEAR(path->GetLength(0), length, 1e-4f);
        EXPECT_GT(path->GetLength(0), 0.0f);
        reader.Clear();
    }
}

// Going through a record without reading it: the bits Read takes, the key
// it names and the row length reading gives, and no object made. A record
// cut short answers false and leaves the stream at its end, marked.
TEST_F(NavMeshPathTest, SkippingARecordTellsItsKeyAndLengthAndMakesNothing)
{
    const cGUID guid(0x5150, 0x0A0B);
    eNavMeshPath writer;
    ASSERT_TRUE(writer.Create(guid, 3));
    Fill(*writer.Get(), kThree);
    const Record present = WriteRecord(writer);
    writer.Clear();
    const Record absent = WriteRecord(eNavMeshPath());
    // The length of row 0 through kThree's points.
    const float length = kThree[0].position.Distance(kThree[1].position) +
                         kThree[1].position.Distance(kThree[2].position);
    struct Case
    {
        const char* what;
        const Record* record;
        bool present;
        float length;
    };
    const Case cases[] = {
        {"a path", &present, true, length},
        {"no path", &absent, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cInStream in(c.record->bytes.data(), static_cast<int>(c.record->bytes.size()));
        eNavMeshPath::RecordSummary summary;
        ASSERT_TRUE(eNavMeshPath::Skip(in, summary));
        EXPECT_EQ(in.GetCurrentOffset(), c.record->bits);
        EXPECT_EQ(summary.present, c.present);
        EXPECT_EQ(summary.key, c.present ? guid.m_high ^ guid.m_low : 0u);
        EXPECT_EQ(summary.length, c.length);
        EXPECT_EQ(cManager::Find(ePath::Type(), cGUID(guid.m_high ^ guid.m_low, 0)), nullptr);

        // Reading the record gives the length the summary told.
        eNavMeshPath reader;
        ASSERT_TRUE(ReadRecord(reader, *c.record));
        EXPECT_EQ(reader.Get() ? reader.Get()->GetLength(0) : 0.0f, c.length);
        reader.Clear();
    }
    cInStream cut(present.bytes.data(), present.bits / 16);
    eNavMeshPath::RecordSummary summary;
    EXPECT_FALSE(eNavMeshPath::Skip(cut, summary));
    EXPECT_TRUE(cut.HasOverrun());
    EXPECT_EQ(cut.GetCurrentOffset(), cut.size * 8);
    EXPECT_FALSE(summary.present);
}

// The record of the path a navigation path holds, read back into it.
TEST_F(NavMeshPathTest, ReadingOverTheHeldPathRewritesItInPlace)
{
    eNavMeshPath nav;
    ASSERT_TRUE(nav.Create(cGUID(0x100, 0x23), 3));
    Fill(*nav.Get(), kThree);
    const Record rec = WriteRecord(nav);
    // The same object gets other points; reading puts the saved ones back.
    ePath* path = nav.Get();
    path->m_points[0].SetSize(5);
    path->m_points[0][0].frame.position = mVec3(100, 100, 100);
    path->CalculateDistances(-1);

    ASSERT_TRUE(ReadRecord(nav, rec));
    EXPECT_EQ(nav.Get(), path);
    ASSERT_EQ(path->GetNumPoints(), 3);
    EXPECT_TRUE(path->m_points[0][0].frame.position.ApproxEqual(kThree[0].position, 1e-5f));
    EXPECT_TRUE(path->m_points[0][2].frame.position.ApproxEqual(kThree[2].position, 1e-5f));
    nav.Clear();
}

// A record names only what its reader holds or what nobody has: one whose
// key names any other live object (the path another navigation path holds,
// an object of another kind), or whose reference is not its key again, is
// read to its end and dropped. The object named is left as it was, and the
// reader keeps what it held (its own path or none), also once it is
// cleared.
TEST_F(NavMeshPathTest, ARecordNamingAnObjectTheReaderDoesNotHoldIsDropped)
{
    // The record's two points, far from the other path's.
    const std::vector<PathPoint> far = {
        {mVec3(-500.0f, 7.0f, 3.0f), 0.0f, 0.0f, 0.0f},
        {mVec3(-500.0f, 7.0f, 3.0f), 0.0f, 0.0f, 0.0f},
    };
    constexpr uint32_t kKey = 0x0BAD0A77;
    constexpr uint32_t kUnused = 0x0BAD0A78;
    enum class Named
    {
        kAnotherNavigationPath,
        kAnotherKindOfObject,
        kReferenceToAnotherPath,
    };
    struct Case
    {
        const char* what;
        Named named;
        bool readerHoldsOne;
    };
    const Case cases[] = {
        {"the path another navigation path holds", Named::kAnotherNavigationPath, false},
        {"the same, over the reader's own path", Named::kAnotherNavigationPath, true},
        {"an object of another kind", Named::kAnotherKindOfObject, true},
        {"a reference to another path after an unused key", Named::kReferenceToAnotherPath, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The record, written while no other object has its key.
        Record rec;
        if (c.named == Named::kReferenceToAnotherPath)
        {
            rec.bytes.assign(256, 0);
            cOutStream out(rec.bytes.data(), static_cast<int>(rec.bytes.size()));
            out.Write(true);
            out.Write(kUnused, 32, true);
            out.Write(kKey, 32, true);
            out.Write(1, 32, true);
            out.Write(2, 32, true);
            for (const PathPoint& point : far)
                for (float value : {point.position.x, point.position.y, point.position.z, point.h, point.p, point.r})
                    out.Write(value, true);
            rec.bits = out.GetCurrentOffset();
            out.Write(kMarker, 32, false);
            rec.bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        }
        else
        {
            eNavMeshPath writer;
            ASSERT_TRUE(writer.Create(cGUID(kKey, 0), 2));
            Fill(*writer.Get(), far);
            rec = WriteRecord(writer);
            writer.Clear();
        }

        // What the key names now: another navigation path's object (of
        // another GUID with the same key) or an object of another kind.
        eNavMeshPath other;
        cTestFactory things;
        cTestThing* thing = nullptr;
        if (c.named == Named::kAnotherKindOfObject)
        {
            thing = things.Make<cTestThing>(cGUID(kKey, 0));
            ASSERT_NE(thing, nullptr);
            thing->value = 31;
        }
        else
        {
            ASSERT_TRUE(other.Create(cGUID(kKey ^ 0x5A5A, 0x5A5A), 3));
            Fill(*other.Get(), kThree);
        }
        const cHandle named = other.GetHandle();
        eNavMeshPath reader;
        if (c.readerHoldsOne)
        {
            ASSERT_TRUE(reader.Create(cGUID(0x44, 0x55), 2));
        }
        const cHandle held = reader.GetHandle();

        cInStream in(rec.bytes.data(), static_cast<int>(rec.bytes.size()));
        EXPECT_FALSE(reader.Read(in)) << "refused";
        EXPECT_EQ(in.GetCurrentOffset(), rec.bits) << "read to its end";
        unsigned marker = 0;
        in.Read(marker, 32, false);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(reader.GetHandle(), held) << "the reader keeps what it held";
        EXPECT_EQ(cManager::Find(cObjectKey(kUnused)), nullptr) << "no path made";
        if (thing)
        {
            EXPECT_EQ(thing->value, 31);
            EXPECT_EQ(cManager::Find(cTestThing::Type(), cGUID(kKey, 0)), thing);
        }

        reader.Clear();
        if (!thing)
        {
            ASSERT_EQ(other.GetHandle(), named);
            ASSERT_NE(other.Get(), nullptr) << "the other path lives on";
            ASSERT_EQ(other.Get()->GetNumPoints(), 3);
            for (int i = 0; i < 3; ++i)
            {
                const mVec3& at = other.Get()->m_points[0][i].frame.position;
                EXPECT_TRUE(at.ApproxEqual(kThree[static_cast<size_t>(i)].position, 0.0f)) << i;
            }
        }
        other.Clear();
    }
}

TEST_F(NavMeshPathTest, AnAbsentRecordIsOneBitAndFreesTheReadersPath)
{
    eNavMeshPath writer;
    ASSERT_TRUE(writer.Create(cGUID(7, 9), 2));
    // Destroyed elsewhere: the handle is stale.
    delete writer.Get();
    EXPECT_FALSE(writer.GetHandle().IsEmpty());
    const Record rec = WriteRecord(writer);
    EXPECT_EQ(rec.bits, 1);
    const Record none = WriteRecord(eNavMeshPath());
    EXPECT_EQ(none.bits, 1);

    eNavMeshPath reader;
    ASSERT_TRUE(reader.Create(cGUID(0x44, 0x55), 2));
    ePath* owned = reader.Get();
    ASSERT_TRUE(ReadRecord(reader, rec));
    EXPECT_EQ(reader.Get(), nullptr);
    EXPECT_TRUE(reader.GetHandle().IsEmpty());
    EXPECT_EQ(cManager::Find(ePath::Type(), cGUID(0x44, 0x55)), nullptr) << "the owned object is freed";
    (void)owned;
    writer.Clear();
}

// Counts that the bits left cannot hold: the record is not applied, the
// stream is left at its end and marked, the reader's path untouched.
TEST_F(NavMeshPathTest, CountsPastTheBitsLeftAreRefusedBeforeResizing)
{
    eNavMeshPath reader;
    ASSERT_TRUE(reader.Create(cGUID(0x31, 0x32), 3));
    Fill(*reader.Get(), kThree);
    const uint32_t key = reader.Get()->GetKey().GetKey();

    struct Case
    {
        const char* name;
        int rows;
        int points;
        int pointsWritten;
    };
    const Case cases[] = {
        {"row count of 2^31 - 1", 0x7FFFFFFF, 0, 0},
        {"negative row count", -1, 0, 0},
        {"point count of 2^31 - 1", 1, 0x7FFFFFFF, 1},
        {"negative point count", 1, -3, 0},
        {"point count one past the points written", 1, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.Write(true);
        out.Write(key, 32, true);
        out.Write(key, 32, true);
        out.Write(c.rows, 32, true);
        if (c.rows == 1)
        {
            out.Write(c.points, 32, true);
            for (int i = 0; i < 6 * c.pointsWritten; ++i)
                out.Write(2.5f, true);
        }
        cInStream in(bytes.data(), out.NumBytesWritten());
        in.Read(reader);
        EXPECT_TRUE(in.HasOverrun());
        EXPECT_EQ(in.GetCurrentOffset(), in.size * 8);
        ASSERT_NE(reader.Get(), nullptr);
        EXPECT_EQ(reader.Get()->GetNumPoints(), 3);
        EXPECT_TRUE(reader.Get()->m_points[0][1].frame.position.ApproxEqual(kThree[1].position, 0.0f));
    }
    reader.Clear();
}
} // namespace eNavMeshPathTestNs
