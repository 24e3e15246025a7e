// Connections over the loopback link: reliable delivery in order across
// the sequence wrap under loss and reordering, newer-only unreliable
// delivery, the send history and the out-of-order buffer, send rules,
// round trip and quality, time-out and the failure steps.
#include "network/nwConnection.h"
#include "network/nwDropCounts.h"
#include "network/nwMsgVoiceUpdateStatus.h"
#include "network/nwSocket.h"
#include "tests/support/LoopbackPair.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
struct ReportedError
{
    nwConnectionHandle handle;
    nwConnection::nwConnectionError error;
};
// The error callback is a plain function without a context argument, so what it records has to be
// global. The fixture empties it before each test, and tests that loop over cases empty it again
// themselves.
std::vector<ReportedError> g_reportedErrors;

void RecordConnectionError(nwConnectionHandle handle, nwConnection::nwConnectionError error)
{
    g_reportedErrors.push_back({handle, error});
}

// A message whose Write finds nothing new to send.
struct NothingNew : nwMsgT<NothingNew>
{
    static constexpr unsigned char kTypeId = 61;
    static constexpr const char* kTypeName = "NothingNew";
    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        out.Write(true);
        // Clearing the flag after writing tells Send to discard what is in the stream: the message
        // counts as taken but adds no frame.
        out.written = false;
    }
};

// Plain counting without the wrap at 1024, so it fits message numbers and those block ranges that
// stay below 1024.
std::vector<uint32_t> Count(uint32_t first, uint32_t n)
{
    std::vector<uint32_t> numbers(n);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

// Sends count reliable messages numbered from first, one block each,
// stepping the pair after each.
void SendReliableBlocks(LoopbackPair& pair, uint32_t first, uint32_t count)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on. Flushing after
    // each message keeps one message to a block, so count also tells how far the send sequence
    // advances.
    for (uint32_t i = 0; i < count; ++i)
    {
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(first + i, 4), 0));
        ASSERT_TRUE(pair.ca->Flush(nwConnection::kSendReliable));
        pair.Step();
    }
}
}  // namespace

class nwConnectionTest : public testing::Test
{
protected:
    // The error list and the drop counters are shared by the whole process; without the reset a
    // test would see counts from the one before.
    void SetUp() override
    {
        g_reportedErrors.clear();
        nwDropCounts::Reset();
    }
};

TEST_F(nwConnectionTest, ReliableMessagesArriveOnceAndInOrderAcrossTheWrapDespiteLossAndReordering)
{
    LoopbackPair pair;
    // Lossless first, so that the lossy part crosses sequence number 1023.
    SendReliableBlocks(pair, 0, 700);
    ASSERT_EQ(pair.ca->GetSendSequence(nwConnection::kSendReliable), 700u);
    pair.link.GetFaults() = {0.2, 0.2, 0.05, 0.0, 7};
    // These 500 blocks take the sequence from 700 past 1023 and on to 1200 - 1024 = 176, all with
    // the faults switched on.
    SendReliableBlocks(pair, 700, 500);
    // Goes on stepping so that lost blocks are resent, until all 1200 messages are in. The limit
    // of 3000 turns a stalled connection into a failed comparison instead of an endless loop.
    for (int step = 0; step < 3000 && NumberedTestMsg::s_received.size() < 1200; ++step)
        pair.Step();

    // Comparing the whole list checks loss, repetition and order at once.
    EXPECT_EQ(NumberedTestMsg::s_received, Count(0, 1200));
    EXPECT_EQ(pair.ca->GetSendSequence(nwConnection::kSendReliable), 1200u % 1024u);
    EXPECT_EQ(pair.cb->GetReceiveSequence(nwConnection::kSendReliable), 1200u % 1024u);
    EXPECT_GT(pair.link.lost, 50);
    EXPECT_GT(nwDropCounts::Get(nwDropCounts::kDuplicateReliable), 0u);
    // Every block was acknowledged in the end; nothing failed.
    for (int step = 0; step < 100; ++step)
        pair.Step();
    // An empty history means that each block was acknowledged, and an empty out-of-order buffer
    // that no early block is still waiting for a gap to close.
    EXPECT_EQ(pair.ca->GetHistoryUsed(), 0);
    EXPECT_EQ(pair.cb->GetOutOfOrderUsed(), 0);
    EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusConnected);
    EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusConnected);
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);
}

