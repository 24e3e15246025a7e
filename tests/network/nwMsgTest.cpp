// Message types, the message buffer, frames and the layer's own messages:
// registration keeps the first record and refuses ids outside 1-63, a
// frame leaves its block right after its payload whatever its message
// read, and the three layer messages travel as their payload forms say.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "network/nwConnection.h"
#include "network/nwDropCounts.h"
#include "network/nwMsgBuffer.h"
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwMsgType.h"
#include "network/nwMsgVoice.h"
#include "network/nwMsgVoiceUpdateStatus.h"
#include "tests/support/LoopbackPair.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The two factories exist to be told apart by address. No message of id 62 is dispatched here, so
// what they return does not matter.
nwMsg* FirstFactory(nwMsgBuffer&)
{
    return nullptr;
}
nwMsg* SecondFactory(nwMsgBuffer&)
{
    return nullptr;
}

// The frames of messages back to back, as a block.
std::vector<uint8_t> Frames(const std::vector<std::vector<uint8_t>>& frames)
{
    // Frames follow each other without padding, so a read that leaves one frame at the wrong place
    // misreads the one after it.
    std::vector<uint8_t> block;
    for (const auto& frame : frames)
        block.insert(block.end(), frame.begin(), frame.end());
    return block;
}
}  // namespace

// The type table is static and nothing here clears it, so record 62 stays filled for the rest of
// the process. Other tests must not expect that id to be free.
TEST(nwMsgTypeTest, TheFirstRegistrationWinsAndIdsOutsideOneToSixtyThreeAreRefused)
{
    nwMsgType* first = nwMsgType::InitializeType(62, 5, "First", &FirstFactory);
    ASSERT_NE(first, nullptr);
    nwMsgType* again = nwMsgType::InitializeType(62, 7, "Second", &SecondFactory);
    // The second call is answered with the existing record and changes nothing in it. Name,
    // factory and flags are all checked, the flags staying 5 and not becoming 7.
    EXPECT_EQ(again, first);
    EXPECT_STREQ(again->m_pName, "First");
    EXPECT_EQ(again->m_factory, &FirstFactory);
    EXPECT_EQ(again->m_nFlags, 5);
    EXPECT_EQ(nwMsgType::Find(62), first);

    // Id 0 stands for the base class and is never filled; 64 has no record.
    nwMsgType::InitializeType(0, 0, "Zero", &FirstFactory);
    // Record 0 exists in the table, so it is also inspected directly: a lookup that merely hid a
    // filled record would pass the first check alone.
    EXPECT_EQ(nwMsgType::Find(0), nullptr);
    EXPECT_EQ(nwMsgType::s_types[0].m_pName, nullptr);
    // 64 is the first id past the table and 255 the highest a byte can hold.
    EXPECT_EQ(nwMsgType::InitializeType(64, 0, "Beyond", &FirstFactory), nullptr);
    EXPECT_EQ(nwMsgType::InitializeType(255, 0, "Beyond", &FirstFactory), nullptr);
    EXPECT_EQ(nwMsgType::Find(64), nullptr);

    // The layer's own types are registered before any message arrives.
    EXPECT_STREQ(nwMsgType::Find(1)->m_pName, "nwMsgConnectionAccepted");
    EXPECT_STREQ(nwMsgType::Find(3)->m_pName, "nwMsgVoice");
    EXPECT_STREQ(nwMsgType::Find(4)->m_pName, "nwMsgVoiceUpdateStatus");
    // Id 2 lies between the layer's own types but belongs to none of them, so a frame with that id
    // counts as unregistered.
    EXPECT_EQ(nwMsgType::Find(2), nullptr);
}

