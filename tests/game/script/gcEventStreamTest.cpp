// Frame parameters and stack data on bit streams: what arrives, with and
// without storage, and with the stream's check bytes on and off.
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/script/gcConstant.h"
#include "game/script/gcEvent.h"
#include "math/mOCS.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

class EventStreamTest : public ::testing::TestWithParam<bool>
{
protected:
    // Calls within one test pass different low halves, so that no two of its objects share a GUID.
    cObject* Live(unsigned typeId, uint32_t low)
    {
        cObject* object = game->CreateObject(cType::GetTypeFromId(typeId), cGUID(0x100, low), false, 0, false);
        object->AddFlags(cObject::kFlagLoaded);
        return object;
    }
    // The stream writes straight into the shared buffer from its start, so a second Writer in the
    // same test would overwrite the first one's bytes.
    cOutStream Writer()
    {
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.checkBytes = GetParam();
        return out;
    }
    // The reader gets just the bytes that were written, so reading more than was sent shows up as
    // an overrun. Its check byte setting must match the writer's, or the two would disagree about
    // the layout.
    cInStream Reader(const cOutStream& out)
    {
        cInStream in(buffer.data(), out.NumBytesWritten());
        in.checkBytes = GetParam();
        return in;
    }

    PooledFactory<cTestGame> game{"game"};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
};

TEST_P(EventStreamTest, ParamsArriveAsHandlesPositionsAnglesAndText)
{
    cObject* constant = Live(0x7B, 1);
    cObject* doomed = Live(0x7B, 2);
    // This event lives on the stack and is not created through the factory, so it has no handle
    // that could be sent.
    gcEvent notStored;
    mOCS transform;
    transform.basis.SetHPR(30.0f, -45.0f, 10.0f);
    transform.position.Set(1000.3f, -8000.1f, 0.25f);
    std::u16string text(200, u'x');
    // Index 126 is the last of the 127 characters that arrive. The different letter there shows
    // that the cut comes after it and not before.
    text[126] = u'y';
    gcEventParams sent(constant, &notStored, &transform);
    sent.m_pObjects[2] = doomed;
    sent.m_pText = text.data();

    cOutStream out = Writer();
    sent.Write(out);
    // Default stack data follows the parameters, to show below that the reader ends up at the
    // right bit.
    gcEventStackData().Write(out);
    ASSERT_FALSE(out.HasBufferOverflowed());
    // Deleted after writing and before reading: its handle is in the stream, but there is nothing
    // left for it to resolve to.
    delete doomed;

    mOCS arrived;
    char16_t received[gcEventParams::kTextCapacity];
    gcEventParams params;
    params.m_pObjects[1] = constant; // overwritten by what was sent
    // The receiver supplies the storage. Read fills the transform and the text buffer that the
    // parameters already point to.
    params.m_pTransform = &arrived;
    params.m_pText = received;
    cInStream in = Reader(out);
    params.Read(in);
    // Starts at 9 so that the 0 expected below has to come from the stream.
    gcEventStackData data(9.0f);
    data.Read(in);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(in.GetCurrentOffset(), out.GetCurrentOffset()) << "the reader stays in step";
    EXPECT_EQ(data.m_fArguments[0], 0.0f);

    EXPECT_EQ(params.m_pObjects[0], constant);
    EXPECT_EQ(params.m_pObjects[1], nullptr) << "only stored objects travel";
    EXPECT_EQ(params.m_pObjects[2], nullptr) << "destroyed before it was read";
    EXPECT_EQ(params.m_pObjects[3], nullptr);
    ASSERT_EQ(params.m_pTransform, &arrived);
    EXPECT_NEAR(arrived.position.x, 1000.3f, 1.0 / 2048);
    EXPECT_NEAR(arrived.position.y, -8000.1f, 1.0 / 2048);
    // 0.25 is 512 steps of 1/2048, so it arrives exactly, while the other two positions are
    // rounded to a step.
    EXPECT_EQ(arrived.position.z, 0.25f);
    float h, p, r;
    arrived.basis.GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 30.0f, 0.25f);
    EXPECT_NEAR(p, -45.0f, 0.25f);
    EXPECT_NEAR(r, 10.0f, 0.25f);
    EXPECT_EQ(std::u16string(received), text.substr(0, 127)) << "200 characters arrive as 127";
}

