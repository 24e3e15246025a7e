#pragma once
// A follower's hold on a path found on the navigation mesh: the handle of a
// path object (one straight row of points) made at run time in the
// navigation pool and registered under its GUID. It travels in save and
// network streams, and a reader whose path object is gone makes it again.
//
// Only Clear and Create (and Read, through them) free the object held; a
// handle whose object was destroyed elsewhere resolves to nothing.
#include "core/cHandle.h"

#include <cstdint>

class cGUID;
class cInStream;
class cOutStream;
class ePath;

class eNavMeshPath
{
public:
    // Room for a name: "NavMeshPath" and eight hexadecimal places.
    static constexpr int kNameCapacity = 24;

    // A new path object of the GUID with one straight row of points default
    // points (identity frames, distance 0), held in place of the one held
    // before. False, with the old one still held, when the object cannot be
    // made or registered.
    bool Create(const cGUID& guid, int points);
    // Frees the object held, when it still exists, and holds none.
    void Clear();

    // The record: a present bit; when present the object's key, its
    // reference, the row count and per row the point count and each point's
    // position and heading, pitch and roll (compact integers and floats).
    void Write(cOutStream& stream) const;
    // Reads a record written by Write. Absent frees the object held. The
    // record's key is taken only when no live object has it (a path object
    // is made for it with the GUID (key, 0), whose points the record then
    // fills) or when it is the key of the object held (rewritten in place);
    // distances are recomputed. A key naming any other object (a path that
    // another follower holds, a level's path, an object of another kind),
    // or a reference that is not the key again, is refused: the record is
    // read to its end and dropped, that object is left as it was and this
    // navigation path keeps what it held. A record whose counts do not fit
    // the bits left is not applied: the stream is left at its end, marked
    // overrun. A record whose path can be neither found nor made is read to
    // its end and dropped, and the object held before is freed (as it is
    // when the record names key 0). False when the record was refused or
    // did not hold together.
    bool Read(cInStream& stream);

    // What a record holds, found without applying it: whether it names a
    // path, the key it names, and the length of row 0 that reading it gives
    // (the straight row through its points).
    struct RecordSummary
    {
        bool present = false;
        uint32_t key = 0;
        float length = 0.0f;
    };
    // Goes through one record as Read does, changing nothing. False, with
    // the stream left at its end and marked overrun (as Read leaves it),
    // when its counts do not fit the bits left or the stream ends inside it.
    static bool Skip(cInStream& stream, RecordSummary& summary);

    ePath* Get() const;
    const cHandleT<ePath>& GetHandle() const { return m_hPath; }

    // "NavMeshPath%8X" of the key (space padded).
    static void FormatName(uint32_t key, char (&out)[kNameCapacity]);

private:
    cHandleT<ePath> m_hPath;
};