TEST_F(nwConnectionTest, UnreliableMessagesArriveOnlyInIncreasingOrder)
{
    LoopbackPair pair(LoopbackLink::Faults{0.2, 0.3, 0.05, 0.0, 11});
    for (uint32_t i = 0; i < 400; ++i)
    {
        // Odd numbers go out sealed and even ones unsealed. Each method has its own sequence, so
        // order is promised within a method but not between the two.
        const auto method = i % 2 ? nwConnection::kSendUnreliable : nwConnection::kSendUnreliableUnsealed;
        ASSERT_TRUE(pair.ca->Send(method, NumberedTestMsg(i, 8), 0));
        pair.ca->Flush(method);
        // Stepping after every third message leaves several packets under way together, which
        // gives the link something to reorder.
        if (i % 3 == 0)
            pair.Step();
    }
    for (int step = 0; step < 20; ++step)
        pair.Step();

    const std::vector<uint32_t>& got = NumberedTestMsg::s_received;
    ASSERT_GT(got.size(), 100u);
    // Unreliable blocks aren't resent, so with losses some numbers must be missing.
    EXPECT_LT(got.size(), 400u);
    // Each method's numbers increase; nothing arrives twice.
    for (uint32_t parity = 0; parity < 2; ++parity)
    {
        uint32_t last = 0;
        bool first = true;
        for (uint32_t n : got)
            if (n % 2 == parity)
            {
                // The first flag is needed for the even numbers: last starts at 0, and message 0
                // itself isn't greater than that.
                EXPECT_TRUE(first || n > last) << n << " after " << last;
                last = n;
                first = false;
            }
    }
    EXPECT_GT(nwDropCounts::Get(nwDropCounts::kStaleUnreliable), 0u);
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);
}

TEST_F(nwConnectionTest, CompressibleRegionsGoCompressedAndDecodeIdenticalIncompressibleOnesGoRaw)
{
    LoopbackPair pair;
    const struct
    {
        bool noise;
        bool compressed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.noise);
        NumberedTestMsg::s_received.clear();
        // The transport's counters run on for the life of the pair, so the packets of this case
        // are counted as a difference.
        const int compressedBefore = pair.a.Transport().compressed;
        const int rawBefore = pair.a.Transport().raw;
        const NumberedTestMsg reliable(1, 600, c.noise);
        // A second message travels after the sealed region, in the tail.
        const NumberedTestMsg tail(2, 40, true);
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, reliable, 0));
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendUnreliableUnsealed, tail, 0));
        // Flushing the reliable queue takes the unsealed message along in the same packet. That is
        // why just one counter moves, by one, and why a single pump brings both messages.
        pair.ca->Flush(nwConnection::kSendReliable);
        EXPECT_EQ(pair.a.Transport().compressed - compressedBefore, c.compressed ? 1 : 0);
        EXPECT_EQ(pair.a.Transport().raw - rawBefore, c.compressed ? 0 : 1);
        pair.b.Pump();
        EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1, 2}));
        // Sent once more on its own because s_lastFiller holds the filler of the latest message,
        // which after the first packet was the tail's.
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, reliable, 0));
        pair.ca->Flush(nwConnection::kSendReliable);
        pair.b.Pump();
        EXPECT_EQ(NumberedTestMsg::s_lastFiller, reliable.Filler());
    }
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);
}

