#pragma once
// A cinematic: tracks of camera moves, animations, sounds and events played
// by a cinematic instance over the objects it names. So far what movies and
// streamed cinematics ask of it: its owner (a streamed cinematic when it is
// part of one) and its stored block, passed over until its tracks exist.
class cBase;
class cFile;
class cMemPool;

class gcCinematic
{
public:
    explicit gcCinematic(cBase* owner = nullptr) : m_pOwner(owner) {}
    virtual ~gcCinematic() = default;
    gcCinematic(const gcCinematic&) = delete;
    gcCinematic& operator=(const gcCinematic&) = delete;

    // Its block, passed over whole; false when the block is broken.
    bool Read(cFile& file, cMemPool* pool);

    cBase* GetOwner() const { return m_pOwner; }
    // Part of a streamed cinematic: the streamed cinematic owns it.
    bool IsStreamed() const;

private:
    cBase* m_pOwner;
};
