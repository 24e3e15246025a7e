// Sockets: connection handles, the handshake (connect request, accept,
// reject), the client list of the accepting host, sending to many
// connections, and hostile datagrams at the socket. Peers are scripted
// datagrams, two sockets over the loopback link, or two sockets over the
// host's datagram sockets on 127.0.0.1.
#include "core/cOutStream.h"
#include "network/nwDropCounts.h"
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"
#include "network/nwUdpTransport.h"
#include "sdk/net/NETHost.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/SocketRig.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The sockets and the scripted peers share this value. It is mixed into the check word, so a
// request made with another session is rejected.
constexpr uint32_t kSession = 0x600DF00D;

// The check word a peer of this program and session computes.
unsigned RightWord(unsigned nonce, uint32_t session = kSession)
{
    // This has to match what the socket computes. As the session is applied last with an exclusive
    // or, changing one bit of it changes the same bit of the word: kSession ^ 1 gives a word that
    // differs in bit 0 only.
    return ~(nonce ^ nwSocket::s_nSocketKey) ^ session;
}

// Builds section kind 0: the kind in 4 bits, then nonce, check word and wanted slot. The check
// word is passed in rather than computed, so that tests can send a wrong one.
std::vector<uint8_t> ConnectRequest(unsigned nonce, unsigned check, int slot = 0)
{
    return ScriptedTransport::Bytes(
        [&](nwOutPacket& p)
        {
            p.Write(0u, 4, false);
            p.Write(nonce, 32, true);
            p.Write(check, 32, true);
            p.Write(slot, 32, true);
        });
}

// The error of a reject section in a sent packet; -1 when it holds none.
int RejectError(const std::vector<uint8_t>& bytes)
{
    nwInPacket packet;
    // The bytes must fit the packet's buffer, which holds for datagrams that the socket itself has
    // sent.
    std::memcpy(packet.GetBuffer(), bytes.data(), bytes.size());
    nwUdpTransport::ReadHeader(packet, static_cast<int>(bytes.size()));
    int length = static_cast<int>(bytes.size());
    int kind = 0;
    // Only the first section is examined, so a reject that follows another section gives -1 as
    // well.
    if (!packet.Decompress(&length) || !packet.NextSection(&kind) || kind != 1)
        return -1;
    int error = 0;
    packet.Read(error, 32, true);
    // A reject cut short within its error number counts as none, so a half-read value is never
    // returned.
    return packet.HasOverrun() ? -1 : error;
}

// The answer of the accept callback. Each ScriptedSocket sets it back to true, so a test that
// wants a refusal clears it after making the socket.
bool g_accept = true;
bool AcceptWhenAsked()
{
    return g_accept;
}
// The handles reported to the connected callback, in order; cleared by each new ScriptedSocket.
std::vector<nwConnectionHandle> g_connected;
void RecordConnected(nwConnectionHandle handle)
{
    g_connected.push_back(handle);
}

// A socket over scripted datagrams, entered in the layer's table.
struct ScriptedSocket
{
    explicit ScriptedSocket(int slots = 2, bool listening = true)
    {
        // The counters, the callback records and the received numbers are global, so they are
        // cleared here to keep one test, or one case of a loop, from seeing the results of the one
        // before.
        nwDropCounts::Reset();
        g_accept = true;
        g_connected.clear();
        NumberedTestMsg::Register();
        NumberedTestMsg::s_received.clear();
        // The socket is given this transport and the struct never deletes it. The raw pointer is
        // kept to inject datagrams and read the sent ones, and is of use only while the socket
        // lives.
        transport = new ScriptedTransport;
        socket = std::make_unique<nwSocket>(transport, RigSocketHandle(1), kSession, slots, 32768);
        // The static nwSocket::GetConnection finds a socket by the index inside the handle.
        // RigSocketHandle(1) gives handles with index 0, so the socket has to stand in entry 0. A
        // second ScriptedSocket in the same test takes the entry over.
        nwSocket::s_pSockets[0] = socket.get();
        socket->Listen(listening, &AcceptWhenAsked, &RecordConnected, nullptr);
    }
    // The socket goes first, while the pool that its connections were allocated from is still in
    // place.
    ~ScriptedSocket() { socket.reset(); }

    // Delivers bytes from peer n and lets the socket receive them.
    void From(int n, std::vector<uint8_t> bytes)
    {
        transport->Inject(ScriptedTransport::Peer(n), std::move(bytes));
        // The datagram is handled before this returns, so a test can check the outcome right after
        // From without stepping time.
        socket->ReceivePackets();
    }
    // The rejects sent to peer n, in order.
    std::vector<int> RejectsTo(int n) const
    {
        std::vector<int> errors;
        // RejectError gives -1 for other packets, such as an accepted message, so these are passed
        // over and do not count as rejects.
        for (const ScriptedTransport::Datagram& d : transport->sent)
            if (d.address == ScriptedTransport::Peer(n) && RejectError(d.bytes) >= 0)
                errors.push_back(RejectError(d.bytes));
        return errors;
    }

    // Declared before the socket, so it is set up earlier and destroyed later than everything
    // allocated from it.
    ScopedNetworkPool pool;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<nwSocket> socket;
};
}  // namespace

TEST(nwSocketTest, HandlesNameSlotSocketAndARandomPartAndAStaleHandleFindsNothing)
{
    ScriptedSocket s(4, false);
    // The caller picks the slot here, unlike with a connect request, so the low byte of the handle
    // can be checked against a known 3. With socket index 0 and bit 16 set, the low 17 bits read
    // 0x10003.
    const nwConnectionHandle first = s.socket->CreateConnection(ScriptedTransport::Peer(1), 3);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first & 0xFFu, 3u) << "slot";
    EXPECT_EQ((first >> 8) & 0xFFu, 0u) << "socket index";
    // Thanks to this bit even slot 0 of socket 0 has a handle other than 0, which leaves 0 free to
    // mean no connection.
    EXPECT_NE(first & 0x10000u, 0u) << "bit 16 always set";
    EXPECT_EQ(nwSocket::GetConnection(first), s.socket->FindConnection(first));
    EXPECT_EQ(s.socket->GetConnection(3), first);
    EXPECT_EQ(s.socket->CreateConnection(ScriptedTransport::Peer(2), 3), 0u) << "an occupied slot";

    s.socket->DestroyConnection(3);
    EXPECT_EQ(s.socket->GetNumConnections(), 0);
    const nwConnectionHandle second = s.socket->CreateConnection(ScriptedTransport::Peer(1), 3);
    ASSERT_NE(second, 0u);
    // The random part may happen to come out the same twice. Then the old handle rightly finds the
    // new connection, so the check is made only when the two differ.
    if (second != first)
    {
        EXPECT_EQ(nwSocket::GetConnection(first), nullptr) << "the old handle does not find the new connection";
    }
    // Malformed handles: wrong socket index, slot past the count, null.
    const std::vector<nwConnectionHandle> malformed = {0u, second | 0x100u, (second & ~0xFFu) | 200u,
                                                       second ^ 0x40000u};
    // The last entry flips bit 18, which lies in the random part, while slot and socket index stay
    // right. So the lookup has to compare the whole handle, not only the low 16 bits that lead to
    // the slot.
    for (nwConnectionHandle h : malformed)
        EXPECT_EQ(nwSocket::GetConnection(h), nullptr) << std::hex << h;
    // Both ends just outside the four slots, -1 and 4, answer 0 like an empty slot does.
    EXPECT_EQ(s.socket->GetConnection(-1), 0u);
    EXPECT_EQ(s.socket->GetConnection(4), 0u);
}

