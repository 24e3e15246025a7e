#pragma once
// A message kind of the tests (type id 60): a number and filler bytes,
// constant (compressible) or from a noise sequence seeded by the number
// (incompressible). Every Read that decodes it whole appends the number to
// s_received and keeps the filler in s_lastFiller.
#include "network/nwMsg.h"

#include <cstdint>
#include <vector>

class NumberedTestMsg : public nwMsgT<NumberedTestMsg>
{
public:
    static constexpr unsigned char kTypeId = 60;
    static constexpr const char* kTypeName = "NumberedTestMsg";

    NumberedTestMsg() = default;
    NumberedTestMsg(uint32_t number, int filler, bool noise = false)
        : m_nNumber(number), m_nFiller(filler), m_bNoise(noise)
    {
    }

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override;
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle) override;

    // The filler the message writes.
    std::vector<uint8_t> Filler() const;

    uint32_t m_nNumber = 0;
    int m_nFiller = 0;
    bool m_bNoise = false;

    static std::vector<uint32_t> s_received;
    static std::vector<uint8_t> s_lastFiller;
};
