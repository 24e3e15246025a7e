#pragma once
// An external cinematic ("Cinematics", "ecn"): one cinematic kept in an
// object file of its own. It holds the cinematic by value and owns it;
// scripts play the held cinematic.
#include "core/cObject.h"
#include "game/camera/gcCinematic.h"
#include "game/script/gcGroupT.h"

class gcExternalCinematic : public cObject
{
    C_REFLECTED_CLASS(gcExternalCinematic, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit gcExternalCinematic(cBase* owner = nullptr) : cObject(owner), m_cinematic(this) {}

    // A block of version 1: the object part, then the held cinematic's own
    // block. Another version, or a failing object part, is skipped and the
    // read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The held cinematic's fields.
    void AssignCopy(const cBase* source) override;
    // The held cinematic.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Gives the held cinematic this object's name; nothing else.
    void Reset(cMemPool* pool, bool) override;

    gcCinematic& GetCinematic() { return m_cinematic; }
    const gcCinematic& GetCinematic() const { return m_cinematic; }

private:
    gcCinematic m_cinematic;
};

GC_GROUP_CLASS(gcExternalCinematicGroup, gcExternalCinematic)
