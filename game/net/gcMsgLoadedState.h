#pragma once
// A peer's loaded state: the map instance it runs and the regions its slots
// will hold, and whether an answer is wanted. Peers exchange it when a map
// starts, after region loads and after a full-screen streamed cinematic;
// it keeps each connection's send mask in line with what the peer holds
// (bit 0 the same map instance, bit 1 + i the map's region i).
//
// Payload: reply requested, 1 bit; map GUID; instance id, 32-bit compact
// unsigned; region GUID 0; region GUID 1; map started, 1 bit.
#include "core/cGUID.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadedState : public nwMsgT<gcMsgLoadedState>
{
public:
    static constexpr unsigned char kTypeId = 13;
    static constexpr const char* kTypeName = "gcMsgLoadedState";
    // The send-mask bits of loaded content: the map (bit 0) and its first
    // fifteen regions. Peers clear them whenever the content may change.
    static constexpr uint32_t kLoadedContentBits = 0xFFFFu;

    // This peer's state: with a running map that has started, its instance
    // id, GUID and loading regions, map started; otherwise all zero. The
    // reply flag as given.
    static gcMsgLoadedState CurrentState(bool reply);

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // From either side (see Decode and Apply).
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    // Every field from the payload; false, with nothing kept, when it ran
    // out.
    bool Decode(cInStream& in);
    // On the host, a state of another instance that wants an answer gets
    // the map to run instead. Otherwise, once the running map has started
    // and no full-screen streamed cinematic plays: the sender's loaded-
    // content bits are cleared and, for the same map and instance, set
    // again from the state (the map, and each region the map's list
    // holds); a client then loads the host's regions and notes that the
    // host's state came; a wanted answer goes back while the map runs (or,
    // on a client, while it waits for its host).
    void Apply(nwConnectionHandle from) const;

    // The send-mask bits a peer holding this state earns: bit 0 and each
    // region's bit (gcMap::GetLoadedRegionBit: none for a region the map's
    // list lacks, nor past its fifteenth).
    uint32_t GetContentBits() const;
    // An answer goes back, reliable, on the connection a message came over
    // (its send mask is not looked at: answers with mask 1 follow the
    // setting of its bit 0); false when the connection is gone.
    static bool AnswerOn(nwConnectionHandle connection, const nwMsg& answer);
    // The connection's loaded-content bits are cleared; nothing when the
    // connection is gone.
    static void ClearLoadedContent(nwConnectionHandle connection);

    bool m_bReply = false;
    uint32_t m_nInstanceId = 0;
    cGUID m_map;
    cGUID m_regions[2];
    bool m_bMapStarted = false;
};