TEST(nwSocketTest, AListeningSocketOfTwoSlotsAcceptsOnePeerInSlotOneThenRejects)
{
    ScriptedSocket s(2);
    s.From(1, ConnectRequest(77, RightWord(77)));
    ASSERT_EQ(s.socket->GetNumConnections(), 1);
    // Accepted peers are placed from slot 1 on, so the first guest of a two-slot socket is in slot
    // 1 and uses up all there is to give.
    const nwConnectionHandle accepted = s.socket->GetConnection(1);
    ASSERT_NE(accepted, 0u);
    EXPECT_EQ(s.socket->GetConnection(0), 0u) << "slot 0 stays free";
    const nwConnection* connection = nwSocket::GetConnection(accepted);
    EXPECT_EQ(connection->GetStatus(), nwConnection::kStatusConnected);
    EXPECT_EQ(connection->GetAddress(), ScriptedTransport::Peer(1));
    EXPECT_EQ(g_connected, std::vector<nwConnectionHandle>{accepted});
    EXPECT_GT(connection->GetQueuedBytes(nwConnection::kSendReliable), 0) << "the accepted message is queued";

    // The peer asks again: ignored, the accepted message is on its way.
    s.From(1, ConnectRequest(78, RightWord(78)));
    // The second request has a new nonce and a valid word, so it is not dropped as a wrong one.
    // The same count, the same handle and no reject show that the existing connection was neither
    // replaced nor refused.
    EXPECT_EQ(s.socket->GetNumConnections(), 1);
    EXPECT_EQ(s.socket->GetConnection(1), accepted);
    EXPECT_TRUE(s.RejectsTo(1).empty());

    // Another peer: no free slot.
    s.From(2, ConnectRequest(79, RightWord(79)));
    // The reject comes although slot 0 is empty, because that slot is not handed to peers that ask
    // to join.
    EXPECT_EQ(s.RejectsTo(2), std::vector<int>{nwConnection::kErrorNoFreeSlot});
    EXPECT_EQ(s.socket->GetNumConnections(), 1);
}

TEST(nwSocketTest, ConnectRequestsThatAreNotTakenGetTheirReject)
{
    struct Case
    {
        const char* name;
        bool accept;
        bool rightWord;
        uint32_t peerSession;
        int error;
    };
    const Case cases[] = {
        {"a wrong check word", true, false, kSession, nwConnection::kErrorCheckFailed},
        {"another session's word", true, true, kSession ^ 1u, nwConnection::kErrorCheckFailed},
        {"the accept callback says no", false, true, kSession, nwConnection::kErrorRefused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedSocket s(4);
        // Set after the socket is made, because the ScriptedSocket constructor puts it back to
        // true.
        g_accept = c.accept;
        // Two ways to be wrong: a word computed properly for another session, and the right word
        // with bit 7 flipped. Both have to end in the same error.
        const unsigned check = c.rightWord ? RightWord(5, c.peerSession) : RightWord(5) ^ 0x80u;
        s.From(3, ConnectRequest(5, check));
        EXPECT_EQ(s.RejectsTo(3), std::vector<int>{c.error});
        EXPECT_EQ(s.socket->GetNumConnections(), 0);
        // The connected callback must stay silent for a peer that was turned away.
        EXPECT_TRUE(g_connected.empty());
    }
}

TEST(nwSocketTest, WithNoRoomForTheBuffersTheRequestIsRejectedWithThreeAndNothingStays)
{
    ScriptedSocket s(4);
    // Room for a connection but not for its two buffers.
    ScopedNetworkPool small(sizeof(nwConnection) + 32768 + 1024);
    // The small pool was made after the socket and is in force now. Beyond the connection it has
    // 32768 + 1024 bytes, while 32768 is also the size handed to the socket, so a second buffer of
    // that size cannot fit.
    s.From(4, ConnectRequest(9, RightWord(9)));
    EXPECT_EQ(s.RejectsTo(4), std::vector<int>{nwConnection::kErrorNoMemory});
    // The connection itself could be allocated before its buffers failed, so it has to be taken
    // out again; a slot left filled would be lost to later peers.
    EXPECT_EQ(s.socket->GetNumConnections(), 0);
    EXPECT_TRUE(g_connected.empty());
}

TEST(nwSocketTest, ConnectWithWaitLeavesNothingAndWithoutWaitSendsRequests)
{
    ScriptedSocket s(2, false);
    // Any value but 0 will do; it makes the clearing by Connect visible.
    nwNetworkManager::s_lastError = 4;
    // Nobody answers, so the waiting call gives 0. It also has to leave slot 0 empty, or the call
    // without waiting below would be refused.
    EXPECT_EQ(s.socket->Connect(ScriptedTransport::Peer(1), true, 0), 0u);
    EXPECT_EQ(nwNetworkManager::s_lastError, 0) << "Connect clears the last error";
    EXPECT_EQ(s.socket->GetNumConnections(), 0);
    EXPECT_EQ(s.socket->GetConnection(0), 0u);

    const nwConnectionHandle handle = s.socket->Connect(ScriptedTransport::Peer(1), false, 0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(nwSocket::GetConnection(handle)->GetStatus(), nwConnection::kStatusConnecting);
    EXPECT_EQ(s.socket->Connect(ScriptedTransport::Peer(2), false, 0), 0u) << "slot 0 is taken";
    // Requests are sent from the update, not necessarily by Connect, so 50 steps of 10 are run to
    // give at least one the time to go out.
    for (int i = 0; i < 50; ++i)
        s.socket->UpdateConnections(10);
    int requests = 0;
    // The size is tested before byte 3 is read. The low four bits of that byte hold the kind of
    // the first section, and kind 0 is a connect request.
    for (const ScriptedTransport::Datagram& d : s.transport->sent)
        if (d.address == ScriptedTransport::Peer(1) && d.bytes.size() > 3 && (d.bytes[3] & 0x0F) == 0)
            ++requests;
    EXPECT_GE(requests, 1) << "a connecting connection sends connect requests";
}

TEST(nwSocketTest, TheClientListConnectsToNewPeersOnceAndIsCutToTheSlots)
{
    ScriptedSocket s(4, false);
    // The two arrays run in parallel: peer 1 belongs in slot 2 and peer 2 in slot 0.
    const nwAddress addresses[] = {ScriptedTransport::Peer(1), ScriptedTransport::Peer(2)};
    const int slots[] = {2, 0};
    s.socket->OnClientListReceived(2, addresses, slots);
    EXPECT_EQ(s.socket->GetStatus(), nwSocket::kStatusConnecting);
    EXPECT_EQ(s.socket->GetExpectedCount(), 2);
    ASSERT_EQ(s.socket->GetNumConnections(), 2);
    EXPECT_EQ(nwSocket::GetConnection(s.socket->GetConnection(2))->GetAddress(), addresses[0]);
    EXPECT_EQ(nwSocket::GetConnection(s.socket->GetConnection(0))->GetStatus(), nwConnection::kStatusConnecting);

    // The same count again, even with other peers: nothing.
    const nwAddress others[] = {ScriptedTransport::Peer(7), ScriptedTransport::Peer(8)};
    const int otherSlots[] = {1, 3};
    s.socket->OnClientListReceived(2, others, otherSlots);
    // The list is recognised by its count alone: 2 equals the expected count, so the new peers are
    // not even compared and slots 1 and 3 stay empty.
    EXPECT_EQ(s.socket->GetNumConnections(), 2);
    EXPECT_EQ(s.socket->GetConnection(1), 0u);

    // With the session's passive bit no connection is opened from here.
    ScriptedSocket passive(4, false);
    // The session is global, so its flags are saved here and put back right after the call, before
    // any check, to leave later sockets and tests unaffected.
    const uint8_t flags = nwNetworkManager::s_session.m_nFlags;
    nwNetworkManager::s_session.m_nFlags |= nwSession::kFlagPassive;
    passive.socket->OnClientListReceived(2, addresses, slots);
    nwNetworkManager::s_session.m_nFlags = flags;
    EXPECT_EQ(passive.socket->GetNumConnections(), 0);
    // The count is taken from the list even though nothing is opened; the passive bit stops only
    // the connecting.
    EXPECT_EQ(passive.socket->GetExpectedCount(), 2);

    // A list longer than the slots is cut to them (counted).
    ScriptedSocket cut(2, false);
    std::vector<nwAddress> many;
    std::vector<int> manySlots;
    // The remainder keeps the peer numbers in 1 to 250. Addresses repeat from i = 250 on, which
    // does not matter, as only entries 0 and 1 survive the cut and their slots 0 and 1 exist.
    for (int i = 0; i < 300; ++i)
    {
        many.push_back(ScriptedTransport::Peer(1 + i % 250));
        manySlots.push_back(i);
    }
    cut.socket->OnClientListReceived(300, many.data(), manySlots.data());
    EXPECT_EQ(cut.socket->GetExpectedCount(), 2);
    EXPECT_EQ(cut.socket->GetNumConnections(), 2);
    // Counted once for the list, not once for each of the 298 entries left out.
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kPeerListTooLong), 1u);
}