TEST_F(nwConnectionTest, SilenceTimesOutWithErrorSevenReportedOnce)
{
    LoopbackPair pair(LoopbackLink::Faults(), 32768, &RecordConnectionError);
    // Silence of exactly the time-out delay is still allowed; the one tick added below is what
    // ends the connection.
    pair.ca->Update(nwConnection::s_timeoutDelay);
    EXPECT_EQ(pair.ca->GetLoss(), nwConnection::kErrorNone);
    EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusConnected);
    pair.ca->Update(1);
    EXPECT_EQ(pair.ca->GetLoss(), nwConnection::kErrorTimedOut);
    EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusNone);
    // Further updates of the lost connection must not call the error callback again.
    for (int i = 0; i < 5; ++i)
        pair.ca->Update(10);
    ASSERT_EQ(g_reportedErrors.size(), 1u);
    EXPECT_EQ(g_reportedErrors[0].handle, pair.ca->GetHandle());
    EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorTimedOut);
    // A closed connection takes nothing more.
    EXPECT_FALSE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(1, 1), 0));
}

// Sends one block for each message without pumping side b, so the history shrinks just through the
// acknowledgements that the test delivers. Those clear the records up to and including the
// acknowledged number, counted around the ring of 1024.
TEST_F(nwConnectionTest, TheSendHistoryKeepsTheRecordsInsideTheModularAcknowledgedInterval)
{
    const auto acknowledge = [](LoopbackPair& pair, uint32_t number)
    {
        // Feeds side a packet made of one acknowledgement section, a 4-bit kind and a 10-bit block
        // number, as if its peer had sent it.
        pair.a.Deliver(LoopbackPacketBytes(
            [&](nwOutPacket& p)
            {
                p.Write(6u, 4, false);
                p.Write(number, 10, false);
            }));
    };
    const struct
    {
        // Block numbers start at 1: message i travels in block i + 1, so 1027 blocks end at number
        // 3.
        uint32_t blocks;        // sent; the last one's number is blocks % 1024
        // In the first case this clears 1-990 early. Without it, blocks 1-3 from before the wrap
        // would share the history with the new blocks 1-3.
        uint32_t cleared;       // acknowledged after that many blocks were sent (0: never)
        uint32_t acknowledged;  // the peer's acknowledgement at the end
        // First case: the last block is 3 and the acknowledgement 1020, so 1021-1023 and 0-3
        // remain, seven records across the wrap. Acknowledging the last block, 500 of 500, empties
        // the history.
        std::vector<uint32_t> kept;
    } cases[] = {
        {1024 + 3, 990, 1020, {1021, 1022, 1023, 0, 1, 2, 3}},
        {500, 0, 490, Count(491, 10)},
        {500, 0, 500, {}},
        {20, 0, 1000, Count(1, 20)},  // an acknowledgement from the far side of the ring keeps 1-20
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.acknowledged);
        LoopbackPair pair;
        for (uint32_t i = 0; i < c.blocks; ++i)
        {
            // At this point i blocks have been sent and none has number i + 1 yet, so c.cleared
            // names the newest block.
            if (c.cleared != 0 && i == c.cleared)
                acknowledge(pair, c.cleared);
            ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(i, 0), 0));
            ASSERT_TRUE(pair.ca->Flush(nwConnection::kSendReliable));
        }
        acknowledge(pair, c.acknowledged);
        std::vector<uint32_t> kept(2048);
        // The call fills the buffer and returns how many records there are; the vector is then cut
        // to that length for the comparison.
        kept.resize(static_cast<size_t>(pair.ca->GetHistorySequences(kept.data(), 2048)));
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(nwConnectionTest, BlocksAreDeliveredInSequenceHeldWhenEarlyAndDroppedWhenOldOrRepeated)
{
    // Each arrival: the block's method and number. The receiver has taken
    // block 1020 of method 2 and block 100 of method 0 before the first.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, uint32_t>> arrivals;
        // In the first case 1022, 0 and 1 wait. 1021 brings itself and 1022, then 1023 brings
        // itself, 0 and 1, so the list is in sequence order, not in order of arrival.
        std::vector<uint32_t> delivered;
        // Listed by plain number, not by place in the sequence: 0 and 1 stand before 1022 although
        // they are delivered after it.
        std::vector<uint32_t> held;
        // In the third case the second 1021 and the second 1023 are repeats, and 1020 and 700 lie
        // behind the receiver: four in all.
        uint64_t duplicates;
        // In the last case 101 is taken, its repeat is stale, and 357 is 256 ahead and so counts
        // as old. 356 is 255 ahead and is taken; 300, 120 and 100 are then behind it. That makes
        // five stale blocks.
        uint64_t stale;
    } cases[] = {
        {"early reliable blocks wait for the gaps across the wrap",
         {{2, 1022}, {2, 0}, {2, 1}, {2, 1021}, {2, 1023}},
         {1021, 1022, 1023, 0, 1},
         {},
         0,
         0},
        {"early blocks are held in order of their numbers",
         {{2, 1022}, {2, 0}, {2, 1}},
         {},
         {0, 1, 1022},
         0,
         0},
        {"a delivered or held block again is a duplicate",
         {{2, 1021}, {2, 1021}, {2, 1023}, {2, 1023}, {2, 1020}, {2, 700}},
         {1021},
         {1023},
         4,
         0},
        {"a block 256 ahead counts as old", {{2, (1020 + 256) % 1024}}, {}, {}, 1, 0},
        {"unreliable: newer blocks only, gaps skipped",
         {{0, 101}, {0, 101}, {0, 357}, {0, 356}, {0, 300}, {0, 120}, {0, 100}},
         {101, 356},
         {},
         0,
         5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        // Block numbers 1-1020 of method 2 and 1-100 of method 0 first.
        for (uint32_t n = 1; n <= 1020;)
            pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) {
                // Sixty empty blocks a packet, so 17 packets bring the receiver to 1020. Reliable
                // blocks need this full run because a gap would stop delivery.
                for (int i = 0; i < 60 && n <= 1020; ++i, ++n)
                    WriteBlockSection(p, 2, n, {});
            }));
        // One block is enough here: unreliable delivery skips gaps, so 100 is taken without 1-99.
        pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) { WriteBlockSection(p, 0, 100, {}); }));
        ASSERT_EQ(pair.cb->GetReceiveSequence(nwConnection::kSendReliable), 1020u);
        ASSERT_EQ(pair.cb->GetReceiveSequence(nwConnection::kSendUnreliable), 100u);
        // The counts checked below should cover the arrivals of the case, not the preparation.
        nwDropCounts::Reset();
        for (const auto& arrival : c.arrivals)
        {
            const auto method = arrival.first;
            const auto number = arrival.second;
            pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) {
                // The message carries its block's number, so the delivered list can be read as a
                // list of blocks.
                WriteBlockSection(p, method, number, Payload(NumberedTestMsg(number, 0)).size() ? Frame(60, Payload(NumberedTestMsg(number, 0))) : std::vector<uint8_t>());
            }));
        }
        EXPECT_EQ(NumberedTestMsg::s_received, c.delivered);
        std::vector<uint32_t> held(64);
        held.resize(static_cast<size_t>(pair.cb->GetOutOfOrderSequences(held.data(), 64)));
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kDuplicateReliable), c.duplicates);
        EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kStaleUnreliable), c.stale);
    }
}

