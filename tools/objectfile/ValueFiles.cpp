#include "tools/objectfile/ValueFiles.h"

namespace ValueWriter
{
namespace
{
constexpr uint32_t kConsoleInfoId = 0x1E0;
} // namespace

void Base(ObjectFileWriter& w, bool settable, uint32_t valueVersion, uint32_t lvalueVersion,
          uint32_t expressionVersion)
{
    if (settable)
        w.BeginBlock(lvalueVersion);
    w.BeginBlock(valueVersion);
    w.BeginBlock(expressionVersion).EndBlock();
    w.EndBlock();
    if (settable)
        w.EndBlock();
}

void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, bool settable, const Body& fields,
          uint32_t valueVersion, uint32_t lvalueVersion)
{
    w.TypeId(typeId).BeginBlock(classVersion);
    Base(w, settable, valueVersion, lvalueVersion);
    if (fields)
        fields(w);
    w.EndBlock();
}

void ConsoleInfoNode(ObjectFileWriter& w, const ConsoleInfo& v)
{
    Node(w, kConsoleInfoId, v.version, false, [&](ObjectFileWriter& out) {
        out.U32(v.selector);
        if (v.version >= 2)
        {
            out.U32(v.second);
            ActionWriter::ValueHolder(out, v.valueA);
            if (v.operand)
                v.operand(out);
            else
                ActionWriter::None(out);
        }
        if (v.version >= 4)
            ActionWriter::ValueHolder(out, v.valueB);
    });
}
} // namespace ValueWriter
