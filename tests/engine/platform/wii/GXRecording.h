#pragma once
// The graphics stand-in recording into a CPU FIFO, with the render-state
// cache put into its default state first; tests read back the calls
// recorded since a mark, decoded.
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "tests/sdk/gx/GXFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// One call as a test expects it: the id and every argument's raw value
// (floats as their bits, see Bits).
struct ExpectedCall
{
    uint8_t id;
    std::vector<uint64_t> args;
};

inline uint64_t Bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline std::string Describe(const GXCall& c)
{
    const GXCallInfo* info = GXGetCallInfo(c.id);
    std::string s = info ? info->name : (c.id == kGXCallDraw ? "Draw" : "?");
    s += '(';
    for (int i = 0; i < c.argc; ++i)
    {
        if (i)
            s += ',';
        s += std::to_string(c.args[i]);
    }
    s += ')';
    return s;
}

class GXRecordingTest : public GXFixture
{
protected:
    void SetUp() override
    {
        GXFixture::SetUp();
        eVideoPlatform::ConfigureVertexFormats();
        eVideoPlatform::ResetState(m_dc);
        Mark();
    }

    void Mark()
    {
        m_mark = WritePos();
        m_markVtx = GXHostGetCpuVtxState();
    }

    // The calls recorded since the mark (display lists followed when
    // expand is set).
    std::vector<GXCall> Since(bool expand = false)
    {
        std::vector<GXCall> calls;
        EXPECT_EQ(GXDecodeAll(m_mark, static_cast<size_t>(WritePos() - m_mark), m_markVtx, expand, &calls),
                  GXDecodeStatus::End);
        return calls;
    }

    // The calls since the mark are exactly these.
    void ExpectSince(std::initializer_list<ExpectedCall> expected, const char* what)
    {
        const std::vector<GXCall> calls = Since();
        std::string got;
        for (const GXCall& c : calls)
            got += Describe(c) + " ";
        ASSERT_EQ(calls.size(), expected.size()) << what << ": " << got;
        size_t i = 0;
        for (const ExpectedCall& e : expected)
        {
            const GXCall& c = calls[i++];
            EXPECT_EQ(c.id, e.id) << what << ": " << got;
            ASSERT_EQ(static_cast<size_t>(c.argc), e.args.size()) << what << ": " << Describe(c);
            for (size_t a = 0; a < e.args.size(); ++a)
                EXPECT_EQ(c.args[a], e.args[a]) << what << ": " << Describe(c) << " argument " << a;
        }
    }

    // The last call with this id since the mark, or null.
    static const GXCall* Last(const std::vector<GXCall>& calls, uint8_t id)
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
    // A pointer into a temporary list would dangle.
    static const GXCall* Last(std::vector<GXCall>&& calls, uint8_t id) = delete;

    static int Count(const std::vector<GXCall>& calls, uint8_t id)
    {
        int n = 0;
        for (const GXCall& c : calls)
            n += c.id == id;
        return n;
    }

    eDrawContext m_dc;
    uint8_t* m_mark = nullptr;
    GXVtxState m_markVtx{};
};