// A held block costs 36 bytes here, so the 64-byte buffer has room for one but not for two, which
// would need 72.
TEST_F(nwConnectionTest, AFullOutOfOrderBufferDropsTheBlockAndItsResendBringsItAgain)
{
    LoopbackPair pair(LoopbackLink::Faults(), 64);
    const auto block = [](uint32_t n) {
        return LoopbackPacketBytes(
            [&](nwOutPacket& p) { WriteBlockSection(p, 2, n, Frame(60, Payload(NumberedTestMsg(n, 20)))); });
    };
    pair.b.Deliver(block(2));  // 8 + 28 bytes held
    pair.b.Deliver(block(3));  // no room
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kOutOfOrderFull), 1u);
    // Closes the gap: block 1 is delivered, and block 2 follows from the buffer and frees its
    // space.
    pair.b.Deliver(block(1));
    EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1, 2}));
    // Dropping block 3 must not have marked it as received, or this resend would be thrown away as
    // a duplicate. It is next in sequence now and needs no buffer.
    pair.b.Deliver(block(3));
    EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(nwConnectionTest, AFrameThatDoesNotFitItsQueueFlushesTheQueueFirst)
{
    LoopbackPair pair;
    const NumberedTestMsg big(1, 592);  // a 600-byte frame: 2 + 6 + 592
    ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, big, 0));
    EXPECT_EQ(pair.ca->GetQueuedBytes(nwConnection::kSendReliable), 600);
    EXPECT_EQ(pair.link.sent, 0);
    // Two frames would make 1200 bytes, more than the queue takes. The first goes out as block 1
    // and the second then starts an empty queue, which is why 600 bytes are queued both before and
    // after.
    ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(2, 592), 0));
    EXPECT_EQ(pair.link.sent, 1);
    EXPECT_EQ(pair.ca->GetQueuedBytes(nwConnection::kSendReliable), 600);
    EXPECT_EQ(pair.ca->GetSendSequence(nwConnection::kSendReliable), 1u);
    pair.b.Pump();
    EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1}));
    pair.ca->Flush(nwConnection::kSendReliable);
    pair.b.Pump();
    EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1, 2}));
}

