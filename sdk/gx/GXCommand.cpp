/*
 * Translates between graphics calls and their big-endian byte stream, driven by one format string
 * per call. GXEncodeCall writes a call as an escape byte, its id and its arguments; GXDecoder
 * walks such bytes back into GXCall records, following called display lists when asked. The
 * decoder carries a vertex state along, because the length of a draw depends on the vertex
 * commands before it. Commands must therefore be decoded in stream order, from the state that held
 * at the start.
 */
#include "sdk/gx/GXCommand.h"

#include "sdk/gx/GXBytes.h"

#include <cstring>

namespace
{
// ReadArg and WriteArg treat an unlisted letter as eight bytes while this gives 0, so a new letter
// has to be added to all three.
constexpr uint32_t ArgSize(char c)
{
    switch (c)
    {
    case 'b': return 1;
    case 'h': return 2;
    case 'w':
    case 'f': return 4;
    case 'p': return 8;
    default: return 0;
    }
}

constexpr uint32_t FormatSize(const char* f)
{
    // Starts at 2 for the escape byte and the id: "bh" gives 2 + 1 + 2 = 5.
    uint32_t n = 2;
    for (; *f; ++f)
        n += ArgSize(*f);
    return n;
}

constexpr bool HasPointer(const char* f)
{
    for (; *f; ++f)
        if (*f == 'p')
            return true;
    return false;
}

constexpr int ArgCount(const char* f)
{
    int n = 0;
    for (; *f; ++f)
        ++n;
    return n;
}

// The size is 3, not the 4 bytes of "bbh", because primitive and vertex format share the opcode
// byte. Vertex data comes on top.
const GXCallInfo kDraw{"Draw", "bbh", 3, false};

const GXCallInfo kCalls[] = {
#define GX_CALL_INFO(name, fmt) {#name, fmt, FormatSize(fmt), HasPointer(fmt)},
    GX_CALL_LIST(GX_CALL_INFO)
#undef GX_CALL_INFO
};
// Entries are found by id minus kGXCallSetViewport, so list order must match the ids; this checks
// the count alone.
static_assert(sizeof kCalls / sizeof kCalls[0] == kGXCallCount - kGXCallSetViewport);

// Step stores arguments without a bound check and relies on this limit.
#define GX_CALL_ARGS_FIT(name, fmt) static_assert(ArgCount(fmt) <= kGXMaxCallArgs);
GX_CALL_LIST(GX_CALL_ARGS_FIT)
#undef GX_CALL_ARGS_FIT

uint64_t ReadArg(char c, const uint8_t* p)
{
    // Values are zero-extended: a byte 0xFF arrives as 255, and GXCall::S turns it back into -1.
    switch (c)
    {
    case 'b': return p[0];
    case 'h': return gx::LoadBE16(p);
    case 'w':
    case 'f': return gx::LoadBE32(p);
    default: return gx::LoadBE64(p);
    }
}

void WriteArg(char c, uint8_t* p, uint64_t v)
{
    switch (c)
    {
    case 'b': p[0] = static_cast<uint8_t>(v); break;
    case 'h': gx::StoreBE16(p, static_cast<uint16_t>(v)); break;
    case 'w':
    case 'f': gx::StoreBE32(p, static_cast<uint32_t>(v)); break;
    default: gx::StoreBE64(p, v); break;
    }
}

char ArgFormat(const GXCall& c, int i)
{
    const GXCallInfo* info = GXGetCallInfo(c.id);
    if (!info || i >= c.argc)
        return 'w';
    return info->format[i];
}
} // namespace

const GXCallInfo* GXGetCallInfo(uint8_t id)
{
    if (id == kGXCallDraw)
        return &kDraw;
    if (id < kGXCallSetViewport || id >= kGXCallCount)
        return nullptr;
    return &kCalls[id - kGXCallSetViewport];
}

int32_t GXCall::S(int i) const
{
    switch (ArgFormat(*this, i))
    {
    case 'b': return static_cast<int8_t>(args[i]);
    case 'h': return static_cast<int16_t>(args[i]);
    default: return static_cast<int32_t>(static_cast<uint32_t>(args[i]));
    }
}

float GXCall::F(int i) const
{
    return gx::BitsFloat(args[i]);
}

bool GXCall::ReadVertex(int i, GXVertex* out) const
{
    // U(2) is the vertex count of the draw; the bytes are read in place, so the decoded buffer
    // must still exist.
    if (id != kGXCallDraw || i < 0 || static_cast<uint32_t>(i) >= U(2))
        return false;
    return GXReadVertex(layout, vertices + static_cast<size_t>(i) * layout.size, out);
}

// Checks everything before the first write, so a refused call returns 0 and leaves the buffer
// untouched. Draws are refused because they have no escape form.
uint32_t GXEncodeCall(uint8_t id, const uint64_t* args, int argc, uint8_t* out, size_t capacity)
{
    const GXCallInfo* info = GXGetCallInfo(id);
    if (!info || id == kGXCallDraw || argc != ArgCount(info->format) || capacity < info->size)
        return 0;
    out[0] = kGXCommandEscape;
    out[1] = id;
    uint8_t* p = out + 2;
    for (int i = 0; i < argc; ++i)
    {
        WriteArg(info->format[i], p, args[i]);
        p += ArgSize(info->format[i]);
    }
    return info->size;
}