TEST(nwSocketTest, SendToAllSkipsTheExceptedConnectionAndAnswersItsBits)
{
    ScriptedSocket s(4);
    // Accepted in this order, peers 1, 2 and 3 take slots 1, 2 and 3, so a peer's number is also
    // its bit in the answers below.
    for (int peer = 1; peer <= 3; ++peer)
        s.From(peer, ConnectRequest(peer, RightWord(peer)));
    ASSERT_EQ(s.socket->GetNumConnections(), 3);
    const nwConnectionHandle except = s.socket->GetConnection(2);
    const unsigned sent =
        s.socket->SendToAll(nwConnection::kSendReliable, NumberedTestMsg(1, 4), 0, except, 0xFFFFFFFFu);
    // Bit n stands for slot n. Of slots 1, 2 and 3 the excepted 2 is missing, which leaves 2 + 8 =
    // 10.
    EXPECT_EQ(sent, (1u << 1) | (1u << 3));
    EXPECT_EQ(s.socket->SendToAll(nwConnection::kSendReliable, NumberedTestMsg(2, 4), 0, 0, 1u << 3), 1u << 3)
        << "only the slots asked for";
    // The third argument is a mask that a connection has to carry. None here carries bit 0, so
    // nothing is sent although all the slots are asked for.
    EXPECT_EQ(s.socket->SendToAll(nwConnection::kSendReliable, NumberedTestMsg(3, 4), 1u, 0, 0xFFu), 0u)
        << "no connection has the mask";
}