// The arena hands out memory front to back. The test fills it in steps: an unaligned start, an
// aligned block, a refusal, and then exactly the space that is left.
TEST(nwMsgBufferTest, MallocAlignsAndAnswersNullPastTheArena)
{
    nwMsgBuffer buffer;
    uint8_t* a = static_cast<uint8_t*>(buffer.Malloc(3, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(buffer.GetUsed(), 3);
    uint8_t* b = static_cast<uint8_t*>(buffer.Malloc(10, 16));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // With b at or past a + 3 the two blocks do not overlap, whatever padding the alignment
    // needed.
    EXPECT_GE(b, a + 3);
    const int used = buffer.GetUsed();
    // Asking for the whole arena fails because part of it is in use. The refused call must not
    // move the used count, or later requests would lose space.
    EXPECT_EQ(buffer.Malloc(nwMsgBuffer::kSize, 4), nullptr);
    EXPECT_EQ(buffer.GetUsed(), used);
    // Asks for all that remains after rounding the used count up to the alignment of 4. If used is
    // 26, the block starts at 28 and kSize - 28 bytes are left. The padding counts as used, so the
    // arena is then exactly full, which is still allowed.
    EXPECT_NE(buffer.Malloc(static_cast<unsigned long>(nwMsgBuffer::kSize - ((used + 3) & ~3)), 4), nullptr);
    EXPECT_EQ(buffer.GetUsed(), nwMsgBuffer::kSize);
    EXPECT_EQ(buffer.Malloc(1, 4), nullptr);
}

// Good, unknown and short frames stand in one block. Dispatch has to move on by each frame's
// stated length and not by what its message consumed, or the frames behind it would be misread.
TEST(nwMsgFrameTest, EachFrameLeavesItsBlockRightAfterItsPayloadWhateverItsMessageRead)
{
    LoopbackPair pair;
    std::vector<uint8_t> longer = Payload(NumberedTestMsg(1, 3));
    // The message reads its own fields and leaves these five bytes over. Message 2 arrives
    // correctly only if they are skipped.
    longer.insert(longer.end(), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});  // read by nobody
    const std::vector<uint8_t> block = Frames({
        Frame(60, longer),
        Frame(0, {1, 2, 3}),     // id 0: the base class, never dispatched
        Frame(50, {9, 9}),       // nothing registered
        Frame(60, Payload(NumberedTestMsg(2, 0))),
        Frame(60, {}),           // a registered message whose payload is empty
        Frame(60, Payload(NumberedTestMsg(3, 1))),
    });
    cInStream in(block.data(), static_cast<int>(block.size()));
    int frames = 0;
    // The stream's offset is in bits, hence the size times 8.
    while (in.GetCurrentOffset() < static_cast<int>(block.size()) * 8)
    {
        // True is expected even for unregistered ids and for the empty payload, since those frames
        // are whole and the block can go on. The assertion also ends the test if dispatch fails,
        // where the loop might otherwise never reach the end.
        ASSERT_TRUE(nwConnection::DispatchMessage(in, pair.b.GetHandle(), pair.cb->GetAddress(), pair.cb->GetHandle()));
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(in.GetCurrentOffset(), static_cast<int>(block.size()) * 8);
    EXPECT_EQ(NumberedTestMsg::s_received, (std::vector<uint32_t>{1, 2, 3}));
    // The two are ids 0 and 50. The short payload counted below is the empty frame of id 60, which
    // is registered and therefore gets as far as its message.
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kFrameUnregistered), 2u);
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kMessagePayloadShort), 1u);
}