// Positions beyond the field keep the field's end instead of wrapping.
TEST_P(EventStreamTest, PositionsSaturateAtTheirField)
{
    mOCS transform;
    transform.basis.MakeIdentity();
    transform.position.Set(9000.0f, -9000.0f, 8191.0f);
    const gcEventParams sent(nullptr, nullptr, &transform);
    cOutStream out = Writer();
    sent.Write(out);
    mOCS arrived;
    gcEventParams params;
    params.m_pTransform = &arrived;
    cInStream in = Reader(out);
    params.Read(in);
    // The highest position is one step below 8192. Floats just below 8192 are also 1/2048 apart,
    // so the exact comparison holds.
    EXPECT_EQ(arrived.position.x, 8192.0f - 1.0f / 2048);
    EXPECT_EQ(arrived.position.y, -8192.0f);
    EXPECT_EQ(arrived.position.z, 8191.0f);
    EXPECT_EQ(arrived.basis.right.x, 1.0f);
    EXPECT_EQ(arrived.basis.up.z, 1.0f);
}

// Without storage the transform and the text are read and dropped, and the
// data after them still reads.
TEST_P(EventStreamTest, ReadersWithoutStorageStayInStep)
{
    mOCS transform;
    transform.MakeIdentity();
    char16_t text[] = u"hello";
    gcEventParams sent(nullptr, nullptr, &transform);
    sent.m_pText = text;
    gcEventParams bare;
    cOutStream out = Writer();
    sent.Write(out);
    bare.Write(out);
    gcEventStackData(0.5f).Write(out);

    cInStream in = Reader(out);
    // No storage is set here, although a transform and a text were sent.
    gcEventParams first;
    first.Read(in);
    EXPECT_EQ(first.m_pTransform, nullptr);
    EXPECT_EQ(first.m_pText, nullptr);
    mOCS storage;
    // The old text and the transform pointer are there to be cleared: Read has to end the text at
    // once and set the pointer to null.
    char16_t received[gcEventParams::kTextCapacity] = u"old";
    gcEventParams second;
    second.m_pTransform = &storage;
    second.m_pText = received;
    second.Read(in);
    EXPECT_EQ(second.m_pTransform, nullptr) << "no transform was sent";
    EXPECT_EQ(received[0], 0) << "no text was sent";
    gcEventStackData data;
    data.Read(in);
    EXPECT_EQ(data.m_fArguments[0], 0.5f);
    EXPECT_FALSE(in.HasOverrun());
}

TEST_P(EventStreamTest, StackDataArrivesWithArgumentsAndEnumerationsOnly)
{
    cEnumeration* messages = static_cast<cEnumeration*>(Live(0xAB, 3));
    cObject* constant = Live(0x7B, 4);
    // Arguments are compared exactly. With -2.5 and 1e30 among them, a narrow fixed range like
    // that of the positions would fail.
    gcEventStackData sent(0.0f, 1.0f, -2.5f, 1e30f);
    sent.m_fArguments[5] = 7.0f;
    sent.m_flags = gcEventStackData::kFlagReturn;
    sent.m_fResult = 3.0f;
    sent.m_fLocals[8] = 4.0f;
    sent.m_pIterator = constant;
    sent.m_pObjects[4] = constant;
    sent.m_enumerations[0] = cEnumerationValue(messages, cEnumeration::tSubHandle(0x30002));
    sent.m_enumerations[1] = cEnumerationValue(messages, cEnumeration::tSubHandle(0x01000000));

    cOutStream out = Writer();
    sent.Write(out);
    gcEventStackData data;
    // These old values must not survive Read: what does not travel is reset rather than left
    // alone.
    data.m_fLocals[8] = 1.0f;
    data.m_pObjects[4] = constant;
    cInStream in = Reader(out);
    data.Read(in);
    EXPECT_FALSE(in.HasOverrun());
    for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
        EXPECT_EQ(data.m_fArguments[i], sent.m_fArguments[i]) << i;
    EXPECT_EQ(data.m_enumerations[0], sent.m_enumerations[0]);
    EXPECT_EQ(data.m_enumerations[1], sent.m_enumerations[1]);
    EXPECT_EQ(data.m_flags, 0u);
    EXPECT_EQ(data.m_fResult, 0.0f);
    EXPECT_EQ(data.m_fLocals[8], 0.0f);
    EXPECT_EQ(data.m_pIterator, nullptr);
    EXPECT_EQ(data.m_pObjects[4], nullptr);
}

// Empty parameters take four null handles, the presence bit and the text
// length, in their compact forms.
TEST(EventStream, EmptyParamsTakeElevenBits)
{
    uint8_t buffer[16] = {};
    cOutStream out(buffer, sizeof buffer);
    gcEventParams().Write(out);
    // The offset counts bits: 2 for each of four null handles, 1 for the missing transform and 2
    // for the empty text, so 8 + 1 + 2 = 11.
    EXPECT_EQ(out.GetCurrentOffset(), 4 * 2 + 1 + 2);
}

// Runs each TEST_P twice, with the parameter as the stream's check byte setting. The plain test
// above needs a suite name of its own, because one suite cannot mix fixture classes.
INSTANTIATE_TEST_SUITE_P(CheckBytes, EventStreamTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

} // namespace
