#pragma once
// A socket's link to one peer. It queues outgoing messages in three send
// queues, one per send method, and packs them into packets together with
// its control sections (acknowledgements, pings and pongs):
// - method 2 is reliable and ordered: every block stays in the send history
//   until the peer acknowledges it and is sent again every 0.4 s meanwhile;
//   the receiver delivers blocks strictly in sequence and holds early ones
//   in its out-of-order buffer;
// - methods 0 and 1 are unreliable: a block is delivered when it is newer
//   than the last one taken and dropped otherwise; method 0 travels inside
//   the packet's compressed, sealed region, method 1 after it.
// The connection measures the round trip and a quality figure, times the
// peer out after 10 s of silence and reports failures through its socket's
// error callback. Its times are ticks of its own clock, which only Update
// advances.
//
// Game code reads a connection's number, status, ready flag, send mask,
// round trip and quality; game-side test doubles build a bare connection
// with only a number.
#include "core/cOutStream.h"
#include "core/cTimeValue.h"
#include "network/nwAddress.h"
#include "network/nwConnectionHandle.h"

#include <cstdint>

class cInStream;
class nwInPacket;
class nwMsg;
class nwOutPacket;
class nwSocket;

class nwConnection
{
public:
    // How a message travels.
    enum nwSendMethod : int
    {
        kSendUnreliable = 0,          // unreliable, inside the sealed region
        kSendUnreliableUnsealed = 1,  // unreliable, after the sealed region
        kSendReliable = 2,            // reliable and in order
        kNumSendMethods = 3,
    };

    // Connection errors; their display names come from the game's data.
    enum nwConnectionError : int
    {
        kErrorNone = 0,
        kErrorCheckFailed = 1,     // the connect request failed the accepting peer's check
        kErrorUnused2 = 2,
        kErrorNoMemory = 3,        // no memory for the reliable buffers
        kErrorNoFreeSlot = 4,      // the accepting peer has no free slot
        kErrorRefused = 5,         // the accepting application refused
        kErrorLost = 6,            // a packet was not taken by the transport, or the peer disconnected
        kErrorTimedOut = 7,        // nothing heard from the peer for the time-out delay
        kErrorMessageTooLarge = 8,
        kErrorHistoryFull = 9,     // the reliable send history is full
        kErrorUnused10 = 10,
        kErrorUnreported = 11,     // a peer's reject that is not reported to the error callback
        kNumConnectionErrors = 12,
    };

    // The connection's status; closed (0) while it holds no link.
    enum nwConnectionStatus : int
    {
        kStatusNone = 0,
        kStatusConnecting = 1,  // sends connect requests
        kStatusConnected = 2,
        kStatusWaiting = 3,     // kept by no operation of the layer
    };

    using tErrorCallback = void (*)(nwConnectionHandle, nwConnectionError);

    // What an error means, in words for a person ("timed out"); the text
    // of an unknown value says so.
    static const char* GetErrorText(int error);

    // A send queue's capacity, and the largest frame (header included) it
    // takes: a frame of kQueueSize bytes or more is refused.
    static constexpr int kQueueSize = 1024;
    // The largest payload a message may have: with its two bytes of type
    // and length its frame stays below kQueueSize.
    static constexpr int kMostPayloadBytes = kQueueSize - 3;
    // The stream a message is written into before it is framed.
    static constexpr int kMessageStreamSize = 1200;
    // Sequence numbers of blocks count modulo 1024 (10 bits).
    static constexpr uint32_t kSequenceCount = 1024;
    // An unreliable or early reliable block counts as newer when it lies
    // less than this far ahead of the last one taken.
    static constexpr uint32_t kSequenceWindow = 256;

    // Delays in ticks (600 a second): acknowledgements at most every 1/15 s,
    // pings every 0.5 s, resends of unacknowledged blocks every 0.4 s (also
    // connect requests) and the time-out after 10 s of silence, which the
    // game may change.
    static int s_ackDelay;
    static int s_pingDelay;
    static int s_resendDelay;
    static int s_timeoutDelay;

    // A bare connection with a number and nothing else (game-side doubles).
    explicit nwConnection(int index = 0);
    // A connection of socket to the peer at address; closed, without
    // buffers until AllocateBuffers.
    nwConnection(nwSocket* socket, nwConnectionHandle handle, int bufferSize, const nwAddress& address,
                 tErrorCallback errorCallback);
    nwConnection(const nwConnection&) = delete;
    nwConnection& operator=(const nwConnection&) = delete;
    // Frees the reliable buffers.
    virtual ~nwConnection();

