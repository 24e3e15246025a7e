// The table of the game's message kinds and who may send them, and the
// three messages by which a client joins: their wire forms (with and
// without check bytes), bit costs, and receivers that apply nothing from a
// payload cut short or from the wrong peer.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcNetMessageTable.h"
#include "network/nwMsgType.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <cstring>
#include <set>

namespace gcMsgConnectionTestNs
{
using NetGameFixtureNs::NetGameFixture;

// The bits a message writes (check bytes as asked) into bytes.
int WriteConnectionMessage(const nwMsg& message, std::vector<uint8_t>& bytes, bool checkBytes)
{
    // Old contents are dropped, so callers can reuse one vector for many messages. 64 bytes is the
    // limit for a message here, and the overflow check below fails the test if one outgrows it.
    bytes.assign(64, 0);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.checkBytes = checkBytes;
    message.Write(out, 0, nwAddress(), 0);
    EXPECT_FALSE(out.HasBufferOverflowed());
    // The vector keeps whole bytes while the return value counts bits: a 25-bit message leaves 4
    // bytes and returns 25.
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return out.GetCurrentOffset();
}

// Bits least significant first, as the streams pack them.
struct ExpectedBits
{
    // A new zero byte is begun whenever count is a multiple of 8. The ninth bit, at count 8,
    // therefore adds a second byte and lands in its lowest bit.
    void Bit(bool b)
    {
        if (count % 8 == 0)
            bytes.push_back(0);
        if (b)
            bytes.back() |= static_cast<uint8_t>(1u << (count % 8));
        ++count;
    }
    // Appends the low n bits of value and ignores the rest: Bits(5, 8) adds 1, 0, 1 and then five
    // zeros.
    void Bits(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i)
            Bit(((value >> i) & 1u) != 0);
    }
    // A check byte goes in at the current bit position, without aligning to a byte boundary first.
    void Check() { Bits(0xBB, 8); }

    std::vector<uint8_t> bytes;
    // Can be less than bytes.size() * 8, as the last byte may be partly filled.
    int count = 0;
};

TEST(MsgConnectionTest, TheTableHoldsEachGameKindOnceWithItsFlagsAndSender)
{
    const gcNetMessageTable::gcRow* rows = gcNetMessageTable::GetRows();
    std::set<unsigned> ids;
    std::set<std::string> names;
    std::set<unsigned> fromHost;
    for (int i = 0; i < gcNetMessageTable::kNumKinds; ++i)
    {
        const gcNetMessageTable::gcRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.id, 5);
        EXPECT_LE(row.id, 46);
        // insert reports false for a value already in the set, so a repeated id or name fails at
        // its second row.
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_TRUE(names.insert(row.name).second);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(row.name).rfind("gcMsg", 0), 0u);
        // Compares addresses: Find has to return the table's own row, not an equal copy.
        EXPECT_EQ(gcNetMessageTable::Find(row.id), &row);
        const bool acknowledgementOrState = row.id == 7 || row.id == 8 || row.id == 17;
        EXPECT_EQ(row.flags, acknowledgementOrState ? 1 : 0);
        if (row.sender == gcNetMessageTable::kFromHost)
            fromHost.insert(row.id);
        if (row.sender == gcNetMessageTable::kFromClient)
        {
            EXPECT_EQ(row.id, 10);
        }
    }
    // The set sorts its ids, so the order of the rows does not matter. Kind 13 is missing because
    // either side may send it.
    EXPECT_EQ(fromHost, (std::set<unsigned>{5, 9, 11, 12, 14, 15, 16, 19, 27, 29, 31, 34, 46}));
    // Covers ids below the first row, the gaps at 18 and 20, and ids past the last row, up to one
    // far outside the table.
    for (unsigned id : {0u, 1u, 4u, 18u, 20u, 47u, 63u, 64u, 1000u})
        EXPECT_EQ(gcNetMessageTable::Find(id), nullptr) << id;
}

TEST(MsgConnectionTest, TheJoinKindsAreRegisteredAtStartUpAsTheirRows)
{
    // Start-up has registered them; registering again changes nothing.
    const nwMsgType* before[] = {nwMsgType::Find(10), nwMsgType::Find(11), nwMsgType::Find(19)};
    EXPECT_TRUE(gcNetMessageTable::RegisterAll());
    const gcMsgRequestPlayerId request;
    const gcMsgAssignPlayerId assign;
    const gcMsgConnected connected;
    // Same order as before[], since both are indexed by i: 10 is the request, 11 the slot and 19
    // the client id.
    const nwMsg* kinds[] = {&request, &assign, &connected};
    for (int i = 0; i < 3; ++i)
    {
        const nwMsgType* type = kinds[i]->GetType();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type, before[i]) << "the record start-up made";
        const gcNetMessageTable::gcRow* row = gcNetMessageTable::Find(type->m_nId);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(type->m_pName, row->name);
        EXPECT_EQ(type->m_nFlags, row->flags);
        ASSERT_NE(type->m_factory, nullptr);
        nwMsgBuffer buffer;
        nwMsg* made = type->m_factory(buffer);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), type);
        // The factory was given the local buffer to build the message in, so the message is ended
        // by a direct destructor call and not by delete.
        made->~nwMsg();
    }
}

