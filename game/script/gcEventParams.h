#pragma once
// The parameters of a running event: what its starter hands every node of
// the run. Four objects (read by the references' primary sources 1-4), an
// optional transform and an optional 16-bit text. Nothing here is owned;
// copies are shallow.
//
// On a bit stream (queued and network messages, dialog state) objects go as
// handle keys, the transform as a fixed-point position and three angles, the
// text as 16-bit characters.
class cBase;
class cInStream;
class cOutStream;
struct mOCS;

class gcEventParams
{
public:
    static constexpr int kNumObjects = 4;
    // Characters of text storage a stream reader fills, terminator included.
    static constexpr int kTextCapacity = 128;

    explicit gcEventParams(cBase* object0 = nullptr, cBase* object1 = nullptr, mOCS* transform = nullptr)
        : m_pObjects{object0, object1, nullptr, nullptr}, m_pTransform(transform)
    {
    }

    // Objects 0-3, each as a handle key (null for an object that is not a
    // stored object); a presence bit; when present, the position (three
    // signed fixed-point numbers of 14 integer and 11 fraction bits) and
    // heading, pitch and roll (9 integer and 2 fraction bits, compact); then
    // the text length (16 bits, compact) and each character (16 bits).
    void Write(cOutStream& stream) const;
    // Reads what Write wrote. The objects resolve by key to any live object
    // (null when none). A transform is stored only when m_pTransform points
    // at storage, and the text only when m_pText points at textCapacity
    // characters: at most textCapacity - 1 are kept and it is always
    // terminated.
    // Without storage both are read and dropped (the transform pointer is
    // set to null when none was sent), so the stream stays in step.
    void Read(cInStream& stream, int textCapacity = kTextCapacity);

    cBase* m_pObjects[kNumObjects];
    mOCS* m_pTransform;
    char16_t* m_pText = nullptr;
};