TEST(nwSocketTest, HostileDatagramsAreCountedAndLeaveTheConnectionsAsTheyWere)
{
    struct Case
    {
        const char* name;
        nwDropCounts::nwDropReason reason;
        std::function<void(ScriptedSocket&)> send;
    };
    // Builds a connectionless section, kind 2, around one valid test message. Nonce and word are
    // parameters, so the message is well formed in each case and only the sender or the word can
    // be the cause of its refusal.
    const auto connectionless = [](unsigned nonce, unsigned check)
    {
        return ScriptedTransport::Bytes(
            [&](nwOutPacket& p)
            {
                p.Write(2u, 4, false);
                p.Write(nonce, 32, true);
                p.Write(check, 32, true);
                p.WriteRaw(0, nullptr);
                NumberedTestMsg message(900, 2);
                uint8_t payload[64];
                cOutStream out(payload, sizeof payload);
                message.Write(out, 0, nwAddress(), 0);
                // The message's frame starts with its type in 6 bits and its payload length in
                // bytes in 10 bits.
                p.Write(static_cast<unsigned>(NumberedTestMsg::kTypeId), 6, false);
                p.Write(static_cast<unsigned>(out.NumBytesWritten()), 10, false);
                p.WriteRaw(out.NumBytesWritten(), payload);
            });
    };
    const std::vector<Case> cases = {
        {"a connect request with a wrong word", nwDropCounts::kConnectBadCheck,
         [](ScriptedSocket& s) { s.From(9, ConnectRequest(1, 2)); }},
        {"a connectionless message from an unknown sender", nwDropCounts::kConnectionlessUnknownSender,
         [&](ScriptedSocket& s) { s.From(9, connectionless(3, RightWord(3))); }},
        {"a connectionless message with a wrong word from the peer", nwDropCounts::kConnectionlessBadCheck,
         [&](ScriptedSocket& s) { s.From(1, connectionless(3, RightWord(3) ^ 1u)); }},
        {"a reject from an unknown sender", nwDropCounts::kRejectUnknownSender,
         [](ScriptedSocket& s)
         {
             s.From(9, ScriptedTransport::Bytes(
                           [](nwOutPacket& p)
                           {
                               p.Write(1u, 4, false);
                               p.Write(nwConnection::kErrorLost, 32, true);
                           }));
         }},
        {"an accepted list of 300 entries", nwDropCounts::kPeerListTooLong,
         [](ScriptedSocket& s)
         {
             uint8_t payload[16];
             cOutStream out(payload, sizeof payload);
             // The payload claims 300 entries and stops there. The list therefore has to be
             // refused by its count, before any entry is read.
             out.Write(true);
             out.Write(1, 32, true);
             out.Write(300, 32, true);
             std::vector<uint8_t> frame(2 + static_cast<size_t>(out.NumBytesWritten()));
             cOutStream header(frame.data(), 2);
             // 6 bits of type and 10 bits of length fill the 2 bytes kept free at the front of the
             // frame; the length does not include them.
             header.Write(1u, 6, false);
             header.Write(static_cast<unsigned>(out.NumBytesWritten()), 10, false);
             std::memcpy(frame.data() + 2, payload, static_cast<size_t>(out.NumBytesWritten()));
             s.From(1, ScriptedTransport::Bytes([&](nwOutPacket& p) { WriteBlockSection(p, 0, 1, frame); }));
         }},
        {"10,000 datagrams in one frame", nwDropCounts::kReceiveLimit,
         [](ScriptedSocket& s)
         {
             // Injected directly, because From would call ReceivePackets after each one and the
             // queue would never grow. All must wait at once for a single call to run into its
             // limit.
             for (int i = 0; i < 10000; ++i)
                 s.transport->Inject(ScriptedTransport::Peer(9), ConnectRequest(1, 2));
             s.socket->ReceivePackets();
             // One call takes kMaxPacketsPerReceive datagrams and leaves the others queued. The
             // limit is counted once for the call, while each datagram taken is counted for its
             // wrong word.
             EXPECT_EQ(s.transport->waiting.size(), 10000u - nwSocket::kMaxPacketsPerReceive)
                 << "the rest waits for the next frame";
             EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kConnectBadCheck),
                       static_cast<uint64_t>(nwSocket::kMaxPacketsPerReceive));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedSocket s(4);
        // A genuine peer joins first, so each case can show that an existing connection is left
        // alone.
        s.From(1, ConnectRequest(1, RightWord(1)));
        ASSERT_EQ(s.socket->GetNumConnections(), 1);
        const nwConnectionHandle peer = s.socket->GetConnection(1);
        NumberedTestMsg::s_received.clear();
        // Cleared after the handshake and before the case's own datagrams, so the expected 1 can
        // come only from those.
        nwDropCounts::Reset();
        c.send(s);
        EXPECT_EQ(nwDropCounts::Get(c.reason), 1u) << nwDropCounts::GetName(c.reason);
        EXPECT_EQ(s.socket->GetNumConnections(), 1);
        // The same handle, not just the same count: a connection dropped and accepted again would
        // have a new random part.
        EXPECT_EQ(s.socket->GetConnection(1), peer);
        ASSERT_NE(nwSocket::GetConnection(peer), nullptr);
        EXPECT_EQ(nwSocket::GetConnection(peer)->GetStatus(), nwConnection::kStatusConnected);
        EXPECT_EQ(nwSocket::GetConnection(peer)->GetFailure(), nwConnection::kErrorNone);
        EXPECT_TRUE(NumberedTestMsg::s_received.empty());
    }
}

TEST(nwSocketTest, AConnectionlessMessageFromAConnectedPeerWithTheRightWordIsDispatched)
{
    ScriptedSocket s(4);
    s.From(1, ConnectRequest(1, RightWord(1)));
    uint8_t payload[64];
    cOutStream out(payload, sizeof payload);
    NumberedTestMsg(901, 3).Write(out, 0, nwAddress(), 0);
    s.From(1, ScriptedTransport::Bytes(
                  [&](nwOutPacket& p)
                  {
                      p.Write(2u, 4, false);
                      p.Write(44u, 32, true);
                      // The layout is that of the refused cases above. What differs is that the
                      // sender is connected and the word fits nonce 44, and both are needed for
                      // the message to be dispatched.
                      p.Write(RightWord(44), 32, true);
                      p.WriteRaw(0, nullptr);
                      p.Write(static_cast<unsigned>(NumberedTestMsg::kTypeId), 6, false);
                      p.Write(static_cast<unsigned>(out.NumBytesWritten()), 10, false);
                      p.WriteRaw(out.NumBytesWritten(), payload);
                  }));
    EXPECT_EQ(NumberedTestMsg::s_received, std::vector<uint32_t>{901});
}

TEST(nwSocketTest, AConnectionDestroyedByItsOwnPacketIsFreedAfterThePacket)
{
    // A reject from the peer runs the failure steps, which make a client
    // socket idle and destroy every connection, the receiving one too.
    ScriptedSocket s(2, false);
    // Puts the socket in the state of a client in mid-handshake, so that the change to kStatusNone
    // below can be seen as the work of the failure steps.
    s.socket->SetStatus(nwSocket::kStatusConnecting);
    ASSERT_NE(s.socket->Connect(ScriptedTransport::Peer(1), false, 0), 0u);
    s.From(1, ScriptedTransport::Bytes(
                  [](nwOutPacket& p)
                  {
                      p.Write(1u, 4, false);
                      p.Write(nwConnection::kErrorNoFreeSlot, 32, true);
                      p.Write(6u, 4, false);  // an acknowledgement after it is not read
                      p.Write(0u, 10, false);
                  }));
    EXPECT_EQ(s.socket->GetStatus(), nwSocket::kStatusNone);
    EXPECT_EQ(s.socket->GetNumConnections(), 0);
    // The receiving connection is in use while its packet is read, so its freeing has to wait for
    // the end of the packet. By the time ReceivePackets has returned, the slot must be empty.
    EXPECT_EQ(s.socket->GetConnection(0), 0u);
}