TEST_F(nwConnectionTest, SendTakesMessagesOnlyWhenConnectedAndWithTheMaskBits)
{
    LoopbackPair pair;
    nwMsgVoiceUpdateStatus status;
    status.m_nKind = 1;
    // A message is taken when all bits of its mask are set here. 0x4 and 0x5 pass; 0x6 fails
    // because bit 1 is missing, although bit 2 matches; a mask of 0 asks for nothing and passes.
    pair.ca->SetSendMask(0x5);
    const struct
    {
        int status;
        unsigned mask;
        bool taken;
    } cases[] = {
        {nwConnection::kStatusConnected, 0, true},     {nwConnection::kStatusConnected, 0x4, true},
        {nwConnection::kStatusConnected, 0x5, true},   {nwConnection::kStatusConnected, 0x6, false},
        {nwConnection::kStatusConnecting, 0, false},   {nwConnection::kStatusNone, 0, false},
        {nwConnection::kStatusWaiting, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.status << " mask " << c.mask);
        pair.ca->SetStatus(c.status);
        // The queue isn't flushed between cases and keeps growing, so the difference is what
        // counts.
        const int before = pair.ca->GetQueuedBytes(nwConnection::kSendUnreliable);
        EXPECT_EQ(pair.ca->Send(nwConnection::kSendUnreliable, status, c.mask), c.taken);
        // A status of kind 1 is 2 bits: a one-byte payload after the 2-byte header.
        EXPECT_EQ(pair.ca->GetQueuedBytes(nwConnection::kSendUnreliable) - before, c.taken ? 3 : 0);
    }
}

TEST_F(nwConnectionTest, AMessageWithNothingNewIsTakenWithoutAFrame)
{
    LoopbackPair pair;
    // True means the message was dealt with, not that something was queued.
    EXPECT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NothingNew(), 0));
    EXPECT_EQ(pair.ca->GetQueuedBytes(nwConnection::kSendReliable), 0);
}