    // The out-of-order buffer and the send history, bufferSize bytes each,
    // from the network layer's pool. True when both were had, or when the
    // size is 0 or less (no buffers); otherwise neither is kept and the
    // failure steps run with error 3.
    bool AllocateBuffers();

    // Queues message for method when the connection is connected and mask
    // is 0 or all its bits are in the send mask. The message is written into
    // a stream of its own, or taken from written (already written once for
    // several connections). True when queued, or when the message's Write
    // cleared the stream's written flag (nothing new to send); false when
    // refused. A frame of 1024 bytes or more (a payload of 1022 bytes or
    // more) is counted and runs the failure steps with error 8, which reset
    // the socket and destroy this connection; a frame that does not fit the
    // rest of its queue flushes the queue first.
    bool Send(nwSendMethod method, const nwMsg& message, unsigned mask, cOutStream* written = nullptr);
    // Packs and sends one packet led by method's block: acknowledgement,
    // ping and pong, due resends, then the other queues' blocks that fit.
    // False when the failure steps ran (the connection may be gone).
    bool Flush(nwSendMethod method);
    // Appends method's queue to packet as one block (nothing when empty).
    // False when the failure steps ran (send history full).
    bool Flush(nwSendMethod method, nwOutPacket& packet);
    // Flushes the three methods, then resends every due reliable block.
    // Only while connected. False when the failure steps ran.
    bool FlushAll();
    void SendAckAndPing(nwOutPacket& packet);
    void ResendReliable(nwOutPacket& packet, int room);

    // Handles one section of kinds 3-9 whose kind packet has just given.
    // False for other kinds, and when the connection is closed (the rest of
    // the packet is then skipped). A section whose fields or block pass the
    // packet's end stops the packet (counted) and changes nothing.
    bool Receive(int kind, nwInPacket& packet);
    // Reliable delivery of a block: in sequence it is dispatched, with the
    // held blocks that follow it; ahead of sequence it is held; behind, it
    // is a duplicate.
    void ReceiveReliable(uint32_t sequence, const uint8_t* data, int length);
    void BufferInBlock(uint32_t sequence, const uint8_t* data, int length);
    // Reads one frame from block and applies its message: a fresh message
    // of the frame's type reads a stream over exactly the payload, and the
    // block moves past the payload whatever the message read. False, with
    // the block at its end, when the frame's header or payload pass the
    // block's end (counted). The last argument has no effect.
    static bool DispatchMessage(cInStream& block, nwSocketHandle socket, const nwAddress& sender,
                                nwConnectionHandle connection, bool unused = false);

    // Sets the status. A connection that becomes connected makes its socket
    // connected when the socket does not listen, holds the number of
    // connections it expects and is not connected yet.
    void SetStatus(int status);
    // Advances the connection's clock by dt and runs its timers: connect
    // requests while connecting, round trip and quality while connected,
    // the time-out, and the report of a recorded error to the error
    // callback (once for each error).
    void Update(cTimeValue dt);
    // Sends the peer a disconnect, then closes. The connection stays in its
    // slot until its socket or the network manager destroys it.
    virtual void Close();
    // Hands packet to the transport for address; an empty packet counts as
    // sent. When the transport refuses, the loss steps run with error 6.
    bool TransportSend(const nwAddress& address, nwOutPacket* packet);

    // The connection's number in its socket (on the host a client's id).
    int GetIndex() const { return m_nIndex; }
    // The peer has finished connecting and takes game messages.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }
    // Close was asked.
    bool IsClosing() const { return m_bClosing; }

    int GetStatus() const { return m_nStatus; }
    // Bits the game sets: bit 0 while the peer runs the same map instance,
    // bit 1 + i while it holds the map's region i.
    uint32_t GetSendMask() const { return m_nSendMask; }
    void SetSendMask(uint32_t mask) { m_nSendMask = mask; }
    // The smoothed round trip in seconds (an exponential average of the
    // measured pings) and the quality derived from it: 1 at 0.25 s or less,
    // falling linearly to 0 at 1 s.
    float GetSmoothedRoundTrip() const { return m_fSmoothedRoundTrip; }
    float GetQuality() const { return m_fQuality; }
    void SetRoundTrip(float seconds, float quality)
    {
        m_fSmoothedRoundTrip = seconds;
        m_fQuality = quality;
    }