TEST(nwSocketTest, TwoSocketsOverALossyLoopbackConnect)
{
    // Several seeds of 20% loss: each handshake gets through, and the
    // losses as a whole hit requests and answers alike.
    int lost = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        LoopbackLink::Faults faults;
        // One datagram in five is lost and one in ten reordered. The seed fixes the pattern, so a
        // failing handshake can be repeated.
        faults.loss = 0.2;
        faults.reorder = 0.1;
        faults.seed = seed;
        ScopedNetworkPool pool;
        LoopbackLink link(faults);
        nwSocket host(new LoopbackTransport(link, 0), RigSocketHandle(1), kSession, 4, 32768);
        nwSocket client(new LoopbackTransport(link, 1), RigSocketHandle(2), kSession, 4, 32768);
        // Without an accept callback, requests with the right word are accepted.
        host.Listen(true, nullptr, nullptr, nullptr);
        client.SetStatus(nwSocket::kStatusConnecting);
        // These sockets are not put in the layer's table here, as ScriptedSocket does for its own,
        // so the call is made with the client entered.
        WithSocketEntered(client, [&] { ASSERT_NE(client.Connect(LoopbackLink::Address(0), false, 0), 0u); });
        ASSERT_TRUE(StepSocketsUntil({&client, &host},
                                     [&] { return client.GetStatus() == nwSocket::kStatusConnected; }));
        // The host gives its first guest slot 1, and the client learns it from the accepted
        // message. The host is then the only peer it expects.
        EXPECT_EQ(client.GetOwnSlot(), 1);
        EXPECT_EQ(client.GetExpectedCount(), 1);
        EXPECT_EQ(host.GetNumConnections(), 1);
        ASSERT_NE(host.FindConnection(host.GetConnection(1)), nullptr);
        EXPECT_EQ(host.FindConnection(host.GetConnection(1))->GetStatus(), nwConnection::kStatusConnected);
        // Summed over the seeds, because a short handshake may get through with no loss at all
        // under one of them.
        lost += link.lost;
    }
    EXPECT_GT(lost, 0) << "the link did lose datagrams";
}

TEST(nwSocketTest, TwoSocketsOverHostUdpConnectAndExchangeReliableMessages)
{
    ScopedNetworkPool pool;
    nwDropCounts::Reset();
    NumberedTestMsg::Register();
    NumberedTestMsg::s_received.clear();
    auto* hostTransport = new nwUdpTransport(0);
    auto* clientTransport = new nwUdpTransport(0);
    ASSERT_TRUE(hostTransport->IsOpen());
    ASSERT_TRUE(clientTransport->IsOpen());
    // Both transports are opened with 0 instead of a chosen port, so the host's real address has
    // to be asked for before the client can connect to it.
    nwAddress hostAddress;
    ASSERT_TRUE(hostTransport->GetLocalAddress(&hostAddress));
    nwSocket host(hostTransport, RigSocketHandle(1), kSession, 4, 32768);
    nwSocket client(clientTransport, RigSocketHandle(2), kSession, 4, 32768);
    host.Listen(true, nullptr, nullptr, nullptr);

    const NETAddress local = nwUdpTransport::FromAddress(hostAddress);
    EXPECT_EQ(local.ip, 0x7F000001u) << "bound to the loopback by default";
    nwAddress parsed;
    // The address goes through its text form and back, and the parsed result is the one used to
    // connect, so a mistake in parsing would also stop the handshake.
    const std::string text = "127.0.0.1:" + std::to_string(local.port);
    ASSERT_TRUE(client.AddressFromString(text.c_str(), &parsed));
    EXPECT_EQ(parsed, hostAddress);

    client.SetStatus(nwSocket::kStatusConnecting);
    WithSocketEntered(client, [&] { ASSERT_NE(client.Connect(parsed, false, 0), 0u); });
    ASSERT_TRUE(StepSocketsUntil({&client, &host},
                                 [&] { return client.GetStatus() == nwSocket::kStatusConnected; }));
    // The client is the first guest and so sits in the host's slot 1.
    const nwConnectionHandle toClient = host.GetConnection(1);
    ASSERT_NE(toClient, 0u);
    nwConnection* hostSide = host.FindConnection(toClient);
    for (uint32_t i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(hostSide->Send(nwConnection::kSendReliable, NumberedTestMsg(i, 64), 0));
        // Steps after i = 9, 19 and so on, so that ten messages at a time go out and the reliable
        // queue does not have to hold all 100.
        if (i % 10 == 9)
            StepSocket(host);
    }
    // Waiting for at least 100 lets a duplicate end the wait too; the comparison below then fails
    // because of the extra entry.
    ASSERT_TRUE(StepSocketsUntil({&host, &client}, [&] { return NumberedTestMsg::s_received.size() >= 100; }));
    std::vector<uint32_t> expected(100);
    for (uint32_t i = 0; i < 100; ++i)
        expected[i] = i;
    // Comparing the whole list checks order as well as completeness: 0 to 99, each once.
    EXPECT_EQ(NumberedTestMsg::s_received, expected);
}

TEST(nwSocketTest, AddressesAreIpv4HostAndPortOnly)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint32_t ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:9876", true, 0x7F000001u, 9876}, {"10.1.2.3:1", true, 0x0A010203u, 1},
        {"127.0.0.1:0", false, 0, 0},                 {"127.0.0.1:65536", false, 0, 0},
        {"127.0.0.1", false, 0, 0},                   {":9876", false, 0, 0},
        {"127.0.0.1:98x", false, 0, 0},               {"127.0.0.1:-5", false, 0, 0},
        {"[::1]:9876", false, 0, 0},                  {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        NETAddress address;
        EXPECT_EQ(NETAddressFromString(c.text, &address), c.ok) << c.text;
        // After a failed parse the address is not looked at, so the test asks nothing of its
        // contents.
        if (c.ok)
        {
            EXPECT_EQ(address.ip, c.ip) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
        }
    }
}

TEST(nwSocketTest, DatagramsLongerThanAPacketAreCountedAsRefusedInputAndTheNextIsTaken)
{
    ScopedNetworkPool pool;
    nwDropCounts::Reset();
    auto* transport = new nwUdpTransport(0);
    ASSERT_TRUE(transport->IsOpen());
    nwAddress address;
    ASSERT_TRUE(transport->GetLocalAddress(&address));
    nwSocket host(transport, RigSocketHandle(1), kSession, 4, 32768);
    host.Listen(true, nullptr, nullptr, nullptr);

    // A plain system socket is used as the sender, because the test needs datagrams longer than a
    // packet of the network layer can be.
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    const NETAddress to = nwUdpTransport::FromAddress(address);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    // NETAddress keeps ip and port in host order while the socket call wants network order, so
    // both are turned round here.
    target.sin_addr.s_addr = htonl(to.ip);
    target.sin_port = htons(to.port);
    const auto send = [&](const std::vector<uint8_t>& bytes)
    {
        return sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                      sizeof target) == static_cast<ssize_t>(bytes.size());
    };
    // One byte past a packet, the largest datagram, then a peer's request.
    ASSERT_TRUE(send(std::vector<uint8_t>(nwInPacket::kSize + 1, 0x35)));
    // 65507 is the most a UDP datagram over IPv4 can carry: 65535 less 20 bytes of IP header and 8
    // of UDP header.
    ASSERT_TRUE(send(std::vector<uint8_t>(65507, 0x35)));
    ASSERT_TRUE(send(ConnectRequest(7, RightWord(7))));
    // The datagrams may not be there at the first look, so the host is asked up to 200 times with
    // a pause of 1 ms. The request was sent last, so its acceptance also means that the two long
    // ones have been dealt with.
    for (int i = 0; i < 200 && host.GetNumConnections() == 0; ++i)
    {
        WithSocketEntered(host, [&] { host.ReceivePackets(); });
        usleep(1000);
    }
    close(sender);
    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kDatagramTooLong), 2u);
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 2u) << "counted in what the summary's net dropped adds up";
    EXPECT_STREQ(nwDropCounts::GetName(nwDropCounts::kDatagramTooLong), "datagram too long");
    EXPECT_EQ(host.GetNumConnections(), 1) << "the request after them was taken";
}

