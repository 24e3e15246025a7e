// A model's animation layers and blend parameters on a bit stream, read
// into a second model of the same template: the full and the compact
// records, the compact phase outside the checksum, play counts, the compact
// blend rates, reads that only check a record, and corrupt streams.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eModelAnimationState.h"
#include "tests/engine/anim/ModelPlaybackFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace ModelPlaybackTest;

// The sender is the fixture's model; the receiver another of its template.
class AnimationStateStreams : public ModelPlayback
{
protected:
    // The order matters: the base fixture builds the template, config and animations that the rest
    // of this method marks and hands to the receiver.
    void SetUp() override
    {
        ModelPlayback::SetUp();
        // Stream keys resolve only to loaded objects.
        for (const cHandleT<eAnimation>* a : {&loopA, &loopB, &once, &cutIn, &root})
            a->Get()->AddFlags(cObject::kFlagLoaded);
        // The config counts as loaded too, so its key resolves. CorruptStreams needs that to send
        // the key of a real object of the wrong kind.
        config->AddFlags(cObject::kFlagLoaded);
        // Sharing the template makes layer and blend parameter indices mean the same on both
        // sides, which the records rely on.
        receiver.SetTemplatePointer(&modelTemplate);
        receiver.Reset(&game.pool, true);
        receiver.SetAnimationCompletedCallback(&Completed);
    }
    void TearDown() override
    {
        // The receiver is a member, so it is destroyed only after TearDown has returned. Its
        // layers are emptied here, while the fixture it was reset with still stands.
        receiver.ResetControllers();
        ModelPlayback::TearDown();
    }

    // What a writer puts on a fresh stream.
    std::vector<uint8_t> Written(const std::function<void(cOutStream&)>& write, bool crc = false,
                                 uint32_t* checksum = nullptr, int* bits = nullptr) const
    {
        // Every record in these tests has to fit in 1024 bytes; the overflow check below fails the
        // test otherwise. The buffer starts zeroed, so equal writes give vectors that compare
        // equal.
        std::vector<uint8_t> buffer(1024, 0);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        // The checksum has to be switched on before the writer runs, or the first bits would be
        // missing from it.
        if (crc)
            out.EnableCRC(true);
        write(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        if (checksum)
            *checksum = out.GetCRC();
        if (bits)
            *bits = out.GetCurrentOffset();
        // Cutting the buffer to the bytes written makes a reader run out of data where the record
        // ends, give or take the padding of its last byte, instead of reading on into zeros.
        buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
        return buffer;
    }

    // Reads a record into the same layer index of the receiver, applying it. A negative bit count
    // means all the bytes; otherwise it is rounded up to whole bytes, so 9 bits give the stream 2
    // bytes. The read's result is dropped, and callers look at the layer instead.
    void ReadLayer(int layer, const std::vector<uint8_t>& bytes, bool full, int bits = -1)
    {
        cInStream in(bytes.data(), bits < 0 ? static_cast<int>(bytes.size()) : (bits + 7) / 8);
        receiver.ReadAnimationState(layer, in, full);
    }

    // This is a reference into the receiver, so it shows later reads and updates too. The index is
    // not checked.
    const eModelAnimationController& Received(int layer) const { return receiver.GetAnimationControllers()[layer]; }

    // The states of a layer of a model, newest first.
    static std::vector<const eModelAnimationState*> Ring(const eModelAnimationController& layer)
    {
        // The states form a closed ring through m_pNext, so the walk ends when the next state is
        // the current one again. An empty layer gives an empty vector. The limit of 64 keeps a
        // badly linked ring from hanging the test: it shows up as a wrong size.
        std::vector<const eModelAnimationState*> out;
        const eModelAnimationState* current = layer.m_pCurrent;
        for (const eModelAnimationState* s = current; s && out.size() < 64;
             s = s->m_pNext == current ? nullptr : s->m_pNext)
            out.push_back(s);
        return out;
    }

    // The second model starts with states of its own in several tests, so that a read has
    // something to replace.
    eDynamicModel receiver;
};

// Three overlapping plays give the sender states that differ in animation, phase and weight. The
// whole ring is then compared entry by entry, and finally both models are advanced to compare what
// they do with it.
TEST_F(AnimationStateStreams, AFullRecordRestoresTheLayer)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    Step(10);
    ASSERT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
    Step(10);
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
    Step(5);
    // A negative lead time shows that the sign survives the 16 bits it travels in.
    Layer(0).m_pCurrent->m_doneLeadTime = cTimeValue(-7);
    // These point at the sender's live states, so the sender must not be updated until the
    // comparison is done.
    const std::vector<const eModelAnimationState*> sent = Ring(Layer(0));
    ASSERT_EQ(sent.size(), 3u);

