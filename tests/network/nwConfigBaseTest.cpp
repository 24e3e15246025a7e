// The network configuration: its defaults, its stored versions and the
// configuration in use.
#include "network/nwConfigBase.h"

#include "tests/engine/ObjectFileFixture.h"
#include "tools/demodisc/DemoDisc.h"

namespace
{
// Written directly behind a block; reading it back shows that the reader stopped exactly at the
// block's end.
constexpr uint32_t kMarker = 0x600DF00D;
}

class nwConfigBaseTest : public ObjectFileFixture
{
};

TEST_F(nwConfigBaseTest, VersionsOneToThreeAreReadAndOthersLeaveTheDefaults)
{
    nwConfigBase stored;
    stored.m_nSessionValue = 0xA1B2C3D4;
    stored.m_nPort = 1234;
    stored.m_nBufferSize = 8192;
    stored.m_bLockStep = true;
    stored.m_nScoreboardRows = 4;
    const struct
    {
        uint32_t version;
        bool ok;
        // Version 1 doesn't carry the row count, so the default 10 stays although the block was
        // written from 4. Versions 0 and 4 are refused and leave all fields at their defaults.
        int32_t rows;
    } cases[] = {{1, true, 10}, {2, true, 4}, {3, true, 4}, {4, false, 10}, {0, false, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        WriteNetworkConfigBlock(w, stored, c.version);
        // A raw writer takes the finished block's bytes as they are, so the marker ends up outside
        // the block.
        ObjectFileWriter marked = ObjectFileWriter::Raw();
        marked.Bytes(w.Bytes().data(), w.Size()).U32(kMarker);
        auto file = Open(marked);
        nwConfigBase config;
        EXPECT_EQ(config.Read(*file, nullptr), c.ok);
        // This holds for refused versions too: the rest of the block must be skipped, or whatever
        // follows in the file would be misread.
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the block's end";
        EXPECT_EQ(config.m_nSessionValue, c.ok ? stored.m_nSessionValue : nwConfigBase::kDefaultSessionValue);
        EXPECT_EQ(config.m_nPort, c.ok ? 1234 : 9876);
        EXPECT_EQ(config.m_nBufferSize, c.ok ? 8192 : 16384);
        EXPECT_EQ(config.m_bLockStep, c.ok);
        EXPECT_EQ(config.m_nScoreboardRows, c.rows);
    }
}

TEST_F(nwConfigBaseTest, ABlockThatEndsEarlyFailsAndChangesNothing)
{
    nwConfigBase stored;
    stored.m_nPort = 1234;
    ObjectFileWriter w;
    WriteNetworkConfigBlock(w, stored, 3);
    ObjectFileWriter cut = ObjectFileWriter::Raw();
    // 26 bytes in all. The port is still inside the cut, yet the check below expects 9876, so Read
    // may not store a field before the whole block has been read.
    cut.Bytes(w.Bytes().data(), 8 + 12 + 6); // the headers, session value and port
    auto file = Open(cut);
    nwConfigBase config;
    EXPECT_FALSE(config.Read(*file, nullptr));
    EXPECT_EQ(config.m_nPort, 9876);
}

TEST_F(nwConfigBaseTest, TheNewestConfigurationIsInUseAndCopiesTakeEveryField)
{
    // Declared first so that it outlives both configurations, which are allocated from it.
    cDynamicMemPool pool("network config", 64 * 1024, 0);
    nwConfigBase* first = static_cast<nwConfigBase*>(nwConfigBase::New(&pool, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(nwConfigBase::s_pInstance, first);
    first->m_nSessionValue = 5;
    first->m_nPort = 6;
    first->m_bLockStep = true;
    first->m_nScoreboardRows = 7;
    first->m_nBufferSize = 8;
    // Copy makes the new object the one in use, just as New does, and leaves the first one alive.
    nwConfigBase* second = static_cast<nwConfigBase*>(first->Copy(&pool, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(nwConfigBase::s_pInstance, second);
    EXPECT_EQ(second->m_nSessionValue, 5u);
    EXPECT_EQ(second->m_nPort, 6);
    EXPECT_TRUE(second->m_bLockStep);
    EXPECT_EQ(second->m_nScoreboardRows, 7);
    EXPECT_EQ(second->m_nBufferSize, 8);
    delete first;
    EXPECT_EQ(nwConfigBase::s_pInstance, second) << "deleting another configuration keeps the one in use";
    // Deleting the configuration in use clears the pointer; it doesn't fall back to an earlier
    // one.
    delete second;
    EXPECT_EQ(nwConfigBase::s_pInstance, nullptr);
}