TEST(MsgConnectionTest, OnlyTheEntitledPeerPassesTheSenderCheck)
{
    // The sender check reads these globals, so they are saved here and put back at the end. The
    // loop uses EXPECT, which does not return on failure, so the restore is still reached.
    const uint32_t savedFlags = gcNetGame::s_nFlags;
    const nwConnectionHandle savedServer = gcNetGame::s_hServerConnection;
    constexpr uint32_t kHost = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
    constexpr uint32_t kClient = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    constexpr nwConnectionHandle kServer = 0x30100;
    constexpr nwConnectionHandle kOther = 0x30201;
    const struct
    {
        const char* what;
        uint32_t flags;
        unsigned id;
        nwConnectionHandle from;
        bool allowed;
    } cases[] = {
        {"client id from the server", kClient, 19, kServer, true},
        {"client id from another peer", kClient, 19, kOther, false},
        {"client id from no connection", kClient, 19, 0, false},
        {"client id on the host", kHost, 19, kOther, false},
        {"client id offline", 0, 19, kOther, false},
        {"slot from the server", kClient, 11, kServer, true},
        {"slot on the host", kHost, 11, kServer, false},
        {"map from another client", kClient, 12, kOther, false},
        {"join request on the host", kHost, 10, kOther, true},
        {"join request on a client", kClient, 10, kServer, false},
        {"join request from no connection", kHost, 10, 0, false},
        {"loaded state either way", kClient, 13, kOther, true},
        {"loaded state on the host", kHost, 13, kOther, true},
        {"entity state from a peer", kClient, 17, kOther, true},
        {"initial update complete from the server", kClient, 46, kServer, true},
        {"initial update complete on the host", kHost, 46, kOther, false},
        {"a layer kind", kClient, 1, kOther, true},
    };
    for (const auto& c : cases)
    {
        gcNetGame::s_nFlags = c.flags;
        // Only a client has a server connection. In the host cases kServer is therefore just
        // another nonzero handle, while a handle of 0 means no connection.
        gcNetGame::s_hServerConnection = c.flags == kClient ? kServer : 0;
        // Kinds 13 and 17 pass from a peer that is not the server. Kind 1 has no row in the table
        // and passes as well.
        EXPECT_EQ(gcNetReceive::IsSenderAllowed(c.id, c.from), c.allowed) << c.what;
    }
    gcNetGame::s_nFlags = savedFlags;
    gcNetGame::s_hServerConnection = savedServer;
}

TEST(MsgConnectionTest, SmallValuesTakeTheShortForms)
{
    // Only 0 has the short form in a field this narrow: the short form's
    // second value is 0x01000000, so 1 takes the long form like -1.
    const struct
    {
        int controller;
        int bits;
    } controllers[] = {{0, 2}, {1, 6}, {-1, 6}, {15, 6}, {-16, 6}, {2, 6}};
    std::vector<uint8_t> bytes;
    // The short form is a flag bit and a value bit, 2 in all. The long form is a flag and a
    // five-bit signed value, 6 in all, with -16 and 15 at the ends of its range.
    for (const auto& c : controllers)
    {
        gcMsgRequestPlayerId request;
        request.m_nController = c.controller;
        request.m_fJoinParam = 0.0f;
        request.m_nMapInstanceId = 0;
        // Join parameter 0.0 and instance 0 take two bits each.
        EXPECT_EQ(WriteConnectionMessage(request, bytes, false), c.bits + 4) << c.controller;
        gcMsgAssignPlayerId assign;
        assign.m_nController = c.controller;
        assign.m_nPlayer = 0;
        // Slot 0 and the null entity take two bits each.
        EXPECT_EQ(WriteConnectionMessage(assign, bytes, false), c.bits + 4) << c.controller;
    }
    const struct
    {
        int id;
        int bits;
    } ids[] = {{0, 2}, {1, 9}, {-1, 9}, {127, 9}};
    // The client id's long form is a flag and eight signed bits, 9 in all, so 127 is the largest
    // value it holds.
    for (const auto& c : ids)
        EXPECT_EQ(WriteConnectionMessage(gcMsgConnected(c.id), bytes, false), c.bits) << c.id;
    gcMsgRequestPlayerId request;
    request.m_fJoinParam = 0.75f;
    request.m_nMapInstanceId = 0x01000000;
    // The controller is left at its default of -1 and takes 6 bits. 0.75 has no short form, so it
    // takes a flag and 32 bits, and the instance takes 2: 41 bits in total.
    EXPECT_EQ(WriteConnectionMessage(request, bytes, false), 6 + 33 + 2) << "0x01000000 is short too";
}

