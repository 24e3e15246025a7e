#pragma once
// The table of message types: 64 records indexed by the 6-bit type id that
// every message frame carries. A record whose id byte is 0 is unregistered;
// record 0 stands for the base class and is never filled, so a frame of id
// 0 is never dispatched. The records are plain data in zero-initialised
// storage, so types may register from any static initialiser.
#include <cstdint>

class nwMsg;
class nwMsgBuffer;

class nwMsgType
{
public:
    using tFactory = nwMsg* (*)(nwMsgBuffer&);

    static constexpr int kNumTypes = 64;

    // Registers a type and answers its record. The first registration of an
    // id wins: a later one leaves the record as it is and answers it too.
    // Id 0 answers the base record and fills nothing; ids above 63 have no
    // record and are refused (null).
    static nwMsgType* InitializeType(unsigned char id, unsigned char flags, const char* name, tFactory factory);
    // The registered record of an id, or null (ids of 64 or more, id 0 and
    // ids nothing registered).
    static const nwMsgType* Find(unsigned id);

    uint8_t m_nId = 0;
    uint8_t m_nFlags = 0;
    const char* m_pName = nullptr;
    tFactory m_factory = nullptr;

    static nwMsgType* s_types;
    static bool s_bInitialized;
};
