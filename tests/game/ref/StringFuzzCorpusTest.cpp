// Builds the seed inputs of the string fuzz targets (object files of one
// string table, string, string reference, format string, event parameters,
// surface-property reference or string-value kind each, table cells and
// string-table values included; and format inputs) and checks that
// the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "core/cEndian.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredString.h"
#include "game/ref/gcDesiredSurfaceProperty.h"
#include "game/ref/gcEventString.h"
#include "game/ref/gcFormatString.h"
#include "game/ref/gcGameStrings.h"
#include "game/ref/gcLanguageStrings.h"
#include "game/ref/gcNetworkConfigStrings.h"
#include "game/ref/gcNetworkUserStrings.h"
#include "game/ref/gcProfileString.h"
#include "game/ref/gcScoreboardStrings.h"
#include "game/ref/gcSessionStrings.h"
#include "game/ref/gcStringTableValue.h"
#include "game/ref/gcTableString.h"
#include "game/ref/gcTableTemplate.h"
#include "game/ref/gcUIPropertyString.h"
#include "game/ref/gcUITextString.h"
#include "game/ref/gcUserStrings.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/StringFileWriter.h"

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace StringFuzzCorpusTestNs
{
namespace
{

using namespace StringWriter;

// Pairs a stored form with its reader, as in the reference corpus. The block starts directly with
// the kind's own block, except for the format seed, which puts a type id first.
struct Seed
{
    const char* name;
    // Creates the object that reads the seed, and also tells SeedsReadWhole whether a leading type
    // id has to be skipped.
    const cType* reader;
    std::function<void(ObjectFileWriter&)> block;
};

// Fills in a few sample strings, tables and parameters, then wraps them in writers. The lambdas
// hold copies, since they run after this function has returned.
std::vector<Seed> Seeds()
{
    String latin;
    latin.version = 3;
    // The explicit length 3 keeps the trailing NUL: A, U+00E9 and NUL. Built from the bare
    // literal, the string would stop at the NUL and hold 2 units.
    latin.text = std::u16string(u"A\u00E9\0", 3);
    latin.sub = 0x10000;
    String unterminated;
    // No length is given, so the text has no NUL and ends with its eleventh unit, the closing
    // brace. The other two sample strings store their terminator.
    unterminated.text = u"{0:i}/{1:s}";
    unterminated.sub = 0x30001;
    String linked;
    linked.version = 5;
    linked.text = std::u16string(u"Hi\0", 3);
    linked.sub = 0x50002;
    linked.linked = {0x11C, cGUID(0x5, 1)};
    linked.linkedSub = 0x10000;
    linked.secondText = u"voice";
    Table table;
    // Three slots with an empty one in the middle, so a null entry is stored between two real
    // ones. The subs 0x10000 and 0x50002 end in 0 and 2, the slots their strings take.
    table.entries = {[latin](ObjectFileWriter& w) { StringObject(w, latin); }, nullptr,
                     [linked](ObjectFileWriter& w) { StringObject(w, linked); }};
    // Same three entries, written under version 1. Everything else that differs between the two
    // table seeds comes from TableBlock.
    Table old = table;
    old.version = 1;

    Desired frame;
    frame.primary = 2;
    frame.position = 2;
    frame.operand = [](ObjectFileWriter& w) { RefWriter::Constant(w, -1.5f); };
    // Serves two seeds: desired_string_old on its own, and string_table_value_v3 as the part
    // inside another kind's block.
    Desired oldExplicit;
    oldExplicit.selectionVersion = 1;
    oldExplicit.table = {0x11C, cGUID(0xDEAD, 1)};
    oldExplicit.sub = 0x10001;
    oldExplicit.relationship = [](ObjectFileWriter& w) { RefWriter::Relationship(w, 2); };

    StringWriter::Format format;
    format.table = {0x11C, cGUID(0xF, 1)};
    format.sub = 0x10000;
    // The second number is null, so the list has two slots but only one operand.
    format.numbers = {[](ObjectFileWriter& w) { RefWriter::Constant(w, 12.7f); }, nullptr};
    format.texts = {[](ObjectFileWriter& w) { FixedObject(w, true, "Ann"); },
                    [](ObjectFileWriter& w) { FixedObject(w, false, ""); }};

    // Qualified on purpose: the plain Entry called for string_table_value_v2 below is a different
    // writer.
    RefWriter::Entry entry;
    entry.source = 2;
    entry.offset = [](ObjectFileWriter& w) { RefWriter::Constant(w, 1.0f); };
    Params params;
    params.objects = {nullptr, [](ObjectFileWriter& w) {
                          RefWriter::Common c;
                          c.primary = 1;
                          // Members of the object list are stored with their type id ahead of the
                          // block. The first member is null and has no such block.
                          w.TypeId(0x225);
                          RefWriter::CommonBlock(w, c);
                      }};
    params.entries = {[entry](ObjectFileWriter& w) {
        w.TypeId(0x1A5);
        RefWriter::EntryBlock(w, entry);
    }};
    params.text = [format](ObjectFileWriter& w) { FormatObject(w, format); };
    // Copied after the objects, entries and text are set, so both versions carry the same lists.
    // The old form additionally gets a single entry of its own.
    Params oldParams = params;
    oldParams.version = 1;
    oldParams.oldEntry = entry;

    Surface surface;
    surface.source = 3;
    surface.position = 2;
    surface.offset = [](ObjectFileWriter& w) { RefWriter::Constant(w, 2.9f); };
    // Built from defaults and not from surface, so it has neither the frame source nor the offset
    // operand and names its table by handle.
    Surface oldSurface;
    oldSurface.selectorVersion = 1;
    oldSurface.table = {0x2B8, cGUID(0xDEAD, 2)};
    oldSurface.entry = 0x10001;

    // A widget reference of version 2: frame object 0, its next sibling;
    // instances from the frame, parent rule on.
    auto widget = [](ObjectFileWriter& w) {
        // Both inner blocks are closed before the outer one. The same bytes go into ui_text_v3 and
        // ui_property, so an edit here changes both seeds.
        w.BeginBlock(2);
        RefWriter::Base(w);
        w.BeginBlock(2).U8(1).U8(6);
        RefWriter::Handle(w, {});
        w.U32(0);
        w.EndBlock();
        w.BeginBlock(4).U8(1).U8(1);
        RefWriter::Handle(w, {});
        w.EndBlock();
        w.EndBlock();
    };
    // Wraps the constant 1.5 as a value operand. Where a seed calls RefWriter::Value with the
    // writer alone, the operand's place is kept but no inner writer is given.
    auto operand = [](ObjectFileWriter& w) { RefWriter::Value(w, [](ObjectFileWriter& c) { RefWriter::Constant(c, 1.5f); }); };
    // A kind's block: the base part, then fields.
    auto kind = [](uint32_t version, bool lvalue, std::function<void(ObjectFileWriter&)> fields) {
        // The copy capture keeps version, lvalue and fields alive after kind returns. The fields
        // run between the base part and the closing EndBlock, so a fields writer must close the
        // blocks it opens but not this one.
        return [=](ObjectFileWriter& w) {
            w.BeginBlock(version);
            BasePart(w, lvalue);
            fields(w);
            w.EndBlock();
        };
    };
    const uint32_t kTemplateId = 0xB48D79DF;
    const uint32_t kScoreboardId = 0x5315C571;

    return {
        {"ui_text_v2", gcUITextString::Type(), kind(2, true, [=](ObjectFileWriter& w) {
             // Version 2 stores the widget as a small inner block of version 1. Version 3 below
             // puts a whole widget reference there, and in both forms two 32-bit values follow.
             w.BeginBlock(1).U32(0x107);
             RefWriter::Handle(w, {kTemplateId, cGUID(0xDEAD, 3)});
             w.U32(0x7FFFFFFF);
             w.EndBlock();
             w.U32(1).U32(3);
         })},
        {"ui_text_v3", gcUITextString::Type(), kind(3, true, [=](ObjectFileWriter& w) {
             widget(w);
             w.U32(0).U32(0);
         })},
        {"ui_property", gcUIPropertyString::Type(), kind(1, true, [=](ObjectFileWriter& w) {
             widget(w);
             RefWriter::EntryBlock(w, entry);
         })},
        {"users", gcUserStrings::Type(), kind(2, false, [=](ObjectFileWriter& w) {
             // The operand comes first and the 32-bit value after it. Swapping the two lines would
             // make the reader take one for the other.
             operand(w);
             w.U32(0);
         })},
        {"game", gcGameStrings::Type(), kind(1, false, [](ObjectFileWriter& w) { w.U32(1); })},
        {"language", gcLanguageStrings::Type(), kind(1, false, operand)},
        {"event", gcEventString::Type(), kind(1, false, [](ObjectFileWriter&) {})},
        {"network_config_v10", gcNetworkConfigStrings::Type(),
         kind(10, false, [](ObjectFileWriter& w) { w.U32(0).U32(0xDEADBEEF); })},
        {"network_config_v11", gcNetworkConfigStrings::Type(), kind(11, false, [](ObjectFileWriter& w) { w.U32(0); })},
        {"network_user", gcNetworkUserStrings::Type(), kind(1, true, [=](ObjectFileWriter& w) {
             operand(w);
             RefWriter::Value(w);
             w.U32(0);
         })},
        {"session", gcSessionStrings::Type(), kind(1, true, [=](ObjectFileWriter& w) {
             w.U32(0);
             operand(w);
             w.U32(0);
         })},
        {"scoreboard", gcScoreboardStrings::Type(), kind(1, false, [=](ObjectFileWriter& w) {
             w.U32(1);
             // The Common block is written bare, without a type id, since the scoreboard kind has
             // a fixed place for it between the leading value and the operand.
             RefWriter::CommonBlock(w, {.version = 1,
                                        .baseVersion = 1,
                                        .primary = 7,
                                        .object = {kScoreboardId, cGUID(0xDEAD, 4)},
                                        .relationship = nullptr});
             operand(w);
         })},
        {"profile", gcProfileString::Type(), kind(2, true, [=](ObjectFileWriter& w) {
             operand(w);
             RefWriter::EntryBlock(w, entry);
         })},
        // The string table (F:1) and the table template (F:2) the fuzz
        // target's world registers; the bare entry of version 2 and the
        // reference of version 3; a stored table handle (version 1) and the
        // reference (version 2), each with row and column operands.
        {"string_table_value_v2", gcStringTableValue::Type(),
         kind(2, false, [](ObjectFileWriter& w) { Entry(w, {0x11C, cGUID(0xF, 1)}, 0x20001); })},
        {"string_table_value_v3", gcStringTableValue::Type(),
         kind(3, false, [oldExplicit](ObjectFileWriter& w) { DesiredBlock(w, oldExplicit); })},
        {"table_string_v1", gcTableString::Type(), kind(1, true, [=](ObjectFileWriter& w) {
             // Takes the type id from the class instead of a literal, so the handle follows the
             // class if its id changes.
             RefWriter::Handle(w, {gcTableTemplate::Type()->GetTypeId(), cGUID(0xF, 2)});
             RefWriter::Value(w, [](ObjectFileWriter& c) { RefWriter::Constant(c, 1.0f); });
             RefWriter::Value(w, [](ObjectFileWriter& c) { RefWriter::Constant(c, 1.0f); });
         })},
        {"table_string_v2", gcTableString::Type(), kind(2, true, [=](ObjectFileWriter& w) {
             // Version 2 replaces the bare handle with a reference block around the same table
             // handle. The operands differ too: here 1.5 and an empty value, where version 1 has
             // 1.0 twice.
             RefWriter::Common common;
             common.object = {gcTableTemplate::Type()->GetTypeId(), cGUID(0xF, 2)};
             RefWriter::CommonBlock(w, common);
             operand(w);
             RefWriter::Value(w);
         })},
        {"table_v2", gcStringTable::Type(), [table](ObjectFileWriter& w) { TableBlock(w, table); }},
        {"table_v1", gcStringTable::Type(), [old](ObjectFileWriter& w) { TableBlock(w, old); }},
        {"string_v3", gcString::Type(), [latin](ObjectFileWriter& w) { StringBlock(w, latin); }},
        {"string_v4_unterminated", gcString::Type(),
         [unterminated](ObjectFileWriter& w) { StringBlock(w, unterminated); }},
        {"string_v5", gcString::Type(), [linked](ObjectFileWriter& w) { StringBlock(w, linked); }},
        {"desired_string_frame", gcDesiredString::Type(), [frame](ObjectFileWriter& w) { DesiredBlock(w, frame); }},
        {"desired_string_old", gcDesiredString::Type(),
         [oldExplicit](ObjectFileWriter& w) { DesiredBlock(w, oldExplicit); }},
        {"format", gcFormatString::Type(),
         [format](ObjectFileWriter& w) { FormatObject(w, format); }},
        {"event_params_v3", gcDesiredEventParams::Type(), [params](ObjectFileWriter& w) { ParamsBlock(w, params); }},
        {"event_params_v1", gcDesiredEventParams::Type(),
         [oldParams](ObjectFileWriter& w) { ParamsBlock(w, oldParams); }},
        {"surface_frame", gcDesiredSurfaceProperty::Type(), [surface](ObjectFileWriter& w) { SurfaceBlock(w, surface); }},
        {"surface_old", gcDesiredSurfaceProperty::Type(),
         [oldSurface](ObjectFileWriter& w) { SurfaceBlock(w, oldSurface); }},
    };
}

// Inputs of the format target: buffer length, counts, numbers, texts and
// the format text.
std::vector<uint8_t> FormatInput(uint16_t length, const std::vector<float>& numbers,
                                 const std::vector<std::pair<bool, std::string>>& texts, const std::u16string& pattern)
{
    // The layout is a 16-bit length, two count bytes, the floats, the texts and then the pattern.
    // For the tiny seed this gives 00 01, 00, 00, 3F 80 00 00, 01 51 and 12 pattern units of two
    // bytes, 34 bytes in all.
    std::vector<uint8_t> out;
    auto u8 = [&](uint8_t v) { out.push_back(v); };
    // High byte first, whatever the host's byte order, so the committed files are the same on each
    // platform.
    auto u16 = [&](uint16_t v) {
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
    };
    u16(length);
    // Counts are stored less one, so one number gives 0 and 256 give 255. Both lists must hold 1
    // to 256 items: an empty one would wrap round to 255.
    u8(static_cast<uint8_t>(numbers.size() - 1));
    u8(static_cast<uint8_t>(texts.size() - 1));
    for (float f : numbers)
    {
        uint8_t bytes[4];
        // Stores the float's bit pattern big-endian: 1.0f becomes 3F 80 00 00.
        cStoreBE32(bytes, std::bit_cast<uint32_t>(f));
        out.insert(out.end(), bytes, bytes + 4);
    }
    for (const auto& [writes, text] : texts)
    {
        // The top bit marks a text that does not write, the low seven bits hold its length. {true,
        // "Ann"} gives 0x03 and {false, ""} gives 0x80. A text may have at most 127 characters, or
        // its length would run into the flag.
        u8(static_cast<uint8_t>((writes ? 0 : 0x80) | text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    // The pattern has neither a length nor a terminator, so it must come last and takes up the
    // rest of the input.
    for (char16_t c : pattern)
        u16(c);
    return out;
}

std::vector<std::pair<const char*, std::vector<uint8_t>>> FormatSeeds()
{
    // The patterns mix plain fields with odd ones: index 5 where there are two numbers, index -1,
    // a field without a type, an unknown type letter, an unclosed brace, blanks inside a field,
    // and a length of just 1.
    return {
        {"numbers", FormatInput(64, {12.7f, -3.9f}, {{true, "x"}}, u"a{0:i}b{1:i}c{5:i}")},
        {"texts_full", FormatInput(8, {1.0f}, {{true, "Ann"}, {false, ""}}, u"{0:s}{0:s}{1:s}{0:i}")},
        {"swallow", FormatInput(16, {1.0f}, {{true, "Z"}}, u"x{0}y{-1:i}{0:x}{")},
        {"tiny", FormatInput(1, {1.0f}, {{true, "Q"}}, u"{ 0 : s }abc")},
    };
}

using StringFuzzSeeds = ReferenceFixture;
// Runs over the object-file seeds alone. The format inputs are raw bytes with no reader type, so
// they are only compared with the corpus.
TEST_F(StringFuzzSeeds, SeedsReadWhole)
{
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        ObjectFileWriter w;
        seed.block(w);
        auto file = Open(w);
        // FormatObject writes a typed object, as the event parameters need for their text. The
        // reader expects to start at its block, so the 4 bytes of the id are stepped over first.
        if (seed.reader == gcFormatString::Type())
            file->SetCurrentPos(file->GetCurrentPos() + 4); // the type id
        cBase* read = seed.reader->New(Pool(), nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->Read(*file, Pool()));
        // Only the 4-byte trailer may remain. The check is separate from Read's result, because a
        // reader can succeed and still leave fields behind.
        EXPECT_EQ(file->GetCurrentPos() + 4, file->GetSize()) << "read to the file's trailer";
        // The one ASSERT in the loop fires only when there is no object, so a created one always
        // gets here and is freed.
        delete read;
    }
}

TEST(StringFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
    {
        ObjectFileWriter w;
        seed.block(w);
        // Writes the block exactly as the read test does, but keeps the leading type id of the
        // format seed in the file.
        CheckOrWriteSeed(corpus / "fuzz_strings" / seed.name, w.Finish());
    }
    // These go to a directory of their own, because the format target takes raw bytes and not
    // object files.
    for (const auto& [name, bytes] : FormatSeeds())
        CheckOrWriteSeed(corpus / "fuzz_format_string" / name, bytes);
}

} // namespace

} // namespace StringFuzzCorpusTestNs