    // The receiver's own states go; no event fires.
    ASSERT_TRUE(receiver.PlayAnimation(0, cutIn, 0.0f));
    // Drops the events recorded so far, so that the check after the read sees only what the read
    // itself caused.
    TakeEvents();
    ReadLayer(0, Written([&](cOutStream& out) { model.WriteAnimationState(0, out, true); }), true);
    EXPECT_TRUE(TakeEvents().empty());
    const std::vector<const eModelAnimationState*> got = Ring(Received(0));
    ASSERT_EQ(got.size(), sent.size());
    // The full record has no field for the play count, so the receiver ends at 0 although the
    // sender has played three animations.
    EXPECT_EQ(Received(0).m_playCount, 0);
    // Each tolerance is half a step of the field's fraction bits: 8 bits give steps of 1/256 and
    // so 1/512 here, the layer's rate has 14 bits and so 1/32768, and a state's rate has 16 bits
    // and so 1/131072.
    EXPECT_NEAR(Received(0).m_weight, Layer(0).m_weight, 1.0f / 512);
    EXPECT_NEAR(Received(0).m_weightRate, Layer(0).m_weightRate, 1.0f / 32768);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->m_animation.Get(), sent[i]->m_animation.Get());
        EXPECT_NEAR(got[i]->m_weight, sent[i]->m_weight, 1.0f / 512);
        EXPECT_NEAR(got[i]->m_weightRate, sent[i]->m_weightRate, 1.0f / 131072);
        // The phase is compared exactly because the full record carries it as a raw float.
        EXPECT_EQ(got[i]->m_phase, sent[i]->m_phase);
        EXPECT_EQ(static_cast<int>(got[i]->m_doneLeadTime), static_cast<int>(sent[i]->m_doneLeadTime));
        EXPECT_EQ(got[i]->m_flags, sent[i]->m_flags);
        // The back links must close the ring as well: with three states, the one before entry 0 is
        // entry (0 + 3 - 1) % 3 = 2.
        EXPECT_EQ(got[i]->m_pPrev, got[(i + got.size() - 1) % got.size()]);
    }
    EXPECT_TRUE(receiver.GetUpdateRequests() & eDynamicModel::kUpdatePose);
    // The receiver plays them on: its pose is the sender's.
    model.Update(cTimeValue(5), cTimeValue(5));
    // Both models advance by the same 5 ticks, so a difference in pose can only come from what was
    // read.
    receiver.Update(cTimeValue(5), cTimeValue(5));
    for (int n = 1; n < 5; ++n)
    {
        const mVec3& a = model.GetDynamicModelUpdateState().m_nodeFrames[n].position;
        const mVec3& b = receiver.GetDynamicModelUpdateState().m_nodeFrames[n].position;
        // The margin leaves room for the weights, which arrive rounded to their fraction bits.
        EXPECT_NEAR(a.x, b.x, 0.02f) << n;
    }
}

