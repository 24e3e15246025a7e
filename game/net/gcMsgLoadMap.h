#pragma once
// The message that tells a client which map to run: the map, its instance,
// its loading screen, and either the regions it holds or its initial region
// set. The host sends it to every peer when a map ends, and to a client
// that reports another map instance.
//
// Payload: map GUID; instance id, 32-bit compact unsigned; loading-screen
// GUID; region-set group, 32-bit compact signed; region-set index, 32-bit
// compact signed; region GUID 0; region GUID 1.
#include "core/cGUID.h"
#include "network/nwConnection.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcMsgLoadMap : public nwMsgT<gcMsgLoadMap>
{
public:
    static constexpr unsigned char kTypeId = 12;
    static constexpr const char* kTypeName = "gcMsgLoadMap";

    // The map to run now: the game's next-map request (map, instance id,
    // loading screen). While that map runs here, loaded, its two region
    // slots' regions (loading or loaded) with no set; otherwise no regions
    // and the initial region set of the next map.
    static gcMsgLoadMap Current();

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    // From the host only (see Decode and Apply).
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override;

    // Every field from the payload; false, with nothing kept, when it ran
    // out.
    bool Decode(cInStream& in);
    // The next map becomes the message's: its map, loading screen and
    // start-up regions (the two GUIDs for a negative group, else the group
    // and set), and its instance (a random odd one for 0). A loaded running
    // map of another instance is told to exit, unless a full-screen
    // streamed cinematic plays. The sender's connection, while it exists,
    // loses its loaded-content bits.
    void Apply(nwConnectionHandle from) const;

    cGUID m_map;
    uint32_t m_nInstanceId = 0;
    cGUID m_loadingScreen;
    cGUID m_regions[2];
    int32_t m_nRegionSetGroup = -1;
    int32_t m_nRegionSetIndex = -1;
};