namespace
{
// The errors handed to the host's failure callback, in order; each new AcceptedGuest empties it.
std::vector<nwConnection::nwConnectionError> g_hostErrors;
void RecordHostError(nwConnectionHandle, nwConnection::nwConnectionError error)
{
    g_hostErrors.push_back(error);
}

// A host that accepted peer 1 as its guest in slot 1.
struct AcceptedGuest : ScriptedSocket
{
    AcceptedGuest() : ScriptedSocket(4)
    {
        g_hostErrors.clear();
        // Listens again to put the error callback in place before the guest joins. This drops the
        // accept and connected callbacks of the base, so g_accept and g_connected play no part
        // here.
        socket->Listen(true, nullptr, nullptr, &RecordHostError);
        From(1, ConnectRequest(1, RightWord(1)));
        guest = socket->GetConnection(1);
        // The handshake is done; from here on the counters show only what a test sends.
        nwDropCounts::Reset();
    }
    // Looked up anew by handle each time, so it turns null once the connection has been destroyed
    // instead of pointing at freed memory.
    nwConnection* Guest() const { return nwSocket::GetConnection(guest); }

    nwConnectionHandle guest = 0;
};

// What a guest's connection sends its host: reliable blocks, unreliable
// ones inside the sealed region (compressible and not) and after it,
// acknowledgements, pings and pongs.
std::vector<std::vector<uint8_t>> GuestPackets()
{
    ScopedNetworkPool pool;
    NumberedTestMsg::Register();
    auto* transport = new ScriptedTransport;
    // This guest has no host to talk to; the transport merely records what it sends. One slot is
    // enough for the single connection.
    nwSocket guest(transport, RigSocketHandle(2), kSession, 1, 32768);
    const nwConnectionHandle handle = guest.CreateConnection(ScriptedTransport::Peer(50), 0);
    nwConnection* toHost = guest.FindConnection(handle);
    // No handshake is run, so the buffers and the connected status it would have brought are
    // supplied by hand. On failure the empty list makes the caller's check for at least 8 packets
    // fail.
    if (!toHost || !toHost->AllocateBuffers())
        return {};
    toHost->SetStatus(nwConnection::kStatusConnected);
    for (uint32_t i = 0; i < 8; ++i)
    {
        toHost->Send(nwConnection::kSendReliable, NumberedTestMsg(i, 6), 0);
        // The last argument is true for odd i, so the two kinds of payload take turns from packet
        // to packet.
        toHost->Send(nwConnection::kSendUnreliable, NumberedTestMsg(100 + i, 40, (i & 1) != 0), 0);
        // True for i = 0, 3 and 6, so some packets carry an unsealed block and others do not.
        if (i % 3 == 0)
            toHost->Send(nwConnection::kSendUnreliableUnsealed, NumberedTestMsg(200 + i, 3), 0);
        // The update moves time on so that timed sections can fall due, and the flush then sends
        // what has gathered, so each round yields packets of its own.
        toHost->Update(130);
        toHost->FlushAll();
    }
    std::vector<std::vector<uint8_t>> packets;
    for (const ScriptedTransport::Datagram& d : transport->sent)
        packets.push_back(d.bytes);
    return packets;
}
}  // namespace

