// Malformed input: every packet, section, frame or message that does not
// hold together is refused with its counted reason, nothing of it is
// applied, the sections before it stay applied and the connection stays
// as it was. Also the packets' compression: empty regions stay raw, and a
// compressed region is expanded byte for byte.
#include "core/cInStream.h"
#include "network/nwConnection.h"
#include "network/nwDropCounts.h"
#include "network/nwInPacket.h"
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwOutPacket.h"
#include "tests/support/LoopbackPair.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A reliable block of sequence number sequence carrying message number.
void WriteMessageBlock(nwOutPacket& p, unsigned sequence, uint32_t number, int filler = 0)
{
    // Frame id 60 is NumberedTestMsg throughout these tests, and section kind 2 is the reliable
    // one. The filler does no more than make the payload longer.
    WriteBlockSection(p, 2, sequence, Frame(60, Payload(NumberedTestMsg(number, filler))));
}

}  // namespace

// Each case pairs one faulty packet with the reason it has to be counted under. The loop at the
// end gives every case a pair of its own, delivers the packet, checks the counters, the applied
// messages and the connection, and then sends a good packet over the same connection.
TEST(nwInPacketTest, MalformedInputIsRefusedWithItsReasonAndAppliesNothing)
{
    struct Case
    {
        std::string name;
        // Runs later, from the loop, so it must own what it captures. It gets the pair as an
        // argument because the pair does not exist yet when the table is filled.
        std::function<void(LoopbackPair&)> deliver;
        nwDropCounts::nwDropReason reason;
        // Compared exactly and in order, so a message applied from behind the fault fails the case
        // just as a lost one before it does.
        std::vector<uint32_t> received;  // messages applied (those before the fault)
    };
    std::vector<Case> cases;
    // A section kind takes 4 bits, so 15 is the highest that can be written and the loop covers
    // the whole range from 10 up.
    for (unsigned kind = 10; kind <= 15; ++kind)
        cases.push_back({"section kind " + std::to_string(kind),
                         [kind](LoopbackPair& pair)
                         {
                             // The outer lambda holds kind by value, since the loop variable is
                             // gone by the time the case runs. The inner one may capture by
                             // reference, as it is called at once.
                             pair.b.Deliver(LoopbackPacketBytes(
                                 [&](nwOutPacket& p)
                                 {
                                     WriteMessageBlock(p, 1, 1);
                                     p.Write(kind, 4, false);
                                     // A good block behind the unknown kind. The expected list is
                                     // {1} and not {1, 2}: the length of an unknown section cannot
                                     // be known, so reading has to stop there.
                                     WriteMessageBlock(p, 2, 2);
                                 }));
                         },
                         nwDropCounts::kSectionUnknownKind,
                         {1}});
    cases.push_back({"a block length past the packet",
                     [](LoopbackPair& pair)
                     {
                         pair.b.Deliver(LoopbackPacketBytes(
                             [&](nwOutPacket& p)
                             {
                                 WriteMessageBlock(p, 1, 1);
                                 // The last argument states a length of 900 in place of the
                                 // block's real one, while the packet ends soon after the frame.
                                 WriteBlockSection(p, 2, 2, Frame(60, Payload(NumberedTestMsg(2, 0))), 900);
                             }));
                     },
                     nwDropCounts::kBlockPastPacket,
                     {1}});
    cases.push_back({"a frame past its block",
                     [](LoopbackPair& pair)
                     {
                         pair.b.Deliver(LoopbackPacketBytes(
                             [&](nwOutPacket& p)
                             {
                                 std::vector<uint8_t> frames = Frame(60, Payload(NumberedTestMsg(1, 0)));
                                 // Three payload bytes are present but the frame states 40. The
                                 // block's own length is right, so the fault shows up at the
                                 // second frame, after message 1 from the same block has been
                                 // dispatched.
                                 const std::vector<uint8_t> cut = Frame(60, {1, 2, 3}, 40);
                                 frames.insert(frames.end(), cut.begin(), cut.end());
                                 WriteBlockSection(p, 2, 1, frames);
                             }));
                     },
                     nwDropCounts::kFramePastBlock,
                     {1}});
    cases.push_back({"a section's fields past the packet",
                     [](LoopbackPair& pair)
                     {
                         // Kind 6 and only 4 of its 10 bits.
                         std::vector<uint8_t> bytes = LoopbackPacketBytes([](nwOutPacket& p) { p.Write(6u, 4, false); });
                         pair.b.Deliver(bytes);
                     },
                     nwDropCounts::kSectionPastPacket,
                     {}});
    cases.push_back({"LZF garbage",
                     [](LoopbackPair& pair)
                     {
                         // Region of 6 bytes, no tail, flag set, then bytes LZF cannot expand.
                         pair.b.Deliver({6, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
                     },
                     nwDropCounts::kPacketDecompressFailed,
                     {}});
    cases.push_back({"region lengths past the packet",
                     [](LoopbackPair& pair)
                     {
                         std::vector<uint8_t> bytes = LoopbackPacketBytes(
                             [](nwOutPacket& p) { WriteMessageBlock(p, 1, 1, 300); }, true);
                         // Low byte first, as in the case above, 0xFF and 0x03 make the region
                         // length 1023. The filler of 300 compresses well, so the packet is far
                         // shorter than that.
                         bytes[0] = 0xFF;
                         bytes[1] = 0x03;
                         pair.b.Deliver(bytes);
                     },
                     nwDropCounts::kPacketBadRegionLengths,
                     {}});
    cases.push_back({"a tail that does not fit after the expanded region",
                     [](LoopbackPair& pair)
                     {
                         // The packet on the wire is small because the region is compressed. The
                         // sizes clash once it is expanded: more than 1000 for the region plus
                         // more than 300 for the tail. Message 1 expands correctly and is still
                         // not applied, because the whole packet is refused before its sections
                         // are read.
                         pair.b.Deliver(LoopbackPacketBytes([](nwOutPacket& p) { WriteMessageBlock(p, 1, 1, 1000); },
                                                            true,
                                                            [](nwOutPacket& p)
                                                            {
                                                                // Noise does not compress, so the tail keeps its
                                                                // full length.
                                                                const std::vector<uint8_t> frames =
                                                                    Frame(60, Payload(NumberedTestMsg(2, 300, true)));
                                                                WriteBlockSection(p, 1, 1, frames);
                                                            }));
                     },
                     nwDropCounts::kPacketTailDoesNotFit,
                     {}});
    cases.push_back({"a registered message whose payload runs out",
                     [](LoopbackPair& pair)
                     {
                         // The frame is whole and its id is registered, but three bytes end before
                         // the message has read its fields. The message must not be recorded with
                         // the part of its number that did arrive.
                         pair.b.Deliver(LoopbackPacketBytes([](nwOutPacket& p)
                                                            { WriteBlockSection(p, 2, 1, Frame(60, {7, 0, 0})); }));
                     },
                     nwDropCounts::kMessagePayloadShort,
                     {}});
    cases.push_back({"a voice length of 1023",
                     [](LoopbackPair& pair)
                     {
                         pair.b.Install();
                         uint8_t bytes[8] = {};
                         cOutStream out(bytes, sizeof bytes);
                         out.Write(5u, 8, true);
                         // 1023 is the most a 10-bit length can state. No voice data follows it,
                         // so the payload is 18 bits in 3 bytes. The expected reason is the length
                         // and not a short payload, which means the length has to be checked
                         // before any data is read.
                         out.Write(1023u, 10, true);
                         const std::vector<uint8_t> payload(bytes, bytes + out.NumBytesWritten());
                         pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) { WriteBlockSection(p, 2, 1, Frame(3, payload)); }));
                     },
                     nwDropCounts::kVoiceTooLong,
                     {}});
    cases.push_back({"an accepted list of 300 peers",
                     [](LoopbackPair& pair)
                     {
                         pair.b.Install();
                         uint8_t bytes[1200] = {};
                         cOutStream out(bytes, sizeof bytes);
                         // The flag says that a list follows. After it come the receiver's slot,
                         // here 1, then the number of peers, then an address and a slot for each
                         // peer.
                         out.Write(true);
                         out.Write(1, 32, true);
                         out.Write(300, 32, true);
                         for (int i = 0; i < 30; ++i)  // as many peers as fit; the count alone refuses it
                         {
                             out.WriteRaw(nwAddress::kSize, nwAddress().Bytes());
                             out.Write(i + 1, 32, true);
                         }
                         const std::vector<uint8_t> payload(bytes, bytes + out.NumBytesWritten());
                         pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) { WriteBlockSection(p, 2, 1, Frame(1, payload)); }));
                         EXPECT_EQ(pair.b.listCalls, 0);
                         // Slot 1 stood in the message ahead of the bad count, yet it is not taken
                         // over: the list is checked before anything from the message is applied.
                         EXPECT_EQ(pair.b.GetOwnSlot(), 0);
                     },
                     nwDropCounts::kPeerListTooLong,
                     {}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must be built inside the loop, before the delivery. The expectations below count from
        // zero for each case: six cases share kSectionUnknownKind, and each of them expects
        // exactly 1.
        LoopbackPair pair;
        c.deliver(pair);
        EXPECT_EQ(nwDropCounts::Get(c.reason), 1u) << nwDropCounts::GetName(c.reason);
        // The total is 1 as well, so one fault is not counted a second time under another reason.
        EXPECT_EQ(nwDropCounts::GetRefusedInput(), 1u);
        EXPECT_EQ(NumberedTestMsg::s_received, c.received);
        // The connection stays connected and records no error.
        ASSERT_NE(pair.b.Slot(1), nullptr);
        // The assertion above comes first because cb is the connection in slot 1, and reading it
        // would be invalid had the refusal destroyed it.
        EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusConnected);
        EXPECT_EQ(pair.cb->GetFailure(), nwConnection::kErrorNone);
        EXPECT_EQ(pair.cb->GetLoss(), nwConnection::kErrorNone);
        // The next good packet is taken as ever.
        const uint32_t next = (pair.cb->GetReceiveSequence(nwConnection::kSendReliable) + 1) % 1024;
        // The cases differ in how many reliable blocks were taken, so the next sequence number is
        // read from the connection. It wraps at 1024: 1 is followed by 2, and 1023 by 0. Clearing
        // the record leaves 77 as its sole entry.
        NumberedTestMsg::s_received.clear();
        pair.b.Deliver(LoopbackPacketBytes([&](nwOutPacket& p) { WriteMessageBlock(p, next, 77); }));
        EXPECT_EQ(NumberedTestMsg::s_received, std::vector<uint32_t>{77});
    }
}