// Writes the same record twice with only the phase changed, then compares both the bytes and the
// checksums.
TEST_F(AnimationStateStreams, TheCompactPhaseStaysOutOfTheChecksum)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.25f));
    uint32_t first = 0;
    uint32_t second = 0;
    // Neither 0.25 nor 0.75 has the short form used for 0 and 1, so both take the same number of
    // bits and the trailing pattern lands at the same offset in both streams.
    const auto write = [&](cOutStream& out) {
        out.Write(true); // something before, and after, the record
        model.WriteAnimationState(0, out, false);
        out.Write(0x5A5Au, 16, false);
    };
    const std::vector<uint8_t> a = Written(write, true, &first);
    Layer(0).m_pCurrent->m_phase = 0.75f;
    const std::vector<uint8_t> b = Written(write, true, &second);
    // The bytes must differ, or equal checksums would prove nothing: this shows the phase really
    // is on the stream.
    EXPECT_NE(a, b);
    EXPECT_EQ(first, second);
    // 0 and 1 go in two bits.
    int bits0 = 0;
    int bits1 = 0;
    Layer(0).m_pCurrent->m_phase = 0.0f;
    Written([&](cOutStream& out) { model.WriteAnimationState(0, out, false); }, false, nullptr, &bits0);
    Layer(0).m_pCurrent->m_phase = 0.5f;
    Written([&](cOutStream& out) { model.WriteAnimationState(0, out, false); }, false, nullptr, &bits1);
    // A phase of 0.5 takes 10 + 1 = 11 bits where 0 takes 2. The rest of the record is the same,
    // so the lengths differ by 9.
    EXPECT_EQ(bits1 - bits0, 10 + 1 - 2);
}

TEST_F(AnimationStateStreams, ADisabledLayerIsOneBitAndFadesTheReceiverOut)
{
    int bits = 0;
    const std::vector<uint8_t> bytes =
        Written([&](cOutStream& out) { model.WriteAnimationState(1, out, false); }, false, nullptr, &bits);
    // Nothing has been played on the sender's layer 1, so its compact record is a single bit with
    // no count, key or phase after it.
    EXPECT_EQ(bits, 1);
    ASSERT_TRUE(receiver.PlayAnimation(1, loopA, 0.0f));
    // The receiver's layer is switched on with no fade time, so the negative rate checked below
    // comes from the read.
    receiver.EnableAnimationController(1, true, cTimeValue(0));
    ReadLayer(1, bytes, false);
    // At -1/120 a tick, a full weight reaches 0 after 120 ticks: the receiver fades out instead of
    // cutting off.
    EXPECT_FLOAT_EQ(Received(1).m_weightRate, -1.0f / 120.0f);
    // Out-of-range layers write and read nothing.
    Written([&](cOutStream& out) { model.WriteAnimationState(2, out, true); }, false, nullptr, &bits);
    // The variable still held 1 from the write above, so 0 is a result of this call.
    EXPECT_EQ(bits, 0);
    // The stream is full of one bits, so there is data to take; an offset still at 0 shows the
    // reader turned the layer down before touching it.
    const std::vector<uint8_t> ones(8, 0xFF);
    cInStream in(ones.data(), 8);
    receiver.ReadAnimationState(-1, in, true);
    EXPECT_EQ(in.GetCurrentOffset(), 0);
}

