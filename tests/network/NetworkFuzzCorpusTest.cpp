// The seeds of the network fuzz targets, built from the packets and
// payloads the layer itself writes: data packets (compressed or raw, with
// and without a tail) and the socket's own sections behind their situation
// byte, the layer messages' payloads behind their selector byte, and the
// network objects' blocks.
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwMsgVoice.h"
#include "network/nwMsgVoiceUpdateStatus.h"
#include "network/nwConfigBase.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestStored.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/SocketRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Gathers the seeds in three groups, one for each fuzz target, and hands each to CheckOrWriteSeed
// under the target's directory with the seed's name as file name. Renaming a seed here therefore
// renames its file in the corpus.
TEST(NetworkFuzzCorpusTest, SeedsArePacketsAndPayloadsTheLayerWrites)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";

    // Packets: what connection a sends, recorded on the link.
    struct PacketSeed
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<PacketSeed> packets;
    {
        LoopbackPair pair;
        // Recording has to be on before the first flush, because every packet seed below is taken
        // from link.carried.
        pair.link.recording = true;
        // One tick past the ping delay, so that a ping is due and goes out with the first packet.
        pair.ca->Update(nwConnection::s_pingDelay + 1);
        pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(1, 120), 0);
        pair.ca->Send(nwConnection::kSendUnreliable, NumberedTestMsg(2, 8), 0);
        pair.ca->Flush(nwConnection::kSendReliable);
        // back() is the packet carried last, so each capture must directly follow the flush that
        // made it.
        packets.push_back({"compressed_reliable_ack_ping", pair.link.carried.back()});
        pair.ca->Send(nwConnection::kSendReliable, NumberedTestMsg(3, 40), 0);
        // The unsealed message waits in its own queue and leaves with the reliable flush, behind
        // the sealed region: this is the packet's tail.
        pair.ca->Send(nwConnection::kSendUnreliableUnsealed, NumberedTestMsg(4, 12, true), 0);
        pair.ca->Flush(nwConnection::kSendReliable);
        packets.push_back({"compressed_with_tail", pair.link.carried.back()});
        pair.ca->Send(nwConnection::kSendUnreliable, NumberedTestMsg(5, 20, true), 0);
        pair.ca->Flush(nwConnection::kSendUnreliable);
        packets.push_back({"raw_unreliable", pair.link.carried.back()});
        // Side b isn't pumped in this scope, so the reliable blocks are still unacknowledged and
        // come due again once the resend delay has passed.
        pair.ca->Update(nwConnection::s_resendDelay);
        pair.ca->FlushAll();
        packets.push_back({"resends", pair.link.carried.back()});
        // Closing comes last because a closed connection takes no more messages.
        pair.ca->Close();
        packets.push_back({"disconnect", pair.link.carried.back()});
    }
    // The packet target reads a situation byte (bit 0: the sender has a
    // connection, bit 1: the socket listens, bit 2: the connection is still
    // connecting) and the datagram in the host transport's form, whose
    // header is the first two bytes of the loopback link's.
    for (PacketSeed& seed : packets)
    {
        std::vector<uint8_t> datagram = seed.bytes;
        // Drops bytes 2 and 3 of the link's four-byte header, so that h0 h1 h2 h3 body becomes h0
        // h1 body.
        datagram.erase(datagram.begin() + 2, datagram.begin() + 4);
        seed.bytes = SelectorSeed(0x01, datagram);
    }
    // The key is static and shared with every other socket in the process, so the old value is
    // kept here and put back once the packets are built.
    const uint32_t key = nwSocket::s_nSocketKey;
    nwSocket::s_nSocketKey = kRigSocketKey;
    // Ties a nonce to the socket key and the session. The receiver can compare it with its own
    // result, so a changed formula or rig constant changes the seeds that carry it.
    const auto word = [](unsigned nonce) { return ~(nonce ^ kRigSocketKey) ^ kRigSession; };
    // Situation 0x02 sets bit 1 alone: the socket listens and the sender has no connection yet.
    packets.push_back({"connect_request", SelectorSeed(0x02, ScriptedTransport::Bytes(
                                                                 [&](nwOutPacket& p)
                                                                 {
                                                                     p.Write(0u, 4, false);
                                                                     p.Write(0x1234u, 32, true);
                                                                     p.Write(word(0x1234u), 32, true);
                                                                     p.Write(0, 32, true);
                                                                 }))});
    // Situation 0x05 is bits 0 and 2: the sender has a connection, and it is still connecting.
    packets.push_back({"reject_while_connecting", SelectorSeed(0x05, ScriptedTransport::Bytes(
                                                                         [](nwOutPacket& p)
                                                                         {
                                                                             p.Write(1u, 4, false);
                                                                             p.Write(4, 32, true);
                                                                         }))});
    {
        // Room to spare: six bytes of message fields and six of filler take 12 of the 64.
        uint8_t payload[64];
        cOutStream out(payload, sizeof payload);
        NumberedTestMsg(7, 6).Write(out, 0, nwAddress(), 0);
        packets.push_back({"connectionless", SelectorSeed(0x01, ScriptedTransport::Bytes(
                                                                    [&](nwOutPacket& p)
                                                                    {
                                                                        p.Write(2u, 4, false);
                                                                        p.Write(0x77u, 32, true);
                                                                        p.Write(word(0x77u), 32, true);
                                                                        p.WriteRaw(0, nullptr);
                                                                        // Six bits of message id and ten bits of length form
                                                                        // the two-byte frame header, followed by the payload
                                                                        // itself.
                                                                        p.Write(60u, 6, false);
                                                                        p.Write(static_cast<unsigned>(
                                                                                    out.NumBytesWritten()),
                                                                                10, false);
                                                                        p.WriteRaw(out.NumBytesWritten(), payload);
                                                                    }))});
    }
    // Nothing between saving and restoring the key can leave the test early, so the old key is
    // back before the checks start.
    nwSocket::s_nSocketKey = key;
    for (const PacketSeed& seed : packets)
    {
        SCOPED_TRACE(seed.name);
        CheckOrWriteSeed(corpus / "fuzz_net_packet" / seed.name, seed.bytes);
    }

    // Layer messages: selector 0 for id 1, 1 for id 3, 2 for id 4.
    LoopbackPair pair;
    LoopbackPeer host(pair.link, 0, 0xC0001, 4);
    host.SetListening(true);
    nwConnection* toClient = host.Open(1, nwConnection::kStatusConnected, 0);
    // A buffer size of 0 asks for no buffers; these connections exist just to be described in the
    // payload.
    host.Open(2, nwConnection::kStatusConnected, 0, nullptr, 0x55);
    host.Install();
    // The payload is made while the listening host with its two connections is installed. The bare
    // one follows after pair.a, which isn't set to listen, has been installed in its place, so the
    // order of these calls matters.
    const std::vector<uint8_t> listed = Payload(nwMsgConnectionAccepted(), host.GetHandle(), toClient->GetHandle());
    pair.a.Install();
    const std::vector<uint8_t> bare = Payload(nwMsgConnectionAccepted(), pair.a.GetHandle(), pair.ca->GetHandle());
    nwMsgVoice voice;
    voice.m_nTag = 3;
    voice.m_nLength = 16;
    // Gives each byte its own value, 0 to 165, so that a shifted or repeated byte shows.
    for (int i = 0; i < 16; ++i)
        voice.m_data[i] = static_cast<uint8_t>(i * 11);
    nwMsgVoiceUpdateStatus status0;
    status0.m_bFlagA = true;
    // One negative value and one above 65535, so that both the sign and more than 16 bits are
    // stored.
    status0.m_nValueA = -2;
    status0.m_nValueB = 70000;
    nwMsgVoiceUpdateStatus status2;
    status2.m_nKind = 2;
    status2.m_nTag = 4;
    status2.m_nValueC = 0x01000000;
    const struct
    {
        const char* name;
        uint8_t selector;
        std::vector<uint8_t> payload;
    } messages[] = {
        {"accepted_listed", 0, listed}, {"accepted_bare", 0, bare},       {"voice", 1, Payload(voice)},
        {"status_kind0", 2, Payload(status0)}, {"status_kind2", 2, Payload(status2)},
    };
    for (const auto& m : messages)
    {
        SCOPED_TRACE(m.name);
        CheckOrWriteSeed(corpus / "fuzz_net_layer_messages" / m.name, SelectorSeed(m.selector, m.payload));
    }

    // Network objects: selector 0 a scoreboard, 1 a row subscriber, 2 the
    // configuration.
    nwConfigBase config;
    // Differs from the default of 10, so the seed shows whether the stored version carries the row
    // count.
    config.m_nScoreboardRows = 4;
    const struct
    {
        const char* name;
        uint8_t selector;
        // The configuration bodies capture config by reference, so they must run while it is
        // alive, as the loop below does.
        std::function<void(ObjectFileWriter&)> body;
    } objects[] = {
        {"scoreboard", 0,
         [](ObjectFileWriter& w)
         {
             w.BeginBlock(1);
             StoredWriter::ObjectPart(w, "Ladder");
             w.S32(1).S32(2).S32(3);
             w.EndBlock();
         }},
        {"row_subscriber", 1,
         [](ObjectFileWriter& w)
         {
             w.BeginBlock(1);
             // An empty block inside the outer one; every BeginBlock needs its EndBlock, innermost
             // first.
             w.BeginBlock(1);
             w.EndBlock();
             w.EndBlock();
         }},
        {"config_v1", 2, [&](ObjectFileWriter& w) { WriteNetworkConfigBlock(w, config, 1); }},
        {"config_v3", 2, [&](ObjectFileWriter& w) { WriteNetworkConfigBlock(w, config, 3); }},
    };
    for (const auto& o : objects)
    {
        SCOPED_TRACE(o.name);
        CheckOrWriteSeed(corpus / "fuzz_network_objects" / o.name, SelectorSeed(o.selector, o.body));
    }
}