// The region is copied before it is closed, sent over the loopback link, expanded on the other
// side and compared with the copy.
TEST(nwInPacketTest, RegionsExpandByteForByteAndEmptyOrShortRegionsStayRaw)
{
    const struct
    {
        // A negative filler writes no block at all, which gives the empty region. Zero would still
        // write a message.
        int filler;
        bool noise;
        bool compressed;
    } cases[] = {{-1, false, false}, {200, false, true}, {200, true, false}, {1100, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.filler << (c.noise ? " noise" : ""));
        LoopbackLink link;
        LoopbackTransport transport(link, 1);
        nwOutPacket out(&transport);
        if (c.filler >= 0)
            WriteBlockSection(out, 2, 1, Frame(60, Payload(NumberedTestMsg(5, c.filler, c.noise))));
        // Has to be taken before EndSecureRegion, which replaces these bytes with the compressed
        // ones.
        const std::vector<uint8_t> region(out.data + out.GetSecureStart(), out.data + out.NumBytesWritten());
        out.EndSecureRegion();
        EXPECT_EQ(out.IsCompressed(), c.compressed);
        if (c.compressed)
        {
            EXPECT_LT(out.NumBytesWritten() - out.GetSecureStart(), static_cast<int>(region.size()));
        }
        ASSERT_TRUE(transport.Send(LoopbackLink::Address(0), out));

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(link.Take(0, bytes));
        nwInPacket in;
        std::copy(bytes.begin(), bytes.end(), in.GetBuffer());
        int length = static_cast<int>(bytes.size());
        LoopbackTransport::ReadHeader(in, length);
        // The length goes in as the datagram's size and comes back as the size after expansion,
        // which the checks below rely on.
        ASSERT_TRUE(in.Decompress(&length));
        // The offset counts bits, and the region begins at the next whole byte: offsets 33 and 40
        // both give 5.
        const int start = (in.GetCurrentOffset() + 7) / 8;
        EXPECT_EQ(length - start, static_cast<int>(region.size()));
        EXPECT_EQ(std::vector<uint8_t>(in.GetBuffer() + start, in.GetBuffer() + length), region);
    }
}