TEST(nwSocketTest, ADamagedDatagramFromTheGuestEndsItsConnectionOnlyWhenItReadsAsADisconnectOrAReject)
{
    // The protocol's own endings, from the guest's address: a disconnect
    // section loses the connection with error 6; a reject runs the failure
    // steps with the error it carries. Damage that reads as one of them ends
    // the connection as they do.
    {
        AcceptedGuest s;
        ASSERT_NE(s.Guest(), nullptr);
        s.From(1, ScriptedTransport::Bytes([](nwOutPacket& p) { p.Write(5u, 4, false); }));
        // The packet only marks the connection as lost; it still exists with status none. The
        // update below reports the error and removes it.
        ASSERT_NE(s.Guest(), nullptr);
        EXPECT_EQ(s.Guest()->GetLoss(), nwConnection::kErrorLost);
        EXPECT_EQ(s.Guest()->GetStatus(), nwConnection::kStatusNone);
        s.socket->UpdateConnections(1);
        EXPECT_EQ(g_hostErrors, std::vector<nwConnection::nwConnectionError>{nwConnection::kErrorLost});
        EXPECT_EQ(s.socket->GetNumConnections(), 0);
        // The guest's next packets find no connection and get no answer:
        // it learns of the end by its own time-out.
        s.transport->sent.clear();
        // A section of a kind that needs a connection. It has to be counted and dropped in
        // silence, as the guest's slot is empty by now.
        s.From(1, ScriptedTransport::Bytes([](nwOutPacket& p) { p.Write(3u, 4, false), p.Write(7u, 12, false); }));
        EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kSectionNotTaken), 1u);
        EXPECT_TRUE(s.transport->sent.empty());
    }
    {
        AcceptedGuest s;
        s.From(1, ScriptedTransport::Bytes(
                      [](nwOutPacket& p)
                      {
                          p.Write(1u, 4, false);
                          p.Write(nwConnection::kErrorLost, 32, true);
                      }));
        ASSERT_NE(s.Guest(), nullptr);
        EXPECT_EQ(s.Guest()->GetFailure(), nwConnection::kErrorLost);
        EXPECT_EQ(s.Guest()->GetStatus(), nwConnection::kStatusNone);
        // Unlike after a disconnect, the error is already reported when the packet has been
        // received, before any update. The update below only removes the connection.
        EXPECT_EQ(g_hostErrors, std::vector<nwConnection::nwConnectionError>{nwConnection::kErrorLost});
        s.socket->UpdateConnections(1);
        EXPECT_EQ(s.socket->GetNumConnections(), 0);
    }

    // Every other damage leaves the connection as it was: each single bit
    // flipped and each cut of each packet the guest sends, and connect
    // requests from the guest's address that name another slot or carry a
    // wrong word (the wrong word is answered with a reject, the link stays).
    const std::vector<std::vector<uint8_t>> genuine = GuestPackets();
    ASSERT_GE(genuine.size(), 8u);
    std::vector<std::vector<uint8_t>> damaged;
    for (const std::vector<uint8_t>& g : genuine)
    {
        // A packet of n bytes gives 8 * n copies with one bit flipped, and the loop after this
        // adds n shortened ones, from empty up to one byte less than the whole.
        for (size_t bit = 0; bit < g.size() * 8; ++bit)
        {
            std::vector<uint8_t> d = g;
            d[bit / 8] = static_cast<uint8_t>(d[bit / 8] ^ (1u << (bit % 8)));
            damaged.push_back(d);
        }
        for (size_t n = 0; n < g.size(); ++n)
            damaged.emplace_back(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n));
    }
    damaged.push_back(ConnectRequest(9, RightWord(9), 3));
    // This has to stay the last entry, because the end of the test sends it again by its position
    // to look at the reject.
    damaged.push_back(ConnectRequest(9, RightWord(9) ^ 0x100u, 1));
    int endedAsADisconnect = 0;
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        // A new host and guest for each datagram, so that one that ends the link cannot affect the
        // next and no effects add up.
        AcceptedGuest s;
        s.From(1, damaged[i]);
        s.socket->UpdateConnections(1);
        nwConnection* guest = s.Guest();
        // The usual outcome: the guest is still connected after an update, and then no error may
        // have been reported either.
        if (guest && guest->GetStatus() == nwConnection::kStatusConnected)
        {
            ASSERT_TRUE(g_hostErrors.empty()) << "datagram " << i;
            continue;
        }
        // A damaged section that reads as a disconnect: the protocol's
        // ending, error 6, and nothing else.
        ASSERT_EQ(g_hostErrors, std::vector<nwConnection::nwConnectionError>{nwConnection::kErrorLost})
            << "datagram " << i;
        ++endedAsADisconnect;
    }
    // The bound is one in twenty, rounded down: of 1000 datagrams at most 49 may end the link.
    EXPECT_LT(endedAsADisconnect, static_cast<int>(damaged.size()) / 20) << "few damages read as a disconnect";
    AcceptedGuest s;
    s.From(1, damaged[damaged.size() - 1]);
    // Shows that the wrong word was really read and answered, not just dropped, while the guest's
    // connection stays.
    EXPECT_EQ(s.RejectsTo(1), std::vector<int>{nwConnection::kErrorCheckFailed});
    EXPECT_NE(s.Guest(), nullptr);
}

namespace
{
// A message of a registered type id written from raw payload bytes: what a
// peer that does not keep to the protocol can send.
class RawLayerMsg : public nwMsg
{
public:
    RawLayerMsg(unsigned char id, std::vector<uint8_t> payload) : m_id(id), m_payload(std::move(payload)) {}
    // Looked up by id, so the id has to belong to a registered type for the message to have one.
    const nwMsgType* GetType() const override { return nwMsgType::Find(m_id); }
    // The payload goes out as it is and the socket, address and handle are ignored, so it need not
    // be anything the real message class could write.
    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        out.WriteRaw(static_cast<int>(m_payload.size()), m_payload.data());
    }

private:
    unsigned char m_id;
    std::vector<uint8_t> m_payload;
};

// A datagram socket on 127.0.0.1 that only listens: a third party whose
// address a forged peer list names.
struct Bystander
{
    Bystander()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        // The port in the zeroed address is 0, so the system picks a free one and getsockname
        // reads it back. If any step fails, bound stays false, and the test checks it before using
        // the address.
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0
            || getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return;
        NETAddress named;
        named.ip = ntohl(at.sin_addr.s_addr);
        named.port = ntohs(at.sin_port);
        address = nwUdpTransport::ToAddress(named);
        bound = true;
    }
    ~Bystander()
    {
        // Closed by the descriptor and not by bound, so a socket that was opened but could not be
        // bound is released too.
        if (fd >= 0)
            close(fd);
    }
    // The datagrams that reached it so far.
    int Received()
    {
        uint8_t bytes[2048];
        // An empty datagram gives 0 and is counted as well. With nothing waiting the call returns
        // -1 at once instead of blocking. The total is a member, so repeated calls add up.
        while (recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) >= 0)
            ++received;
        return received;
    }

    int fd = -1;
    bool bound = false;
    nwAddress address;
    int received = 0;
};

// The handle is kept with the error, so the test can tell which guest's link failed.
std::vector<std::pair<nwConnectionHandle, nwConnection::nwConnectionError>> g_udpHostErrors;
void RecordUdpHostError(nwConnectionHandle handle, nwConnection::nwConnectionError error)
{
    g_udpHostErrors.emplace_back(handle, error);
}
}  // namespace

