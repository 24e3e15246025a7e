#pragma once
// What the network layer dropped, counted by reason. Two kinds: refused
// input (malformed packets, sections and frames, and messages refused by
// their own checks or too large to send) and the normal drops of the
// protocol (duplicates, stale unreliable blocks, a full out-of-order
// buffer, packets for a closed connection). The layer runs on the main
// thread only, so the counts are plain.
#include <cstdint>

class nwDropCounts
{
public:
    enum nwDropReason : int
    {
        // Refused input.
        kPacketBadLength,         // a delivered length outside the buffer or short of the header and flag
        kPacketBadRegionLengths,  // compressed region and tail lengths that pass the packet
        kPacketDecompressFailed,  // the compressed region does not expand
        kPacketTailDoesNotFit,    // the expanded region and the tail pass the packet buffer
        kSectionUnknownKind,      // a section kind of 10 or more
        kSectionPastPacket,       // a section's fields pass the packet's end
        kSectionNotTaken,         // a section kind neither the sender's connection nor the socket takes
        kRejectBadError,          // a reject whose error is not one of 1-11
        kBlockPastPacket,         // a data block whose length passes the packet's end
        kFramePastBlock,          // a frame whose header or payload passes its block's end
        kFrameUnregistered,       // a frame of a type id that is not registered (0 among them)
        kFrameNoRoom,             // the type's factory gave no message
        kMessagePayloadShort,     // a message whose payload ran out while it was read
        kVoiceTooLong,            // a voice message longer than its data area
        kPeerListTooLong,         // a peer list longer than the receiving socket's slots
        kSendTooLarge,            // a local message whose frame would be 1024 bytes or more
        kConnectBadCheck,         // a connect request whose check word does not match (rejected with 1)
        kRejectUnknownSender,     // a reject from a sender without a connection (ignored)
        kConnectionlessUnknownSender,  // a connectionless message from a sender without a connection
        kConnectionlessBadCheck,  // a connectionless message whose check word does not match
        kDatagramTooLong,         // a datagram longer than a packet (1,200 bytes), dropped whole by the transport
        kAcceptedNotAsked,        // a connection-accepted message this peer did not ask for: on a connection that
                                  // was not connecting, or a peer list from any peer but the host it is joining
        // Normal protocol drops.
        kStaleUnreliable,    // an unreliable block not newer than the last one taken
        kDuplicateReliable,  // a reliable block already delivered or already held
        kOutOfOrderFull,     // a reliable block ahead of sequence with no room to hold it
        kClosedConnection,   // the rest of a packet for a closed connection
        kReceiveLimit,       // a receive call reached its datagram limit; the rest wait for the next call
        kNumReasons
    };

    static void Count(nwDropReason reason)
    {
        if (reason >= 0 && reason < kNumReasons)
            ++s_counts[reason];
    }
    static uint64_t Get(nwDropReason reason)
    {
        return reason >= 0 && reason < kNumReasons ? s_counts[reason] : 0;
    }
    static bool IsRefusedInput(nwDropReason reason) { return reason >= 0 && reason < kStaleUnreliable; }
    // The sums of each kind.
    static uint64_t GetRefusedInput();
    static uint64_t GetProtocolDrops();
    // The reason's name for reports ("section past packet").
    static const char* GetName(nwDropReason reason);
    static void Reset();

private:
    static uint64_t s_counts[kNumReasons];
};