TEST_F(nwConnectionTest, PingAndPongMeasureTheRoundTripAndQualityFallsWhilePongsAreOverdue)
{
    LoopbackPair pair;
    // Stamps count tens of ticks in 12 bits: run past their wrap (40,960 ticks).
    for (int step = 0; step < 4200; ++step)
        pair.Step(10);
    // 4200 steps of 10 ticks make 42,000, past the wrap at 4096 * 10. A round trip taken without
    // regard to the wrap would come out negative or huge.
    EXPECT_GT(pair.ca->GetTime(), 40960);
    EXPECT_GE(pair.ca->GetRoundTrip(), 0);
    EXPECT_LE(pair.ca->GetRoundTrip(), 20);
    EXPECT_LT(pair.ca->GetSmoothedRoundTrip(), 0.05f);
    EXPECT_FLOAT_EQ(pair.ca->GetQuality(), 1.0f);

    // The peer goes quiet: pongs are overdue, the estimate climbs and the
    // quality falls before the time-out.
    float quality = pair.ca->GetQuality();
    for (int step = 0; step < 590; ++step)
    {
        // Just side a is updated and side b no longer pumped, so no pong can arrive. The 590
        // updates add 5900 ticks of silence, which must stay below the time-out for the status
        // check at the end to hold.
        pair.ca->Update(10);
        // Less or equal, because the quality stays level until a pong is actually overdue.
        EXPECT_LE(pair.ca->GetQuality(), quality);
        quality = pair.ca->GetQuality();
    }
    EXPECT_LT(quality, 1.0f);
    EXPECT_GT(quality, 0.0f);
    EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusConnected);
}

// The 64-byte history has room for one 40-byte record but not for a second. Failing to keep a
// reliable block is fatal because it could not be resent.
TEST_F(nwConnectionTest, AFullSendHistoryFailsWithErrorNineAndIdlesTheSocket)
{
    LoopbackPair pair(LoopbackLink::Faults(), 64, &RecordConnectionError);
    pair.a.SetStatus(nwSocket::kStatusConnected);
    ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(1, 20), 0));
    ASSERT_TRUE(pair.ca->Flush(nwConnection::kSendReliable));  // 12 + 28 bytes kept
    ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(2, 20), 0));
    // This call destroys the connection, so pair.ca must not be used after it; the checks below go
    // through the socket.
    EXPECT_FALSE(pair.ca->Flush(nwConnection::kSendReliable));
    // The socket went idle, which destroyed its connections, this one too.
    EXPECT_EQ(pair.a.GetStatus(), nwSocket::kStatusNone);
    EXPECT_EQ(pair.a.Slot(1), nullptr);
    EXPECT_EQ(pair.a.GetNumConnections(), 0);
    ASSERT_EQ(g_reportedErrors.size(), 1u);
    EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorHistoryFull);
}

TEST_F(nwConnectionTest, APayloadOf1022BytesOrMoreFailsWithErrorEightAndResetsTheSocket)
{
    // The filler that makes a numbered message's payload that many bytes.
    const auto fillerFor = [](int payload) {
        alignas(8) uint8_t bytes[nwConnection::kMessageStreamSize];
        cOutStream header(bytes, sizeof bytes);
        NumberedTestMsg(0, 0).Write(header, 0, nwAddress(), 0);
        return payload - header.NumBytesWritten();
    };
    const struct
    {
        // With its two-byte header the largest accepted payload makes a frame of 1023 bytes.
        int payload;
        bool taken;
    } cases[] = {{1021, true}, {1022, false}, {1100, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.payload);
        g_reportedErrors.clear();
        // Each case needs a new pair because a failure destroys the connections of side a.
        LoopbackPair pair(LoopbackLink::Faults(), 32768, &RecordConnectionError);
        pair.a.SetStatus(nwSocket::kStatusConnected);
        // Something queued before goes out with the failure steps' flush.
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(1, 4), 0));
        // Read before the send, because a refused message destroys the connection and pair.ca
        // can't be asked afterwards.
        const nwConnectionHandle handle = pair.ca->GetHandle();
        EXPECT_EQ(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(2, fillerFor(c.payload)), 0), c.taken);
        if (c.taken)
        {
            EXPECT_TRUE(g_reportedErrors.empty());
            EXPECT_EQ(pair.a.GetStatus(), nwSocket::kStatusConnected);
            EXPECT_NE(pair.a.Slot(1), nullptr);
            continue;
        }
        ASSERT_EQ(g_reportedErrors.size(), 1u);
        EXPECT_EQ(g_reportedErrors[0].handle, handle);
        EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorMessageTooLarge);
        // The socket went idle, which destroyed its connections, this one too.
        EXPECT_EQ(pair.a.GetStatus(), nwSocket::kStatusNone);
        EXPECT_EQ(pair.a.Slot(1), nullptr);
        EXPECT_EQ(pair.a.GetNumConnections(), 0);
        pair.b.Pump();
        // The small message queued earlier still arrives, and nothing of the refused one does.
        EXPECT_EQ(NumberedTestMsg::s_received, std::vector<uint32_t>{1});
    }
}