// The host writes the message for the receiver's connection, and the receiver then reads it as a
// dispatched frame. Both sides are real sockets, so the writing and the reading are tested against
// each other.
TEST(nwMsgConnectionAcceptedTest, AListeningHostListsItsOtherPeersAndTheReceiverConnects)
{
    LoopbackPair pair;
    LoopbackPeer host(pair.link, 0, 0xC0001, 4);
    host.SetListening(true);
    // The slot the host keeps this connection in is the slot the receiver is told to take as its
    // own, here 1. The connection in slot 3 is the other peer to be listed.
    nwConnection* toClient = host.Open(1, nwConnection::kStatusConnected, 4096);
    nwConnection* other = host.Open(3, nwConnection::kStatusConnected, 4096, nullptr, 0x777);
    ASSERT_TRUE(toClient && other);
    // The receiver is joining the host through the connection it opened.
    pair.cb->SetStatus(nwConnection::kStatusConnecting);
    pair.b.SetStatus(nwSocket::kStatusConnecting);
    // The list is accepted because the connection is connecting, the socket is connecting and this
    // connection is the one to the host. Without any of the three the message would be refused as
    // not asked for.
    pair.b.SetHostConnection(pair.cb->GetHandle());

    // Each side is installed right before its socket handle is used: the host for writing, the
    // receiver for reading.
    host.Install();
    const std::vector<uint8_t> payload = Payload(nwMsgConnectionAccepted(), host.GetHandle(), toClient->GetHandle());
    pair.b.Install();
    const std::vector<uint8_t> block = Frame(1, payload);
    cInStream in(block.data(), static_cast<int>(block.size()));
    ASSERT_TRUE(nwConnection::DispatchMessage(in, pair.b.GetHandle(), pair.cb->GetAddress(), pair.cb->GetHandle()));

    EXPECT_EQ(pair.b.GetOwnSlot(), 1);
    ASSERT_EQ(pair.b.listCalls, 1);
    // The other peer, then the host itself in slot 0.
    EXPECT_EQ(pair.b.listSlots, (std::vector<int>{3, 0}));
    EXPECT_EQ(pair.b.listAddresses[0], other->GetAddress());
    // The host's entry must carry the address the receiver already knows it by, which is that of
    // the connection the message came in on.
    EXPECT_EQ(pair.b.listAddresses[1], pair.cb->GetAddress());
    EXPECT_EQ(pair.b.GetExpectedCount(), 2);
    EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusConnected);
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);
}

TEST(nwMsgConnectionAcceptedTest, AHostThatDoesNotListenSendsOneBitAndTheReceiverOnlyConnects)
{
    LoopbackPair pair;
    pair.a.Install();
    const std::vector<uint8_t> payload = Payload(nwMsgConnectionAccepted(), pair.a.GetHandle(), pair.ca->GetHandle());
    // The single false bit fills up to one zero byte. No slot and no count follow it.
    EXPECT_EQ(payload, std::vector<uint8_t>{0});
    pair.b.Install();
    // One expected connection lets the socket become connected as soon as cb does.
    pair.b.SetExpectedCount(1);
    pair.cb->SetStatus(nwConnection::kStatusConnecting);
    const std::vector<uint8_t> block = Frame(1, payload);
    cInStream in(block.data(), static_cast<int>(block.size()));
    ASSERT_TRUE(nwConnection::DispatchMessage(in, pair.b.GetHandle(), pair.cb->GetAddress(), pair.cb->GetHandle()));
    EXPECT_EQ(pair.b.listCalls, 0);
    EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusConnected);
    // The socket that expected one connection is connected with it.
    EXPECT_EQ(pair.b.GetStatus(), nwSocket::kStatusConnected);
}

