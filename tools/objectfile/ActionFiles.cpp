#include "tools/objectfile/ActionFiles.h"

namespace ActionWriter
{
namespace
{
constexpr uint32_t kCommentId = 0x71;
} // namespace

void Base(ObjectFileWriter& w, uint8_t commentedOut, uint32_t version, uint32_t expressionVersion)
{
    w.BeginBlock(version);
    w.BeginBlock(expressionVersion).EndBlock();
    w.U8(commentedOut);
    w.EndBlock();
}

void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, const Body& fields, uint8_t commentedOut,
          uint32_t baseVersion, uint32_t expressionVersion)
{
    w.TypeId(typeId).BeginBlock(classVersion);
    Base(w, commentedOut, baseVersion, expressionVersion);
    if (fields)
        fields(w);
    w.EndBlock();
}

void None(ObjectFileWriter& w)
{
    w.TypeId(kNone);
}

void ValueHolder(ObjectFileWriter& w, const Body& entry, uint32_t version)
{
    w.BeginBlock(version);
    if (entry)
        entry(w);
    else
        None(w);
    w.EndBlock();
}

void Array(ObjectFileWriter& w, uint32_t count, const Body& entries)
{
    w.U32(count);
    if (entries)
        entries(w);
}

void Text(ObjectFileWriter& w, std::string_view text)
{
    w.U32(static_cast<uint32_t>(text.size())).Bytes(text.data(), text.size());
}

void Comment(ObjectFileWriter& w, std::string_view text, uint32_t version, int32_t oldLevel, const Body& rest)
{
    Node(w, kCommentId, version, [&](ObjectFileWriter& out) {
        Text(out, text);
        if (version == 1)
            out.S32(oldLevel);
        if (rest)
            rest(out);
    });
}
} // namespace ActionWriter