TEST_F(nwConnectionTest, BuffersFromAMissingOrExhaustedPoolFailWithErrorThree)
{
    // The pool holds 4096 bytes while the connection asks for 65,536, so the allocation has to
    // fail. Open then returns null, and the callback is the way to learn the reason.
    ScopedNetworkPool small(4096);
    LoopbackLink link;
    LoopbackPeer peer(link, 0, 0xA0001);
    EXPECT_EQ(peer.Open(1, nwConnection::kStatusConnecting, 1 << 16, &RecordConnectionError), nullptr);
    ASSERT_EQ(g_reportedErrors.size(), 1u);
    EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorNoMemory);
    // A size of 0 asks for no buffers.
    EXPECT_NE(peer.Open(1, nwConnection::kStatusConnecting, 0, &RecordConnectionError), nullptr);
    EXPECT_EQ(g_reportedErrors.size(), 1u);
}

TEST_F(nwConnectionTest, ADisconnectOrARefusedPacketLosesTheConnectionReportedOnce)
{
    {
        LoopbackPair pair(LoopbackLink::Faults(), 32768, &RecordConnectionError);
        pair.ca->Close();
        EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusNone);
        pair.b.Pump();
        EXPECT_EQ(pair.cb->GetLoss(), nwConnection::kErrorLost);
        EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusNone);
        pair.cb->Update(10);
        pair.cb->Update(10);
        // One entry, with the handle of side b: the side that closed on purpose reports no error.
        ASSERT_EQ(g_reportedErrors.size(), 1u);
        EXPECT_EQ(g_reportedErrors[0].handle, pair.cb->GetHandle());
        EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorLost);
    }
    g_reportedErrors.clear();
    {
        LoopbackPair pair(LoopbackLink::Faults(), 32768, &RecordConnectionError);
        // The transport now turns packets away. The flush marks the connection as lost at once,
        // but the callback isn't called until the next Update, as the empty list below shows.
        pair.a.Transport().refuse = true;
        ASSERT_TRUE(pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(1, 2), 0));
        pair.ca->Flush(nwConnection::kSendReliable);
        EXPECT_EQ(pair.ca->GetLoss(), nwConnection::kErrorLost);
        EXPECT_EQ(pair.ca->GetStatus(), nwConnection::kStatusNone);
        EXPECT_TRUE(g_reportedErrors.empty());
        pair.ca->Update(10);
        ASSERT_EQ(g_reportedErrors.size(), 1u);
        EXPECT_EQ(g_reportedErrors[0].error, nwConnection::kErrorLost);
    }
}

TEST_F(nwConnectionTest, AConnectingConnectionAsksEveryResendDelay)
{
    LoopbackLink link;
    // Declared before the peer, so it is destroyed after the peer and its connections.
    ScopedNetworkPool pool;
    LoopbackPeer peer(link, 0, 0xA0001);
    nwConnection* connection = peer.Open(1, nwConnection::kStatusConnecting);
    ASSERT_NE(connection, nullptr);
    // Exactly the resend delay isn't enough; the request leaves on the tick after it. The second
    // round shows that the wait starts again from zero after each request. Nothing pumps the link,
    // so Waiting(1) counts all requests so far.
    connection->Update(nwConnection::s_resendDelay);
    EXPECT_EQ(link.Waiting(1), 0);
    connection->Update(1);
    EXPECT_EQ(link.Waiting(1), 1);
    connection->Update(nwConnection::s_resendDelay);
    EXPECT_EQ(link.Waiting(1), 1);
    connection->Update(1);
    EXPECT_EQ(link.Waiting(1), 2);
}
