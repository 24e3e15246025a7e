#pragma once
// A message of the network layer: every message that peers exchange over a
// connection derives from it. Write appends the payload to a bit stream;
// Read decodes a payload and applies the message at once, so there is no
// dispatch step after it. A Read decodes every field before it applies
// anything, and applies nothing when its payload stream ran out (the
// dispatcher counts that).
//
// The context of Write names the socket, the peer and the connection the
// message is written for; a message written once for several connections
// gets the all-zero address and the null connection, so a payload never
// depends on them. The context of Read names the receiving socket, the
// sender and the connection the message came on (null for none).
//
// The base's own record is entry 0 of the type table, which is never
// dispatched: a class that does not register its own type sends frames the
// receiver skips.
#include "network/nwAddress.h"
#include "network/nwConnectionHandle.h"
#include "network/nwMsgBuffer.h"
#include "network/nwMsgType.h"

#include <new>

class cInStream;
class cOutStream;

class nwMsg
{
public:
    virtual ~nwMsg() = default;

    virtual const nwMsgType* GetType() const { return s_pType; }
    virtual void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const {}
    virtual void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) {}

    static nwMsgType* s_pType;
};

// The members every message class repeats. T names its type id kTypeId (1
// to 63) and its registered name kTypeName, and may name kTypeFlags (0
// otherwise). New, the registered factory, builds a message with its
// defaults in a message buffer (null when the buffer has no room);
// GetType registers the type on first use and answers the cached record.
template <class T>
class nwMsgT : public nwMsg
{
public:
    static nwMsg* New(nwMsgBuffer& buffer)
    {
        void* memory = buffer.Malloc(sizeof(T), alignof(T));
        return memory ? new (memory) T() : nullptr;
    }
    static nwMsgType* Register()
    {
        if (!s_pType)
            s_pType = nwMsgType::InitializeType(T::kTypeId, Flags(), T::kTypeName, &New);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return Register(); }

    static inline nwMsgType* s_pType = nullptr;

private:
    static constexpr unsigned char Flags()
    {
        if constexpr (requires { T::kTypeFlags; })
            return T::kTypeFlags;
        else
            return 0;
    }
};