// The compact record carries an 8-bit play count, and the receiver starts the animation only when
// that count differs from its own. The steps cover a new count, the same count, a wrapped count
// and a key that does not resolve.
TEST_F(AnimationStateStreams, PlayCountsDecideWhatTheReceiverPlays)
{
    // Each call writes the sender's layer as it stands at that moment to a fresh stream and reads
    // it in the compact form.
    const auto send = [&] {
        ReadLayer(0, Written([&](cOutStream& out) { model.WriteAnimationState(0, out, false); }), false);
    };
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.5f));
    // 255 is the highest count that 8 bits hold, which puts the wrap to 0 at the next play.
    model.GetAnimationControllers()[0].m_playCount = 255;
    send();
    ASSERT_EQ(Ring(Received(0)).size(), 1u);
    EXPECT_EQ(Received(0).m_pCurrent->m_animation.Get(), once.Get());
    EXPECT_NEAR(Received(0).m_pCurrent->m_phase, 0.5f, 1.0f / 256);
    EXPECT_EQ(Received(0).m_playCount, 255);

    // The same count again: the receiver's phase is its own.
    receiver.Update(cTimeValue(4), cTimeValue(4));
    // Taken after the receiver has moved on by itself, and compared exactly below. The sender's
    // phase is set to 0 so that a receiver which copied it would show.
    const float phase = Received(0).m_pCurrent->m_phase;
    Layer(0).m_pCurrent->m_phase = 0.0f;
    send();
    EXPECT_EQ(Ring(Received(0)).size(), 1u);
    EXPECT_EQ(Received(0).m_pCurrent->m_phase, phase);

    // The sender plays it again: its count wraps to 0 and the receiver
    // starts it again.
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
    // Going from 255 to 0 is a new play although the number is lower, so the counts have to be
    // compared for difference, not for order.
    ASSERT_EQ(Layer(0).m_playCount, 0);
    send();
    // The restarted animation goes in as a new state in front, while the earlier one stays in the
    // ring behind it.
    EXPECT_EQ(Ring(Received(0)).size(), 2u);
    EXPECT_EQ(Received(0).m_playCount, 0);
    EXPECT_EQ(Received(0).m_pCurrent->m_phase, 0.0f);

    // An animation the receiver cannot resolve only takes the count.
    model.GetAnimationControllers()[0].m_playCount = 9;
    // The bytes are made while the animation still exists; it is deleted before the read, so that
    // its key then leads nowhere.
    const std::vector<uint8_t> bytes = Written([&](cOutStream& out) { model.WriteAnimationState(0, out, false); });
    delete once.Get();
    ReadLayer(0, bytes, false);
    // The receiver's count was 0, so 9 can only have come from this record.
    EXPECT_EQ(Received(0).m_playCount, 9);
}

// The compact form is read before the sender has moved, so the receiver gets a target and a rate
// and then travels there by its own updates. The full form is read part-way through the move.
TEST_F(AnimationStateStreams, BlendParametersInBothForms)
{
    config->m_flags |= eAnimationBlendNodeConfig::kFlagReplicated;
    // The sender's parameter moves over the whole range in 2 ticks: 0.5 a
    // tick.
    model.SetAnimationBlendNodeWeight(Parameter(), 1.0f, cTimeValue(2));
    // Both this and the receiver's state below are references, so the later checks see the values
    // after each update.
    const eModelBlendNodeState& sent = model.GetBlendNodeStates()[0][0];
    ASSERT_EQ(sent.m_weightRate, 0.5f);
    const std::vector<uint8_t> compact =
        Written([&](cOutStream& out) { model.WriteAnimationBlendNodeState(out, false); });
    cInStream in(compact.data(), static_cast<int>(compact.size()));
    receiver.ReadAnimationBlendNodeState(in, false);
    const eModelBlendNodeState& got = receiver.GetBlendNodeStates()[0][0];
    // The target and rate arrive at once, while the weight moves only with updates: 0, then 0.5,
    // then 1.0.
    EXPECT_EQ(got.m_targetWeight, 1.0f);
    EXPECT_EQ(got.m_weightRate, 0.5f);
    receiver.Update(cTimeValue(1), cTimeValue(1));
    EXPECT_EQ(got.m_weight, 0.5f);
    receiver.Update(cTimeValue(1), cTimeValue(1));
    EXPECT_EQ(got.m_weight, 1.0f);

    // An entry without its replicated bit sends nothing.
    config->m_entries[0]->m_flags = 0;
    // Starts at -1, so the 0 checked below has to come from the writer.
    int bits = -1;
    Written([&](cOutStream& out) { model.WriteAnimationBlendNodeState(out, false); }, false, nullptr, &bits);
    EXPECT_EQ(bits, 0);

    // The full form carries all three values as they are.
    model.Update(cTimeValue(1), cTimeValue(1));
    ASSERT_EQ(sent.m_weight, 0.5f);
    // The entry's flags are still 0 here: unlike the compact form, the full form sends the
    // parameter without its replicated bit.
    const std::vector<uint8_t> full = Written([&](cOutStream& out) { model.WriteAnimationBlendNodeState(out, true); });
    // Moves the receiver away from the sender's 0.5 and target of 1.0, so that the equalities
    // below can only come from the read.
    receiver.SetAnimationBlendNodeWeight(Parameter(), 0.0f, cTimeValue(0));
    cInStream in2(full.data(), static_cast<int>(full.size()));
    receiver.ReadAnimationBlendNodeState(in2, true);
    EXPECT_EQ(got.m_weight, sent.m_weight);
    EXPECT_EQ(got.m_targetWeight, sent.m_targetWeight);
    EXPECT_EQ(got.m_weightRate, sent.m_weightRate);
    EXPECT_TRUE(receiver.GetUpdateRequests() & eDynamicModel::kUpdatePose);
}

