/*
 * Sends a movie's name and options and plays the movie on the receiver. Write leaves the name to
 * cName::Write, while Read takes it apart by hand as a length and characters, so the two layouts
 * must stay in step. Read checks all the values, stores them and then calls gcGame::PlayMovie.
 */
#include "game/net/gcMsgPlayMovie.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"

bool gcMsgPlayMovie::IsPlainName(const char* text, unsigned length)
{
    if (!text || length == 0 || length > static_cast<unsigned>(cName::kMaxLength))
        return false;
    // Only the exact name ".." is refused here; one such as "a..b" passes.
    if (length == 2 && text[0] == '.' && text[1] == '.')
        return false;
    for (unsigned i = 0; i < length; ++i)
    {
        // Plain char may be signed: byte 0xE9 would then be -23 and be taken for a control
        // character, while as 233 it passes. A zero byte inside the name is refused too, so the
        // text cannot end before its length.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

void gcMsgPlayMovie::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_name.Write(out);
    out.Write(m_bSkippable);
    m_hSubtitles.Write(out);
    m_hInitiator.Write(out);
    out.Write(m_fParameter, true);
}

void gcMsgPlayMovie::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    // The name is taken as it came: one longer than a name keeps is not
    // cut into another name, it is refused.
    unsigned length = 0;
    in.Read(length, 16, true);
    if (in.HasOverrun())
        return;
    // Must come before the loop, which writes one character per count into a buffer of kMaxLength
    // plus a closing zero. With a limit of 35, a length of 36 stops here.
    if (length > static_cast<unsigned>(cName::kMaxLength))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    char text[cName::kMaxLength + 1] = {};
    for (unsigned i = 0; i < length; ++i)
    {
        int c = 0;
        in.Read(c, 8, false);
        text[i] = static_cast<char>(c);
    }
    bool skippable = false;
    cHandleT<gcStreamedCinematic> subtitles;
    cHandle initiator;
    float parameter = 0.0f;
    in.Read(skippable);
    subtitles.Read(in);
    initiator.Read(in);
    in.Read(parameter, true);
    // A payload that ends early just returns, while a complete one with a bad value is dropped
    // with a reason.
    if (in.HasOverrun())
        return;
    if (!IsPlainName(text, length) || !gcNetEntityReceive::IsFinite(parameter))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    m_name.SetText(text);
    m_bSkippable = skippable;
    m_hSubtitles = subtitles;
    m_hInitiator = initiator;
    m_fParameter = parameter;
    // Subtitles are optional: a handle that resolves to nothing passes a null cinematic on.
    gcStreamedCinematic* source = subtitles.Get();
    gcCinematic* cinematic = source ? &source->GetCinematic() : nullptr;
    // Blocks until the movie ends or is skipped; only the host asks for it.
    gcGame::PlayMovie(text, skippable, cinematic, cGUID(), initiator, parameter);
}