TEST(MsgConnectionTest, CheckBytesStandAfterEveryFieldPartAndReadBack)
{
    // Client id 0: flag, check, value bit, check after it and after the value.
    ExpectedBits zero;
    zero.Bit(true);
    zero.Check();
    zero.Bit(false);
    zero.Check();
    zero.Check();
    // Client id 5: flag, check, eight bits, check.
    ExpectedBits five;
    five.Bit(false);
    five.Check();
    five.Bits(5, 8);
    five.Check();
    // Controller -1, join 0.0, instance 0.
    ExpectedBits join;
    join.Bit(false);
    join.Check();
    // -1 in five bits of two's complement is 11111, or 0x1F.
    join.Bits(0x1F, 5);
    join.Check();
    // Join parameter 0.0: flag, check, value bit and a single check, 18 bits.
    join.Bit(true);
    join.Check();
    join.Bit(false);
    join.Check();
    // Instance 0 closes with two checks like client id 0 above and takes 26 bits. With 22 for the
    // controller and 18 for the join parameter, the message is 66 bits long.
    join.Bit(true);
    join.Check();
    join.Bit(false);
    join.Check();
    join.Check();

    std::vector<uint8_t> bytes;
    // The count is compared as well as the bytes, because zero bits at the end of the last byte
    // look the same whether they were written or not.
    EXPECT_EQ(WriteConnectionMessage(gcMsgConnected(0), bytes, true), zero.count);
    EXPECT_EQ(bytes, zero.bytes);
    EXPECT_EQ(WriteConnectionMessage(gcMsgConnected(5), bytes, true), five.count);
    EXPECT_EQ(bytes, five.bytes);
    EXPECT_EQ(WriteConnectionMessage(gcMsgRequestPlayerId(), bytes, true), join.count);
    EXPECT_EQ(bytes, join.bytes);
    // Without validation no check byte is written.
    EXPECT_EQ(WriteConnectionMessage(gcMsgConnected(5), bytes, false), 9);
}