// Each row sets up the receiver's state, delivers either the list or the bare greeting, and checks
// that a message not asked for leaves that state untouched.
TEST(nwMsgConnectionAcceptedTest, OnlyTheSideThatAskedTakesItAndOnlyItsHostGivesASlotAndAList)
{
    // Receiver b (two slots), its connection cb in slot 1 to the sender;
    // the listing copy gives the receiver slot 77 and names a peer no one
    // knows in the free slot 0.
    nwAddress stranger;
    stranger.Bytes()[0] = 0x51;
    const std::vector<uint8_t> listing = ListingAcceptedPayload(77, {stranger}, {0});
    const std::vector<uint8_t> bare{0};
    struct Case
    {
        const char* name;
        bool listening;        // the receiving socket listens
        int socketStatus;      // the receiving socket's status
        int connectionStatus;  // cb's status
        bool cbIsHost;         // cb is the connection Connect opened
        bool listingCopy;
        // Both forms need a connection that is still connecting, on a socket that does not listen.
        // The list also needs the connection to be the host's and the socket to be connecting. The
        // rows with a connecting connection and a list that is refused each break one of these
        // two.
        bool taken;
    };
    const Case cases[] = {
        {"the host's list to a joining guest", false, nwSocket::kStatusConnecting, nwConnection::kStatusConnecting,
         true, true, true},
        {"a listed peer's bare greeting to a joining guest", false, nwSocket::kStatusConnecting,
         nwConnection::kStatusConnecting, false, false, true},
        {"a guest's list to its listening host", true, nwSocket::kStatusNone, nwConnection::kStatusConnected, false,
         true, false},
        {"a guest's bare greeting to its listening host", true, nwSocket::kStatusNone, nwConnection::kStatusConnected,
         false, false, false},
        {"a listed peer's list to a joining guest", false, nwSocket::kStatusConnecting,
         nwConnection::kStatusConnecting, false, true, false},
        {"a listed peer's list to a connected guest", false, nwSocket::kStatusConnected,
         nwConnection::kStatusConnected, false, true, false},
        {"a second list from the host once connected", false, nwSocket::kStatusConnected,
         nwConnection::kStatusConnected, true, true, false},
        {"a list from the host to a socket already connected", false, nwSocket::kStatusConnected,
         nwConnection::kStatusConnecting, true, true, false},
        {"a bare greeting on a connection that did not ask", false, nwSocket::kStatusConnected,
         nwConnection::kStatusConnected, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        pair.b.SetListening(c.listening);
        // Going idle destroys cb: it is opened again, as the case has it.
        pair.b.SetStatus(c.socketStatus);
        // The handle is new after this, so the host connection below has to be set from the
        // reopened cb.
        pair.cb = pair.b.Open(1, c.connectionStatus, 32768, nullptr, 0x4321);
        ASSERT_NE(pair.cb, nullptr);
        // Checked after Open, so that the row is known to start with the socket status it names.
        ASSERT_EQ(pair.b.GetStatus(), c.socketStatus);
        // Slot 1 differs from the 77 in the list, so taking the list's slot is visible below.
        pair.b.SetOwnSlot(1);
        // Handle 0 means that no connection is the host's.
        pair.b.SetHostConnection(c.cbIsHost ? pair.cb->GetHandle() : 0);
        pair.b.Install();
        pair.b.Deliver(LoopbackPacketBytes(
            [&](nwOutPacket& p) { WriteBlockSection(p, 2, 1, Frame(1, c.listingCopy ? listing : bare)); }));

        EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kAcceptedNotAsked), c.taken ? 0u : 1u);
        EXPECT_EQ(nwDropCounts::GetRefusedInput(), c.taken ? 0u : 1u);
        // A refused greeting is not a reason to drop the peer, so cb has to be the same object in
        // the same slot.
        ASSERT_EQ(pair.b.Slot(1), pair.cb) << "the connection stays";
        if (c.taken)
        {
            EXPECT_EQ(pair.cb->GetStatus(), nwConnection::kStatusConnected);
            // The bare greeting carries no slot, so the one set above remains.
            EXPECT_EQ(pair.b.GetOwnSlot(), c.listingCopy ? 77 : 1);
            EXPECT_EQ(pair.b.listCalls, c.listingCopy ? 1 : 0);
            // cb and the stranger from the list, which is opened in the free slot 0, make two.
            EXPECT_EQ(pair.b.GetNumConnections(), c.listingCopy ? 2 : 1) << "the listed peer is connected to";
            continue;
        }
        EXPECT_EQ(pair.cb->GetStatus(), c.connectionStatus);
        EXPECT_EQ(pair.b.GetStatus(), c.socketStatus);
        EXPECT_EQ(pair.b.GetOwnSlot(), 1);
        EXPECT_EQ(pair.b.listCalls, 0);
        EXPECT_EQ(pair.b.GetExpectedCount(), 1);
        EXPECT_EQ(pair.b.GetNumConnections(), 1) << "nothing opened to the listed peers";
    }
    EXPECT_STREQ(nwDropCounts::GetName(nwDropCounts::kAcceptedNotAsked), "connection accepted not asked for");
}

