// The node parts every action and value reads, and the node helpers.
#include "game/script/gcLValue.h"

#include "tests/game/script/ScriptFixture.h"

#include <functional>

namespace
{

// Feeds hand-built blocks to the part readers of actions, values and settable values, then checks
// the helper that shortens expression arrays and the one that appends a node's text. This marker
// word follows each stored case, so a reader that stops early or runs past its block is caught
// even when its return value is right. The read cases share three node objects, so what an
// accepted read sets is still there for later cases.
constexpr uint32_t kExpressionMarker = 0x600DF00D;

// A settable value, for its part reader.
class cSettable : public gcLValue
{
public:
    float Evaluate() const override { return m_value; }
    void Set(float value) override { m_value = value; }
    void AssignCopy(const cBase*) override {}
    float m_value = 0.0f;
};

using ExpressionTest = ScriptFixture;

// Each part is exactly one version; a rejected part (or a rejected part
// inside it) is passed over whole.
TEST_F(ExpressionTest, PartsAcceptExactlyTheirVersion)
{
    using Write = std::function<void(ObjectFileWriter&)>;
    using Read = std::function<bool(cFile&, cMemPool*)>;
    cTestRecordAction action;
    cTestCountingValue value;
    cSettable settable;
    // The qualified call bypasses virtual dispatch, so just the base part is read, without
    // whatever block the derived class wraps around it.
    const Read actionPart = [&](cFile& f, cMemPool* p) { return action.gcAction::Read(f, p); };
    const Read valuePart = [&](cFile& f, cMemPool* p) { return value.gcValue::Read(f, p); };
    const Read settablePart = [&](cFile& f, cMemPool* p) { return settable.gcLValue::Read(f, p); };
    // Versions go from the outside in: settable part, value part, expression part. In nested(1, 1,
    // 3) the two outer parts are acceptable and the expression part is not, so the settable part
    // as a whole must fail.
    const auto nested = [](uint32_t outer, uint32_t inner, uint32_t innermost = 1) {
        return [=](ObjectFileWriter& w) {
            w.BeginBlock(outer);
            if (innermost)
            {
                w.BeginBlock(inner).BeginBlock(innermost).EndBlock().EndBlock();
            }
            else
            {
                w.BeginBlock(inner).EndBlock();
            }
            w.EndBlock();
        };
    };
    struct Case
    {
        const char* what;
        Write write;
        Read read;
        bool reads;
    };
    const Case cases[] = {
        {"action part 3", [](ObjectFileWriter& w) { ScriptWriter::ActionPart(w, true); }, actionPart, true},
        {"action part 2", [](ObjectFileWriter& w) { ScriptWriter::ActionPart(w, true, 2); }, actionPart, false},
        {"action part with expression part 2",
         [](ObjectFileWriter& w) { w.BeginBlock(3).BeginBlock(2).EndBlock().Bool(true).EndBlock(); }, actionPart, false},
        {"value part 1", [](ObjectFileWriter& w) { ScriptWriter::ValuePart(w); }, valuePart, true},
        {"value part 2", [](ObjectFileWriter& w) { ScriptWriter::ValuePart(w, 2); }, valuePart, false},
        {"settable part 1", nested(1, 1, 1), settablePart, true},
        {"settable part 2", nested(2, 1, 1), settablePart, false},
        {"settable part around value part 2", nested(1, 2, 1), settablePart, false},
        {"settable part around expression part 3", nested(1, 1, 3), settablePart, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        c.write(w);
        w.U32(kExpressionMarker);
        auto file = Open(w);
        EXPECT_EQ(c.read(*file, &pool), c.reads);
        EXPECT_EQ(ReadMarker(*file), kExpressionMarker);
    }
    // The same action goes through all three action cases and the first is accepted, so its flag
    // must outlast the two rejected reads.
    EXPECT_TRUE(action.IsCommentedOut()) << "the flag of the accepted action part";
}

TEST_F(ExpressionTest, TrimmingDropsOnlyTrailingNulls)
{
    cBaseArrayT<gcExpression>* array = new (&pool) cBaseArrayT<gcExpression>(nullptr);
    array->SetSize(5);
    gcExpression* first = ScriptBuild::Record(&pool, 1);
    gcExpression* third = ScriptBuild::Counting(&pool, 1);
    array->Set(0, first);
    array->Set(2, third);
    // Slots 3 and 4 go, giving size 3. The null in slot 1 stays because slot 2 is in use, and
    // removing it would shift the operand positions.
    gcExpression::TrimExpressionArray(*array);
    ASSERT_EQ(array->GetSize(), 3);
    EXPECT_EQ((*array)[0], first);
    EXPECT_EQ((*array)[1], nullptr);
    EXPECT_EQ((*array)[2], third);
    array->SetSize(1);
    array->Set(0, nullptr);
    // An array holding nothing but nulls shrinks to size 0.
    gcExpression::TrimExpressionArray(*array);
    EXPECT_EQ(array->GetSize(), 0);
    delete array;

    char text[12] = "Op: ";
    first = ScriptBuild::Record(&pool, 1);
    // The size is that of the whole buffer, not the room left: 4 characters of prefix, 7 of the
    // node's text and the terminator fill the 12 bytes.
    first->GetTextRecursive(text, sizeof text);
    EXPECT_STREQ(text, "Op: Test Re") << "appended within the buffer";
    delete first;
}

} // namespace