// The seeds of the join messages' fuzz target: a selector byte (see the
// target), then a payload or a block of frames.
TEST(MsgConnectionTest, TheJoinMessagesAreTheFuzzSeeds)
{
    const std::filesystem::path root = FuzzCorpusRoot();
    if (root.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = root / "fuzz_msg_connection";
    gcMsgRequestPlayerId request;
    request.m_nController = 1;
    request.m_fJoinParam = 0.25f;
    gcMsgAssignPlayerId assign;
    assign.m_nController = 1;
    assign.m_nPlayer = 2;
    std::vector<uint8_t> checked;
    WriteConnectionMessage(gcMsgConnected(1), checked, true);
    // The host's block pairs a join request, which a host takes, with a client id, which it
    // refuses because only the server may send one.
    std::vector<uint8_t> hostFrames = Frame(10, Payload(request));
    const std::vector<uint8_t> claim = Frame(19, Payload(gcMsgConnected(4)));
    hostFrames.insert(hostFrames.end(), claim.begin(), claim.end());
    // The client's block holds a client id and a slot, both of which a client takes from its
    // server, and then a join request, which only a host takes.
    std::vector<uint8_t> clientFrames = Frame(19, Payload(gcMsgConnected(1)));
    for (const std::vector<uint8_t>& frame : {Frame(11, Payload(assign)), Frame(10, Payload(request))})
        clientFrames.insert(clientFrames.end(), frame.begin(), frame.end());
    CheckOrWriteSeed(dir / "request_host", SelectorSeed(0x00, Payload(request)));
    // Same payload as request_host; only the selector byte differs.
    CheckOrWriteSeed(dir / "request_full_host", SelectorSeed(0x20, Payload(request)));
    CheckOrWriteSeed(dir / "assign_client", SelectorSeed(0x01, Payload(assign)));
    CheckOrWriteSeed(dir / "connected_client", SelectorSeed(0x02, Payload(gcMsgConnected(1))));
    CheckOrWriteSeed(dir / "connected_checked_other", SelectorSeed(0x16, checked));
    CheckOrWriteSeed(dir / "frames_host", SelectorSeed(0x03, hostFrames));
    CheckOrWriteSeed(dir / "frames_client", SelectorSeed(0x0B, clientFrames));
}

// The host's and the client's sides of the three messages, on a loaded map.
class MsgConnectionFixture : public NetGameFixture
{
protected:
    void SetUp() override
    {
        NetGameFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // gcMap::s_pMap without checking it.
        ASSERT_NE(LoadMap(), nullptr);
    }
    // Reads bytes (cut to length) into a fresh message of kind T as this
    // peer from the connection.
    template <class T>
    static void Receive(const std::vector<uint8_t>& bytes, size_t length, nwConnectionHandle from, bool checkBytes)
    {
        // The stream is told only the shortened size, so a read past it counts as an overrun even
        // though the vector holds more bytes. A length beyond the vector is cut to its size.
        cInStream in(bytes.data(), static_cast<int>(std::min(length, bytes.size())));
        // Must match the setting the bytes were written with, or the fields would be read from the
        // wrong bit positions.
        in.checkBytes = checkBytes;
        T received;
        // The message is thrown away afterwards, so callers judge the result by the global state
        // it changed: the client id or the player slots.
        received.Read(in, 0, nwAddress(), from);
    }
    static void BeHost()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
        gcNetGame::s_hServerConnection = 0;
    }
    static void BeClient()
    {
        // Flags and server connection are set together, because a kind only the host may send is
        // accepted on a client only from s_hServerConnection.
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_hServerConnection = kServer;
    }
    static bool AnySlotPending()
    {
        // Looks at every slot, so a request that landed somewhere other than slot 0 is noticed
        // too.
        for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
            if (gcPlayer::s_players[slot].IsPending())
                return true;
        return false;
    }
    static void ClearSlots()
    {
        // Run after each part that fills a slot, so that the next pass again starts with no slot
        // pending and each controller at -1.
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
    }

    static constexpr nwConnectionHandle kServer = 0x30100;
    static constexpr nwConnectionHandle kClientLink = 0x30201;
};

TEST_F(MsgConnectionFixture, PayloadsCutShortApplyNothingAndWholeOnesApply)
{
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes ? "check bytes" : "no check bytes");
        std::vector<uint8_t> bytes;

        // The client id.
        BeClient();
        const int connectedBits = WriteConnectionMessage(gcMsgConnected(-7), bytes, checkBytes);
        // Tries each whole-byte length too short for the message. -7 takes 9 bits plain, so
        // lengths 0 and 1 are tried; with check bytes it takes 25, so 0 to 3 are.
        for (size_t length = 0; length * 8 < static_cast<size_t>(connectedBits); ++length)
        {
            // Set again on each pass to a value other than the -7 being sent, so that any write to
            // it shows.
            gcNetGame::s_nClientId = -1;
            Receive<gcMsgConnected>(bytes, length, kServer, checkBytes);
            EXPECT_EQ(gcNetGame::s_nClientId, -1) << length;
        }
        Receive<gcMsgConnected>(bytes, bytes.size(), kServer, checkBytes);
        EXPECT_EQ(gcNetGame::s_nClientId, -7);

        // A join request on the host.
        BeHost();
        gcMsgRequestPlayerId request;
        request.m_nController = 2;
        request.m_fJoinParam = 0.25f;
        // Names the map this host is running. The id's size on the wire depends on its value,
        // which is why the loop below takes its limit from the returned bit count.
        request.m_nMapInstanceId = gcMap::s_pMap->GetInstanceId();
        const int requestBits = WriteConnectionMessage(request, bytes, checkBytes);
        for (size_t length = 0; length * 8 < static_cast<size_t>(requestBits); ++length)
        {
            Receive<gcMsgRequestPlayerId>(bytes, length, kClientLink, checkBytes);
            EXPECT_FALSE(AnySlotPending()) << length;
        }
        Receive<gcMsgRequestPlayerId>(bytes, bytes.size(), kClientLink, checkBytes);
        EXPECT_TRUE(gcPlayer::s_players[0].IsPending());
        // The controller number sent by the client becomes the pending slot's player id, and the
        // slot also keeps the connection the request came in on.
        EXPECT_EQ(gcPlayer::s_players[0].GetPlayerId(), 2);
        EXPECT_EQ(gcPlayer::s_players[0].GetConnection(), kClientLink);
        ClearSlots();

        // A slot for the client.
        BeClient();
        gcMsgAssignPlayerId assign;
        assign.m_nController = 3;
        assign.m_nPlayer = 6;
        // 6 bits for the controller, 6 for the slot and 2 for the null entity, 14 in all without
        // check bytes. One byte then holds the whole controller but not the slot, and still
        // nothing may be applied.
        const int assignBits = WriteConnectionMessage(assign, bytes, checkBytes);
        for (size_t length = 0; length * 8 < static_cast<size_t>(assignBits); ++length)
        {
            Receive<gcMsgAssignPlayerId>(bytes, length, kServer, checkBytes);
            EXPECT_EQ(gcPlayer::s_players[6].GetController(), -1) << length;
        }
        Receive<gcMsgAssignPlayerId>(bytes, bytes.size(), kServer, checkBytes);
        EXPECT_EQ(gcPlayer::s_players[6].GetController(), 3);
        ClearSlots();
    }
}