    nwSocket* GetSocket() const { return m_pSocket; }
    nwConnectionHandle GetHandle() const { return m_handle; }
    const nwAddress& GetAddress() const { return m_address; }
    nwConnectionError GetFailure() const { return m_failure; }
    nwConnectionError GetLoss() const { return m_loss; }
    // The connection's clock, in ticks.
    int GetTime() const { return m_nTime; }
    // The last measured round trip, in ticks.
    int GetRoundTrip() const { return m_nRoundTrip; }
    // Records the connection's clock as the time of the last pong (the
    // round-trip estimate counts from there).
    void MarkPongReceived() { m_nLastPongReceived = m_nTime; }
    // The number of the last block sent and of the last block taken, for a
    // method.
    uint32_t GetSendSequence(nwSendMethod method) const;
    uint32_t GetReceiveSequence(nwSendMethod method) const;
    // Bytes queued for method, and bytes used in the two reliable buffers.
    int GetQueuedBytes(nwSendMethod method) const;
    int GetHistoryUsed() const { return m_nHistoryUsed; }
    int GetOutOfOrderUsed() const { return m_nOutOfOrderUsed; }
    // The sequence numbers of the send history's or the out-of-order
    // buffer's records, in their order, into at most max entries; answers
    // the number of records.
    int GetHistorySequences(uint32_t* sequences, int max) const;
    int GetOutOfOrderSequences(uint32_t* sequences, int max) const;

    // The failure steps (errors 3, 8 and 9 and a peer's reject), only while
    // no failure is recorded: record it, flush what is queued, close, then
    // unless the error is 11 tell the error callback and make the socket
    // idle, which destroys its connections, this one too. The caller
    // touches the connection no more.
    void Fail(nwConnectionError error);

private:
    struct SendQueue
    {
        SendQueue();
        SendQueue(const SendQueue&) = delete;
        SendQueue& operator=(const SendQueue&) = delete;

        alignas(8) uint8_t bytes[kQueueSize];
        cOutStream stream;
        uint32_t sendSequence = 0;
        uint32_t receiveSequence = 0;
    };

    // The loss steps (errors 6 and 7), only while no loss is recorded:
    // record it, flush what is queued, close. Update reports it.
    void Lose(nwConnectionError error);
    // Bytes queued for method plus a block header, or 0 for an empty queue.
    int Pending(int method) const;
    // Dispatches every frame of a block.
    void DispatchBlock(const uint8_t* data, int length);
    // Resends due history records into packet while they fit room; answers
    // the number written.
    int WriteDueResends(nwOutPacket& packet, int room);
    // Removes the history records outside the acknowledged interval.
    void Acknowledge(uint32_t acknowledged);
    // Ticks from then to now on the connection's clock.
    int Since(int then) const;
    void FreeBuffers();

    int m_nIndex = 0;
    bool m_bReady = false;
    bool m_bClosing = false;

    nwSocket* m_pSocket = nullptr;
    nwConnectionHandle m_handle = 0;
    nwAddress m_address;
    nwConnectionError m_failure = kErrorNone;
    nwConnectionError m_loss = kErrorNone;
    // The last error told to the error callback.
    nwConnectionError m_reported = kErrorNone;
    int m_nStatus = kStatusNone;
    uint32_t m_nSendMask = 0;
    int m_nTime = 0;
    int m_nLastConnectRequest = 0;
    int m_nLastPacketReceived = 0;
    int m_nLastAckSent = 0;
    int m_nLastPingSent = 0;
    int m_nLastPongReceived = 0;
    // Time stamp x 10 of the last ping received, to be echoed; -1 none.
    int m_nPendingPong = -1;
    int m_nRoundTrip = 0;
    float m_fSmoothedRoundTrip = 0.0f;
    float m_fQuality = 1.0f;
    tErrorCallback m_errorCallback = nullptr;
    SendQueue m_queues[kNumSendMethods];
    int m_nBufferSize = 0;
    uint8_t* m_pOutOfOrder = nullptr;
    int m_nOutOfOrderUsed = 0;
    uint8_t* m_pHistory = nullptr;
    int m_nHistoryUsed = 0;
};