GXDecoder::GXDecoder(const void* data, size_t size, const GXVtxState& start, bool expandLists)
    : m_start(static_cast<const uint8_t*>(data)), m_expand(expandLists), m_vtx(start)
{
    m_stack[0] = {m_start, m_start + size};
    m_stack[1] = {nullptr, nullptr};
}

// An error inside a list drops back to the outer range, whose position is already past the call,
// so the next call goes on there. Vertex state the list had set by then stays. An error in the
// outer range leaves the position alone and comes back on every further call.
GXDecodeStatus GXDecoder::Next(GXCall* out)
{
    m_errorInList = false;
    const GXDecodeStatus status = Step(out);
    if (status != GXDecodeStatus::Ok && status != GXDecodeStatus::End && (m_depth > 0 || m_errorInList))
    {
        // The rest of the called list is given up; the range goes on after it.
        m_errorInList = true;
        m_depth = 0;
    }
    return status;
}

GXDecodeStatus GXDecoder::Step(GXCall* out)
{
    for (;;)
    {
        Range& r = m_stack[m_depth];
        // Zero bytes are no-operations, such as the padding at the end of a list.
        while (r.pos < r.end && *r.pos == 0)
            ++r.pos;
        if (r.pos == r.end)
        {
            if (m_depth == 0)
                return GXDecodeStatus::End;
            --m_depth;
            continue;
        }

        const uint8_t* cmd = r.pos;
        const size_t left = static_cast<size_t>(r.end - cmd);
        // Set before the checks, so that after a failure the caller can still see where decoding
        // stopped.
        out->depth = static_cast<uint8_t>(m_depth);
        out->bytes = cmd;
        out->vertices = nullptr;
        out->layout = {};

        // The low three bits pick the vertex format: 0x91 is primitive 0x90 with format 1. With a
        // count of 4 and 12-byte vertices the body is 48 bytes and the command 51.
        if (*cmd >= 0x80 && *cmd <= 0xBF)
        {
            if (left < 3)
                return GXDecodeStatus::Truncated;
            const uint8_t fmt = *cmd & 7;
            const uint16_t count = gx::LoadBE16(cmd + 1);
            out->layout = m_vtx.Layout(fmt);
            if (!out->layout.valid)
                return GXDecodeStatus::BadVertex;
            const size_t body = static_cast<size_t>(count) * out->layout.size;
            if (body > left - 3)
                return GXDecodeStatus::Truncated;
            out->id = kGXCallDraw;
            out->argc = 3;
            out->args[0] = *cmd & 0xF8;
            out->args[1] = fmt;
            out->args[2] = count;
            out->vertices = cmd + 3;
            out->size = static_cast<uint32_t>(3 + body);
            r.pos = cmd + out->size;
            return GXDecodeStatus::Ok;
        }

        if (*cmd != kGXCommandEscape)
            return GXDecodeStatus::Unknown;
        if (left < 2)
            return GXDecodeStatus::Truncated;
        const GXCallInfo* info = GXGetCallInfo(cmd[1]);
        if (!info || cmd[1] == kGXCallDraw)
            return GXDecodeStatus::Unknown;
        if (info->size > left)
            return GXDecodeStatus::Truncated;
        // Pointers are refused inside a list, which also keeps lists from nesting beyond the two
        // ranges of m_stack.
        if (info->pointer && m_depth > 0)
            return GXDecodeStatus::Refused;

        out->id = cmd[1];
        out->size = info->size;
        int n = 0;
        const uint8_t* p = cmd + 2;
        for (const char* f = info->format; *f; ++f, ++n)
        {
            out->args[n] = ReadArg(*f, p);
            p += ArgSize(*f);
        }
        out->argc = static_cast<uint8_t>(n);
        // Moves on before a list is entered, so the outer range resumes after the call.
        r.pos = cmd + info->size;

        // Vertex commands take effect here, since the size of later draws is computed from them.
        switch (out->id)
        {
        case kGXCallClearVtxDesc: m_vtx.ClearDesc(); break;
        case kGXCallSetVtxDesc: m_vtx.SetDesc(out->U(0) & 0xFF, out->U(1) & 0xFF); break;
        case kGXCallSetVtxAttrFmt:
            m_vtx.SetFmt(out->U(0) & 0xFF, out->U(1) & 0xFF, out->U(2) & 0xFF, out->U(3) & 0xFF,
                         out->U(4) & 0xFF);
            break;
        case kGXCallCallDisplayList:
            // The call itself is returned first and the list's commands follow at depth 1. Without
            // expansion, vertex changes made in the list do not reach m_vtx.
            if (m_expand && out->U(1) > 0)
            {
                const uint8_t* list = static_cast<const uint8_t*>(out->P(0));
                if (!list)
                {
                    m_errorInList = true; // a list that is not there
                    return GXDecodeStatus::Refused;
                }
                m_depth = 1;
                m_stack[1] = {list, list + out->U(1)};
            }
            break;
        default: break;
        }
        return GXDecodeStatus::Ok;
    }
}

// Appends to out without clearing it and stops at the first status other than Ok, even for an
// error in a list that Next could step over. The records point into data, which must outlive them.
GXDecodeStatus GXDecodeAll(const void* data, size_t size, const GXVtxState& start, bool expandLists,
                           std::vector<GXCall>* out)
{
    GXDecoder d(data, size, start, expandLists);
    GXCall c;
    for (;;)
    {
        const GXDecodeStatus s = d.Next(&c);
        if (s != GXDecodeStatus::Ok)
            return s;
        out->push_back(c);
    }
}
