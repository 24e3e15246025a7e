#include "tools/objectfile/ActionFiles.h"

#include "tools/objectfile/AudioFiles.h"

namespace ActionWriter
{
namespace
{
constexpr uint32_t kAudioBusOpId = 0x30C;
constexpr uint32_t kCommentId = 0x71;
constexpr uint32_t kPlay2dSoundId = 0xF9;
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

void Play2dSoundNode(ObjectFileWriter& w, const Play2dSound& p)
{
    Node(w, kPlay2dSoundId, p.version, [&](ObjectFileWriter& out) {
        out.S32(p.op);
        if (p.effect)
            p.effect(out);
        if (p.version >= 11)
            ValueHolder(out, p.time);
        if (p.version >= 10)
        {
            ValueHolder(out, p.handle);
            ValueHolder(out, p.paramIndex);
            ValueHolder(out, p.paramValue);
            out.U8(p.byEffect);
        }
        if (p.version >= 12)
            ValueHolder(out, p.controller);
        if (p.rest)
            p.rest(out);
    });
}

void AudioBusOpNode(ObjectFileWriter& w, const AudioBusOp& a)
{
    Node(w, kAudioBusOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        if (a.version == 2)
            AudioFiles::Reference(out, a.dsps.empty() ? 0 : a.dsps[0].typeId, a.dsps.empty() ? cGUID() : a.dsps[0].guid);
        else
        {
            out.U32(a.dspCount.value_or(static_cast<uint32_t>(a.dsps.size())));
            for (const StoredObject& dsp : a.dsps)
                AudioFiles::Reference(out, dsp.typeId, dsp.guid);
        }
        if (a.version >= 4)
            out.U32(a.bus);
        if (a.version <= 4)
            ValueHolder(out, a.oldValue);
        else if (a.group)
            a.group(out);
        ValueHolder(out, a.level);
        if (a.version >= 3 && a.version <= 5)
            ValueHolder(out, a.reserved);
        ValueHolder(out, a.fadeTime);
    });
}
} // namespace ActionWriter