TEST(nwMsgVoiceTest, VoiceMessagesDecodeWhatTheyWrote)
{
    LoopbackPair pair;
    pair.b.Install();
    // Writes one message and reads the bytes into another, fresh object. It returns the payload's
    // size in bytes, which the status messages below check against their kind.
    const auto roundTrip = [&](const nwMsg& sent, nwMsg& received)
    {
        const std::vector<uint8_t> payload = Payload(sent);
        cInStream in(payload.data(), static_cast<int>(payload.size()));
        received.Read(in, pair.b.GetHandle(), pair.cb->GetAddress(), pair.cb->GetHandle());
        EXPECT_FALSE(in.HasOverrun());
        return payload.size();
    };
    nwMsgVoice voice;
    voice.m_nTag = 9;
    voice.m_nLength = nwMsgVoice::kMaxData;
    // The pattern wraps at a byte, so i = 37 gives 259 and is stored as 3. Neighbouring bytes
    // differ, which makes a shifted copy show.
    for (int i = 0; i < nwMsgVoice::kMaxData; ++i)
        voice.m_data[i] = static_cast<uint8_t>(i * 7);
    nwMsgVoice voiceIn;
    roundTrip(voice, voiceIn);
    EXPECT_EQ(voiceIn.m_nTag, 9);
    EXPECT_EQ(voiceIn.m_nLength, nwMsgVoice::kMaxData);
    EXPECT_EQ(std::vector<uint8_t>(voiceIn.m_data, voiceIn.m_data + 512), std::vector<uint8_t>(voice.m_data, voice.m_data + 512));

    const struct
    {
        // The sizes fit a one-bit flag, an 8-bit tag and 32-bit values behind a kind of a few
        // bits. Kind 0 then has 65 bits plus the kind, 9 bytes, and kind 2 has 40 bits plus the
        // kind, 6 bytes. Kinds 1 and 3 stay within one byte.
        uint8_t kind;
        size_t bytes;
    } kinds[] = {{0, 9}, {1, 1}, {2, 6}, {3, 1}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(int(k.kind));
        nwMsgVoiceUpdateStatus status;
        status.m_nKind = k.kind;
        // All fields are set whatever the kind, so a field sent with a kind it does not belong to
        // would turn up on the other side.
        status.m_bFlagA = true;
        status.m_nValueA = -5;
        status.m_nValueB = 123456;
        status.m_nTag = 200;
        status.m_nValueC = 0xDEADBEEF;
        status.m_bFlagB = true;
        // Fields that the kind does not carry must keep the zero or false of a new object.
        nwMsgVoiceUpdateStatus in;
        EXPECT_EQ(roundTrip(status, in), k.bytes);
        EXPECT_EQ(in.m_nKind, k.kind);
        EXPECT_EQ(in.m_bFlagA, k.kind == 0);
        EXPECT_EQ(in.m_nValueA, k.kind == 0 ? -5 : 0);
        EXPECT_EQ(in.m_nValueB, k.kind == 0 ? 123456 : 0);
        EXPECT_EQ(in.m_nTag, k.kind == 2 ? 200 : 0);
        EXPECT_EQ(in.m_nValueC, k.kind == 2 ? 0xDEADBEEFu : 0u);
        EXPECT_EQ(in.m_bFlagB, k.kind == 3);
    }
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 0u);
}
