// Builds the seed inputs of the script fuzz targets and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_script_objects: the reader's selector byte (0 event, 1 handler,
//       2 constant, 3 external variable, 4 function, 5 state function), then
//       an object file.
//   fuzz_event_stream: the settings byte, then a bit stream of parameters
//       and stack data.
#include "core/cFactory.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/script/gcConstant.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcFunction.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcStateFunction.h"
#include "math/mOCS.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ScriptFuzzCorpusTestNs
{
namespace
{

using namespace ScriptWriter;

// The reader number, not an id in the file, picks the class that reads the block. ObjectsReadWhole
// switches on it, and SeedsMatchTheFormat stores it with the object file through SelectorSeed.
struct ObjectSeed
{
    const char* name;
    uint8_t reader;
    std::function<void(ObjectFileWriter&)> block;
};

std::vector<ObjectSeed> ObjectSeeds()
{
    // The count covers top-level entries only: Record, None, Loop, Return and Record make 5. The
    // empty entry takes a place of its own, and the loop's two body entries are counted by their
    // own List. Adding an action means raising the matching count.
    Event flat;
    flat.count = 5;
    flat.actions = [](ObjectFileWriter& w) {
        Record(w, 1);
        None(w);
        Loop(w, 10, [](ObjectFileWriter& out) {
            List(out, 2, [](ObjectFileWriter& body) {
                Record(body, 2);
                Break(body);
            });
        });
        Return(w, 3.5f);
        Record(w, 3);
    };
    // Three top-level entries again exclude what the loops hold. The outer body lists 3 (Record,
    // Continue and an inner loop), and the inner body lists 1. The outer loop also passes a second
    // writer, which the loop in the flat event does without.
    Event nested;
    nested.version = 2;
    nested.count = 3;
    nested.actions = [](ObjectFileWriter& w) {
        Record(w, 1, true);
        Loop(
            w, 100,
            [](ObjectFileWriter& out) {
                List(out, 3, [](ObjectFileWriter& body) {
                    Record(body, 2);
                    Continue(body);
                    Loop(body, 3, [](ObjectFileWriter& inner) { List(inner, 1, [](ObjectFileWriter& i) { Record(i, 3); }); });
                });
            },
            [](ObjectFileWriter& out) { Counting(out, 4); });
        Return(w, -1.0f);
    };
    Event calls;
    calls.count = 3;
    calls.actions = [](ObjectFileWriter& w) {
        Call(w, 0xF0, 1); // the function itself (the fuzz target makes it with this GUID)
        Record(w, 1);
        Return(w, 2.0f);
    };
    Handler runs;
    runs.enumHigh = 1;
    runs.enumLow = 1;
    runs.sub = 0x7FFF0002;
    // The event is captured by copy, as in the seeds returned below. These writers run after
    // ObjectSeeds has returned, when a reference to its local events would dangle.
    runs.event = [flat](ObjectFileWriter& w) { EventObject(w, flat); };
    Handler callsFunction;
    callsFunction.kind = 1;
    callsFunction.functionHigh = 0xF0;
    callsFunction.functionLow = 2;
    return {
        {"event_v3", 0, [flat](ObjectFileWriter& w) { EventBlock(w, flat); }},
        {"event_v2_nested", 0, [nested](ObjectFileWriter& w) { EventBlock(w, nested); }},
        {"handler_event", 1, [runs](ObjectFileWriter& w) { HandlerBlock(w, runs); }},
        {"handler_function", 1, [callsFunction](ObjectFileWriter& w) { HandlerBlock(w, callsFunction); }},
        {"constant", 2, [](ObjectFileWriter& w) { NumberBlock(w, "Gravity", -9.5f); }},
        {"external_variable", 3, [](ObjectFileWriter& w) { NumberBlock(w, "Score", 12.0f); }},
        {"function_calls_itself", 4, [calls](ObjectFileWriter& w) { FunctionBlock(w, "Again", calls); }},
        {"state_function", 5, [flat](ObjectFileWriter& w) { StateFunctionBlock(w, "OnAlarm", 0x20001, flat); }},
        {"state_function_nested", 5,
         [nested](ObjectFileWriter& w) { StateFunctionBlock(w, "Patrol", 0x7FFF0003, nested); }},
    };
}

// The settings byte goes out as the first byte of the seed. The full flag decides whether the
// optional parts are filled in: the transform, the text, a second object and an enumeration value.
struct StreamSeed
{
    const char* name;
    uint8_t settings;
    bool full;
};

// Two stored objects with keys 1 and 2, as the stream fuzz target has them.
std::vector<uint8_t> StreamSeedBytes(const StreamSeed& seed, cObject* key1, cObject* key2)
{
    mOCS transform;
    transform.basis.SetHPR(90.0f, 20.0f, -10.0f);
    transform.position.Set(-512.5f, 3.0f, 9000.0f);
    char16_t text[] = u"Hello";
    // Both kinds of seed store key1, so even the bare one refers to an object. The transform is
    // passed as null unless the seed is full.
    gcEventParams params(key1, nullptr, seed.full ? &transform : nullptr);
    gcEventStackData data(1.0f, 0.0f, 0.5f, -2.0f);
    if (seed.full)
    {
        params.m_pObjects[3] = key2;
        params.m_pText = text;
        // The cast is unchecked, so key2 must really be a cEnumeration. The caller creates it with
        // that type.
        data.m_enumerations[1] = cEnumerationValue(static_cast<cEnumeration*>(key2), cEnumeration::tSubHandle(0x10001));
    }
    uint8_t buffer[512] = {};
    cOutStream out(buffer, sizeof buffer);
    // Only bits 0 and 1 change how the stream is written, while the whole byte is stored. Settings
    // 1 | 4 | 8 give 13: check bytes on, full floats off, and 13 as the seed's first byte.
    out.checkBytes = (seed.settings & 1) != 0;
    out.fullFloats = (seed.settings & 2) != 0;
    // Writing the pair twice makes the second one start wherever the first ended in the stream, so
    // it can be read back only if the first was consumed exactly.
    for (int round = 0; round < 2; ++round)
    {
        params.Write(out);
        data.Write(out);
    }
    EXPECT_FALSE(out.HasBufferOverflowed());
    std::vector<uint8_t> bytes{seed.settings};
    // Takes just the bytes the stream reports as written, not the whole 512-byte buffer. The seed
    // is therefore one settings byte plus that many.
    AppendBytes(bytes, buffer, static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

const StreamSeed kStreamSeeds[] = {
    {"bare", 0, false},
    {"transform_text", 4 | 8, true},
    {"check_bytes", 1 | 4 | 8, true},
    {"full_floats_no_storage", 2, true},
};

// Every object seed reads whole with the reader the fuzz target picks.
using ScriptFuzzSeeds = ObjectFileFixture;
TEST_F(ScriptFuzzSeeds, ObjectsReadWhole)
{
    PooledFactory<cTestGame> game("game");
    for (const ObjectSeed& seed : ObjectSeeds())
    {
        SCOPED_TRACE(seed.name);
        ObjectFileWriter w;
        seed.block(w);
        auto file = Open(w);
        cBase* object = nullptr;
        // Readers 0 to 4 have their own case and anything else makes a state function. A new
        // reader number needs a case here, or its seed would be read by the wrong class.
        switch (seed.reader)
        {
        case 0: object = gcEvent::New(&game.pool, nullptr); break;
        case 1: object = gcMessageHandler::New(&game.pool, nullptr); break;
        case 2: object = gcConstant::New(&game.pool, nullptr); break;
        case 3: object = gcExternalVariable::New(&game.pool, nullptr); break;
        case 4: object = gcFunction::New(&game.pool, nullptr); break;
        default: object = gcStateFunction::New(&game.pool, nullptr); break;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->Read(*file, &game.pool));
        // Four bytes of trailer follow the object, so in a file of 100 bytes the read must stop at
        // 96. A reader that stops early or runs into the trailer fails here even if it answers
        // true.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize()) << "read to the file's trailer";
        delete object;
    }
}

TEST(ScriptFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const ObjectSeed& seed : ObjectSeeds())
    {
        ObjectFileWriter w;
        seed.block(w);
        CheckOrWriteSeed(corpus / "fuzz_script_objects" / seed.name, SelectorSeed(seed.reader, w.Finish()));
    }
    PooledFactory<cTestGame> game("game");
    // The stream seeds depend on these GUIDs and types: key 1 is a constant and key 2 an
    // enumeration, which StreamSeedBytes casts to. The objects must exist before any stream is
    // written, hence the fatal checks.
    cObject* key1 = game->CreateObject(gcConstant::Type(), cGUID(0, 1), false, 0, false);
    cObject* key2 = game->CreateObject(cEnumeration::Type(), cGUID(0, 2), false, 0, false);
    ASSERT_NE(key1, nullptr);
    ASSERT_NE(key2, nullptr);
    for (const StreamSeed& seed : kStreamSeeds)
        CheckOrWriteSeed(corpus / "fuzz_event_stream" / seed.name, StreamSeedBytes(seed, key1, key2));
}

} // namespace

} // namespace ScriptFuzzCorpusTestNs