TEST_F(MsgConnectionFixture, ReceiversSkipWholeWhatTheyMustNotApply)
{
    std::vector<uint8_t> bytes;
    gcMsgAssignPlayerId assign;
    assign.m_nController = 1;
    assign.m_nPlayer = 2;
    WriteConnectionMessage(assign, bytes, false);
    const struct
    {
        const char* what;
        bool client;
        nwConnectionHandle from;
        bool mapLoading;
        // Each case breaks just one rule, so the expected counter shows which test turned the
        // message away.
        gcNetReceive::gcDropReason reason;
    } cases[] = {
        {"on the host", false, kServer, false, gcNetReceive::kDropWrongSender},
        {"from another peer", true, kClientLink, false, gcNetReceive::kDropWrongSender},
        {"while the map is loading", true, kServer, true, gcNetReceive::kDropMapNotReady},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.client)
            BeClient();
        else
            BeHost();
        // Cleared for each case so that the expected count is exactly 1.
        gcNetReceive::ResetDropCounts();
        gcMap* running = gcMap::s_pMap;
        // A null running map is what the receiver sees during loading. It is put back right after
        // the read, so only Read meets it.
        if (c.mapLoading)
            gcMap::s_pMap = nullptr;
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcMsgAssignPlayerId received;
        received.Read(in, 0, nwAddress(), c.from);
        gcMap::s_pMap = running;
        // The message takes 14 bits but the offset must be 16: the receiver moves to the end of
        // the buffer, not to the end of the fields.
        EXPECT_EQ(in.GetCurrentOffset(), static_cast<int>(bytes.size()) * 8) << "skipped whole";
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(gcNetReceive::GetDropCount(c.reason), 1u);
        // -1 is the value a fresh message starts with; decoding would have put 2 here.
        EXPECT_EQ(received.m_nPlayer, -1) << "nothing decoded";
        EXPECT_EQ(gcPlayer::s_players[2].GetController(), -1);
    }
    // The client id is taken without a map.
    BeClient();
    gcMap* running = gcMap::s_pMap;
    // The same condition that made the assignment above drop as not ready.
    gcMap::s_pMap = nullptr;
    WriteConnectionMessage(gcMsgConnected(3), bytes, false);
    Receive<gcMsgConnected>(bytes, bytes.size(), kServer, false);
    gcMap::s_pMap = running;
    EXPECT_EQ(gcNetGame::s_nClientId, 3);
}

TEST_F(MsgConnectionFixture, AnAssignmentWhoseEntityIsUnknownStillSetsTheController)
{
    BeClient();
    std::vector<uint8_t> bytes;
    // Built by hand, with each field in its long form: 6 bits for the controller, 6 for the slot
    // and 33 for the entity key, 45 in all.
    ExpectedBits unknown;
    unknown.Bit(false);
    unknown.Bits(1, 5);  // controller 1
    unknown.Bit(false);
    unknown.Bits(4, 5);  // slot 4
    unknown.Bit(false);
    unknown.Bits(0xDEADBEEF, 32);  // a key nothing has
    cInStream in(unknown.bytes.data(), static_cast<int>(unknown.bytes.size()));
    gcMsgAssignPlayerId received;
    received.Read(in, 0, nwAddress(), kServer);
    // Unlike a payload cut short, this one is complete, so the controller is applied although the
    // entity is not found. The slot is left without an entity, and the stream's missingObject
    // records the failed lookup.
    EXPECT_EQ(gcPlayer::s_players[4].GetController(), 1);
    EXPECT_EQ(gcPlayer::s_players[4].GetEntityObject(), nullptr);
    EXPECT_TRUE(in.missingObject);
    ClearSlots();
}
}  // namespace gcMsgConnectionTestNs