// A read without apply takes the bits the applying read takes, changes
// nothing, and answers whether the record was whole.
TEST_F(AnimationStateStreams, ACheckingReadTakesTheRecordAndChangesNothing)
{
    config->m_flags |= eAnimationBlendNodeConfig::kFlagReplicated;
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    Step(10);
    ASSERT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
    model.SetAnimationBlendNodeWeight(Parameter(), 1.0f, cTimeValue(4));
    Step(1);
    // The receiver starts with another animation and another weight than the sender, so each
    // record has something to change once it is applied.
    ASSERT_TRUE(receiver.PlayAnimation(0, cutIn, 0.0f));
    receiver.SetAnimationBlendNodeWeight(Parameter(), 0.6f, cTimeValue(0));

    // What the records can change in the receiver. Each row is applied in
    // turn, the compact forms before the full ones.
    const auto snapshot = [&] {
        // Everything goes into one vector of doubles, so a single comparison covers it. A state
        // added or removed changes the length and is noticed too.
        std::vector<double> out;
        const eModelAnimationController& layer = Received(0);
        for (const double v : {double(layer.m_weight), double(layer.m_weightRate), double(layer.m_playCount)})
            out.push_back(v);
        for (const eModelAnimationState* s : Ring(layer))
            for (const double v : {double(s->m_animation.GetValue()), double(s->m_weight), double(s->m_phase)})
                out.push_back(v);
        const eModelBlendNodeState& b = receiver.GetBlendNodeStates()[0][0];
        for (const double v : {double(b.m_weight), double(b.m_targetWeight), double(b.m_weightRate)})
            out.push_back(v);
        return out;
    };
    struct Row
    {
        const char* name;
        std::function<void(cOutStream&)> write;
        // The second argument is whether to apply what is read; the result says whether the record
        // was whole.
        std::function<bool(cInStream&, bool)> read;
    };
    const Row rows[] = {
        {"compact layer", [&](cOutStream& out) { model.WriteAnimationState(0, out, false); },
         [&](cInStream& in, bool apply) { return receiver.ReadAnimationState(0, in, false, apply); }},
        {"full layer", [&](cOutStream& out) { model.WriteAnimationState(0, out, true); },
         [&](cInStream& in, bool apply) { return receiver.ReadAnimationState(0, in, true, apply); }},
        {"compact blend", [&](cOutStream& out) { model.WriteAnimationBlendNodeState(out, false); },
         [&](cInStream& in, bool apply) { return receiver.ReadAnimationBlendNodeState(in, false, apply); }},
        {"full blend", [&](cOutStream& out) { model.WriteAnimationBlendNodeState(out, true); },
         [&](cInStream& in, bool apply) { return receiver.ReadAnimationBlendNodeState(in, true, apply); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        int bits = 0;
        const std::vector<uint8_t> bytes = Written(row.write, false, nullptr, &bits);
        ASSERT_GT(bits, 0);
        // Taken anew for each row, because the row before has already changed the receiver.
        const std::vector<double> before = snapshot();
        // Tries every prefix in whole bytes, from none to all. A record of 20 bits fills 3 bytes:
        // prefixes of 0 to 2 bytes hold at most 16 bits and must be refused, and 3 bytes hold 24
        // and must be accepted.
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
        {
            cInStream in(bytes.data(), static_cast<int>(cut));
            EXPECT_EQ(row.read(in, false), static_cast<int>(cut) * 8 >= bits) << cut;
            EXPECT_EQ(snapshot(), before) << cut;
        }
        // Two streams over the same bytes, so that the checking and the applying read both start
        // at offset 0 and their end offsets can be compared.
        cInStream checked(bytes.data(), static_cast<int>(bytes.size()));
        cInStream applied(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(row.read(checked, false));
        ASSERT_TRUE(row.read(applied, true));
        // Both must stop exactly at the record's last bit. Otherwise whatever follows the record
        // on a shared stream would be read from the wrong place.
        EXPECT_EQ(checked.GetCurrentOffset(), bits);
        EXPECT_EQ(applied.GetCurrentOffset(), bits);
        // The applied read must change the snapshot, or the unchanged snapshots above would not
        // show that checking has no effect.
        EXPECT_NE(snapshot(), before);
    }
}

// Streams a peer might send: the reads stay bounded, keep at most eight
// states, and change nothing beyond what they read into.
TEST_F(AnimationStateStreams, CorruptStreams)
{
    config->m_flags |= eAnimationBlendNodeConfig::kFlagReplicated;
    ASSERT_TRUE(receiver.PlayAnimation(1, loopB, 0.0f));
    const eModelAnimationState* layer1 = Received(1).m_pCurrent;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A full record written field by field.
    const auto fullRecord = [&](int states, const std::function<void(cOutStream&)>& animation) {
        // The writer runs after this lambda has returned, so it keeps copies of the state count
        // and the key writer instead of references.
        return [=](cOutStream& out) {
            out.Write(0.5f, 2, 8, true);
            out.Write(0.01f, 2, 14, true);
            for (int i = 0; i < states; ++i)
            {
                // A one bit announces each state and a zero bit ends the list. A stream of nothing
                // but ones therefore never ends the list by itself.
                out.Write(true);
                animation(out);
                out.Write(0.25f, 2, 8, true);
                out.Write(0.01f, 2, 16, true);
                out.Write(0.5f, true);
                out.Write(static_cast<short>(3), 16, true);
                out.Write(1u, 8, true);
            }
            out.Write(false);
        };
    };
    const auto animationKey = [&](cOutStream& out) { loopA.Write(out); };
    // This key resolves to a loaded object, but not to an animation, so the reader has to check
    // the kind as well as the lookup.
    const auto configKey = [&](cOutStream& out) { cHandleT<eAnimationBlendNodeConfig>(config).Write(out); };

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool full;
        bool fullFloats;
        size_t states; // kept in layer 0
    };
    // Twelve well-formed states are cut to eight. With a key of the wrong kind, the full record
    // still keeps its two states, while the compact one starts nothing. The phase that is not a
    // number needs raw floats on both streams to arrive as such, and its state is kept with a
    // phase that passes the range check below.
    std::vector<Case> cases = {
        {"endless one bits", std::vector<uint8_t>(512, 0xFF), true, false, 8},
        {"endless one bits, raw floats", std::vector<uint8_t>(512, 0xFF), true, true, 8},
        {"twelve states", Written(fullRecord(12, animationKey)), true, false, 8},
        {"a key of another kind", Written(fullRecord(2, configKey)), true, false, 2},
        {"a compact key of another kind",
         Written([&](cOutStream& out) {
             out.Write(true);
             out.Write(true);
             out.Write(7u, 8, true);
             configKey(out);
             out.Write(0.5f, 2, 8, true);
         }),
         false, false, 0},
        {"a compact phase that is not a number",
         Written([&](cOutStream& out) {
             out.fullFloats = true;
             out.Write(true);
             out.Write(true);
             out.Write(7u, 8, true);
             animationKey(out);
             out.Write(nan, 2, 8, true);
         }),
         false, true, 1},
    };
    // Every truncation of a good full record.
    int bits = 0;
    const std::vector<uint8_t> good = Written(fullRecord(3, animationKey), false, nullptr, &bits);
    // The cut is in bits, but cut / 8 rounds down to whole bytes, so cuts 0 to 7 give an empty
    // stream and 8 to 15 one byte. The last byte is never included: a record of 17 bits gets at
    // most 16 / 8 = 2 of its 3 bytes.
    for (int cut = 0; cut < bits; ++cut)
    {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + cut / 8);
        // A size of -1 means that no exact count is expected; only the limit of eight is checked.
        cases.push_back({"truncated", bytes, true, false, static_cast<size_t>(-1)});
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This empties layer 1 as well, so its animation is played again and its state pointer
        // taken anew before each case.
        receiver.ResetControllers();
        ASSERT_TRUE(receiver.PlayAnimation(1, loopB, 0.0f));
        layer1 = Received(1).m_pCurrent;
        cInStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
        // The reader has to use the same float form as the bytes were written in, as nothing in
        // these records says which it is.
        in.fullFloats = c.fullFloats;
        receiver.ReadAnimationState(0, in, c.full);
        const std::vector<const eModelAnimationState*> got = Ring(Received(0));
        if (c.states != static_cast<size_t>(-1))
        {
            EXPECT_EQ(got.size(), c.states);
        }
        // This also covers the truncated cases, which have no exact count.
        EXPECT_LE(got.size(), 8u);
        for (const eModelAnimationState* s : got)
        {
            EXPECT_TRUE(std::isfinite(s->m_weight) && s->m_weight >= 0.0f && s->m_weight <= 1.0f);
            EXPECT_TRUE(std::isfinite(s->m_phase) && s->m_phase >= 0.0f && s->m_phase <= 1.0f);
            EXPECT_TRUE(std::isfinite(s->m_weightRate));
        }
        EXPECT_TRUE(std::isfinite(Received(0).m_weight) && std::isfinite(Received(0).m_weightRate));
        // The record was read into layer 0, so layer 1 must still have the very same state in
        // front.
        EXPECT_EQ(Received(1).m_pCurrent, layer1);
        // Five updates run on what was read.
        for (int i = 0; i < 5; ++i)
            receiver.Update(cTimeValue(10), cTimeValue(10));
    }

    // Compact blend rates: zero, negative, not a number and so small that
    // its reciprocal overflows.
    struct Rate
    {
        float rate;
        float weightAfterOneTick;
    };
    // For 0, -1 and not a number, the weight is at its target of 0.75 after one tick. For 1e-30
    // the reciprocal is 1e30, far more ticks than a 32-bit integer can hold, and the weight must
    // stay at 0 within the tolerance.
    for (const Rate& r : {Rate{0.0f, 0.75f}, Rate{-1.0f, 0.75f}, Rate{nan, 0.75f}, Rate{1e-30f, 0.0f}})
    {
        SCOPED_TRACE(r.rate);
        // Starting from 0 makes a jump to 0.75 distinct from a weight that has hardly moved.
        receiver.SetAnimationBlendNodeWeight(Parameter(), 0.0f, cTimeValue(0));
        const std::vector<uint8_t> bytes = Written([&](cOutStream& out) {
            // Raw floats carry these rates unchanged; with 8 fraction bits, 1e-30 would be lost.
            out.fullFloats = true;
            out.Write(0.75f, 9, 8, true);
            out.Write(r.rate, 8, 8, true);
        });
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        in.fullFloats = true;
        receiver.ReadAnimationBlendNodeState(in, false);
        receiver.Update(cTimeValue(1), cTimeValue(1));
        EXPECT_NEAR(receiver.GetBlendNodeStates()[0][0].m_weight, r.weightAfterOneTick, 1e-6f);
    }
    // A full blend record of values that are not numbers leaves the entry.
    receiver.SetAnimationBlendNodeWeight(Parameter(), 0.25f, cTimeValue(0));
    const std::vector<uint8_t> bad = Written([&](cOutStream& out) {
        // Only one of the three values is not a number, and that is enough for the read to leave
        // the weight at 0.25.
        out.Write(nan, true);
        out.Write(0.5f, true);
        out.Write(0.0f, true);
    });
    cInStream in(bad.data(), static_cast<int>(bad.size()));
    receiver.ReadAnimationBlendNodeState(in, true);
    EXPECT_EQ(receiver.GetBlendNodeStates()[0][0].m_weight, 0.25f);
}

// The seeds of fuzz_anim_state_stream's layer and blend-parameter readers: a
// selector byte (bit 0 raw floats; bits 1-2: 1 full layer, 2 compact layer,
// 3 blend parameters; bit 3 layer 1, or the full blend form), then what the
// writers put on the stream for animations whose keys are the fuzz model's
// (GUIDs 0xA12:0 to 2). Run with GAME_UPDATE_CORPUS=1 to (re)write them.
TEST_F(AnimationStateStreams, FuzzSeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    cHandleT<eAnimation> seeds[3];
    for (int k = 0; k < 3; ++k)
        seeds[k] = MakeAnimation(k, k == 1 ? 3 : 1, fade, {}, 0xA12);
    // The steps between the plays leave layer 0 with overlapping states at different phases, which
    // gives the full seed a list to read.
    ASSERT_TRUE(model.PlayAnimation(0, seeds[0], 0.0f));
    Step(10);
    ASSERT_TRUE(model.PlayAnimation(0, seeds[1], 0.0f));
    Step(10);
    ASSERT_TRUE(model.PlayAnimation(0, seeds[2], 0.0f));
    Step(5);
    ASSERT_TRUE(model.PlayAnimation(1, seeds[0], 0.3f));
    model.SetAnimationBlendNodeWeight(Parameter(), 0.75f, cTimeValue(50));
    // The raw setting must agree with bit 0 of the selector, since the reader picks its float form
    // from that bit.
    const auto stream = [&](bool raw, const std::function<void(cOutStream&)>& write) {
        return Written([&](cOutStream& out) {
            out.fullFloats = raw;
            write(out);
        });
    };
    const std::filesystem::path dir = corpus / "fuzz_anim_state_stream";
    // 0x2 is binary 0010: bits 1-2 give 1, a full layer, with layer 0 and packed floats.
    CheckOrWriteSeed(dir / "layer_full",
                     SelectorSeed(0x2, stream(false, [&](cOutStream& out) { model.WriteAnimationState(0, out, true); })));
    // 0x4 is binary 0100: bits 1-2 give 2, a compact layer, again layer 0 with packed floats.
    CheckOrWriteSeed(dir / "layer_compact",
                     SelectorSeed(0x4, stream(false, [&](cOutStream& out) { model.WriteAnimationState(0, out, false); })));
    // 0xD is binary 1101: bit 0 asks for raw floats, bits 1-2 give 2, a compact layer, and bit 3
    // picks layer 1.
    CheckOrWriteSeed(dir / "layer1_compact_raw",
                     SelectorSeed(0xD, stream(true, [&](cOutStream& out) { model.WriteAnimationState(1, out, false); })));
    // 0xE is binary 1110: bits 1-2 give 3, the blend parameters, and bit 3 picks the full form.
    CheckOrWriteSeed(dir / "blend_full", SelectorSeed(0xE, stream(false, [&](cOutStream& out) {
                                                          model.WriteAnimationBlendNodeState(out, true);
                                                      })));
    // Set only now, because the compact form goes by the replicated flag; the full seed above was
    // written without it.
    config->m_flags |= eAnimationBlendNodeConfig::kFlagReplicated;
    // 0x6 is binary 0110: bits 1-2 give 3 again, and with bit 3 clear the compact form is read.
    CheckOrWriteSeed(dir / "blend_compact", SelectorSeed(0x6, stream(false, [&](cOutStream& out) {
                                                             model.WriteAnimationBlendNodeState(out, false);
                                                         })));
}
} // namespace