// A guest sends its listening host, and the other guest, the greeting only
// a host gives a joining peer: slot 77 for the receiver and two peers it
// does not know. Neither takes the slot or the list, neither asks the two
// addresses for anything, and each refusal is counted. The host stays idle,
// so that when the other guest vanishes and its link fails (its reliable
// history fills) the first guest's link lives on.
TEST(nwSocketTest, AGuestsGreetingLeavesItsHostAsItWasAndOneGuestsFailureLeavesTheOther)
{
    ScopedNetworkPool pool;
    nwDropCounts::Reset();
    NumberedTestMsg::Register();
    NumberedTestMsg::s_received.clear();
    g_udpHostErrors.clear();
    auto* hostTransport = new nwUdpTransport(0);
    ASSERT_TRUE(hostTransport->IsOpen());
    nwAddress hostAddress;
    ASSERT_TRUE(hostTransport->GetLocalAddress(&hostAddress));
    // Slots to spare, so that a list the host took could open connections;
    // a small history, so that a silent guest fills it soon.
    nwSocket host(hostTransport, RigSocketHandle(1), kSession, 6, 4096);
    host.Listen(true, nullptr, nullptr, &RecordUdpHostError);
    nwSocket a(new nwUdpTransport(0), RigSocketHandle(2), kSession, 6, 32768);
    nwSocket b(new nwUdpTransport(0), RigSocketHandle(3), kSession, 6, 32768);

    // The genuine handshakes: A joins, then B, which the host tells of A
    // and which connects to A as well.
    const auto connected = [](const nwSocket& socket, int slot)
    {
        // An empty slot gives handle 0, for which no connection is found, so the answer is simply
        // false while a handshake is still under way.
        const nwConnection* connection = socket.FindConnection(socket.GetConnection(slot));
        return connection && connection->GetStatus() == nwConnection::kStatusConnected;
    };
    // One guest at a time: A has to be connected before B asks, so that A gets slot 1 and B slot
    // 2, and the host already has A to name in the list it gives B.
    for (nwSocket* guest : {&a, &b})
    {
        guest->SetStatus(nwSocket::kStatusConnecting);
        WithSocketEntered(*guest, [&] { ASSERT_NE(guest->Connect(hostAddress, false, 0), 0u); });
        ASSERT_TRUE(StepSocketsUntil({&host, &a, &b}, [&] { return connected(*guest, 0); }));
    }
    // There are three links, host to A, host to B and A to B, and each is checked from both ends
    // before anything forged is sent.
    ASSERT_TRUE(StepSocketsUntil({&host, &a, &b},
                                 [&]
                                 {
                                     return connected(host, 1) && connected(host, 2) && connected(a, 0)
                                            && connected(a, 2) && connected(b, 0) && connected(b, 1);
                                 }));
    EXPECT_EQ(a.GetOwnSlot(), 1);
    EXPECT_EQ(b.GetOwnSlot(), 2);
    EXPECT_EQ(b.GetNumConnections(), 2) << "B is connected to the host and to A";
    ASSERT_EQ(host.GetNumConnections(), 2);
    // With no refusals so far, the 2 expected later can come only from the two forged messages.
    ASSERT_EQ(nwDropCounts::GetRefusedInput(), 0u);
    const nwConnectionHandle toA = host.GetConnection(1);
    const nwConnectionHandle toB = host.GetConnection(2);
    std::vector<nwConnectionHandle> hostSlots, bSlots;
    // All the slots are recorded, the empty ones included, so a connection opened to a listed
    // stranger would show up as a difference.
    for (int slot = 0; slot < 6; ++slot)
    {
        hostSlots.push_back(host.GetConnection(slot));
        bSlots.push_back(b.GetConnection(slot));
    }
    const int hostOwnSlot = host.GetOwnSlot();

    Bystander x, y;
    ASSERT_TRUE(x.bound && y.bound);
    // The listed slots 3 and 4 are free on the host and on B, so occupied slots cannot be the
    // reason that no connection is opened.
    const RawLayerMsg forged(nwMsgConnectionAccepted::kTypeId,
                             ListingAcceptedPayload(77, {x.address, y.address}, {3, 4}));
    ASSERT_TRUE(a.Send(a.GetHostConnection(), nwConnection::kSendReliable, forged));
    const int aToB = a.FindConnection(a.GetConnection(2)) ? 2 : -1;
    ASSERT_EQ(aToB, 2) << "A holds B in B's slot";
    ASSERT_TRUE(a.Send(a.GetConnection(aToB), nwConnection::kSendReliable, forged));
    // Two seconds: a list taken would have had five rounds of connect
    // requests sent to the two addresses by now.
    StepSocketsUntil({&a, &host, &b}, [] { return false; }, 120);

    EXPECT_EQ(nwDropCounts::Get(nwDropCounts::kAcceptedNotAsked), 2u) << "one refusal at the host, one at B";
    EXPECT_EQ(nwDropCounts::GetRefusedInput(), 2u) << "counted in what the summary's net dropped adds up";
    EXPECT_EQ(host.GetOwnSlot(), hostOwnSlot);
    EXPECT_EQ(host.GetStatus(), nwSocket::kStatusNone);
    EXPECT_EQ(host.GetExpectedCount(), 0);
    EXPECT_EQ(b.GetOwnSlot(), 2);
    EXPECT_EQ(b.GetStatus(), nwSocket::kStatusConnected);
    // B still expects two peers, the host and A, as its genuine list said; the forged list names
    // two as well, so the slots and the two silent bystanders are needed as further proof.
    EXPECT_EQ(b.GetExpectedCount(), 2);
    for (int slot = 0; slot < 6; ++slot)
    {
        EXPECT_EQ(host.GetConnection(slot), hostSlots[slot]) << "host slot " << slot;
        EXPECT_EQ(b.GetConnection(slot), bSlots[slot]) << "B's slot " << slot;
    }
    EXPECT_EQ(x.Received(), 0) << "no connect request went to a listed stranger";
    EXPECT_EQ(y.Received(), 0) << "no connect request went to a listed stranger";
    EXPECT_TRUE(g_udpHostErrors.empty());

    // B vanishes while the host keeps sending to both guests: the host's
    // history for B fills and B's link fails; A's stays.
    uint32_t sent = 0;
    const auto sendToGuests = [&]
    {
        // Both guests draw from one running number, so A gets only every other one. For this
        // reason the checks below compare how many messages arrived and not which.
        for (int slot = 1; slot <= 2; ++slot)
            host.Send(host.GetConnection(slot), nwConnection::kSendReliable, NumberedTestMsg(sent++, 100));
    };
    // B is left out of the step list, so it acknowledges nothing. The condition also does the
    // sending, so the host's history for B grows with each round until it is full.
    ASSERT_TRUE(StepSocketsUntil({&host, &a},
                                 [&]
                                 {
                                     sendToGuests();
                                     return !g_udpHostErrors.empty();
                                 },
                                 600));
    using Error = std::pair<nwConnectionHandle, nwConnection::nwConnectionError>;
    // The handle was saved before the failure; by now the slot may be empty and could no longer
    // name B.
    EXPECT_EQ(g_udpHostErrors, (std::vector<Error>{{toB, nwConnection::kErrorHistoryFull}}));
    const size_t receivedAtFailure = NumberedTestMsg::s_received.size();
    // The condition never holds, so all 60 rounds run. The host goes on sending, which gives a
    // second failure the chance to appear and A the chance to receive more.
    StepSocketsUntil({&host, &a},
                     [&]
                     {
                         sendToGuests();
                         return false;
                     },
                     60);
    EXPECT_EQ(g_udpHostErrors.size(), 1u) << "one failure, B's";
    EXPECT_EQ(host.GetStatus(), nwSocket::kStatusNone);
    EXPECT_EQ(host.GetNumConnections(), 1);
    ASSERT_NE(host.FindConnection(toA), nullptr) << "A's link outlived B's failure";
    EXPECT_EQ(host.FindConnection(toA)->GetStatus(), nwConnection::kStatusConnected);
    ASSERT_NE(a.FindConnection(a.GetHostConnection()), nullptr);
    EXPECT_EQ(a.FindConnection(a.GetHostConnection())->GetStatus(), nwConnection::kStatusConnected);
    EXPECT_GT(NumberedTestMsg::s_received.size(), receivedAtFailure) << "A still hears the host";
}
