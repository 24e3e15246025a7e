#pragma once
// One entry of a prefab template (or a prefab's own entry): the template to
// place and its frame relative to the template's origin. The entry's index
// in its array is its identity.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "math/mOCS.h"

class gcPrefabEntry : public cBase
{
    C_REFLECTED_CLASS(gcPrefabEntry, cBase)
public:
    static constexpr unsigned kVersion = 2;

    explicit gcPrefabEntry(cBase* owner = nullptr) : cBase(owner) {}

    // Versions 1 and 2: the object, the script-control flag (version 2),
    // then the frame, position first.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object and the frame of an entry source; the flag stays.
    void AssignCopy(const cBase* source) override;
    // Itself, then the object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cHandle& GetObject() const { return m_object; }
    void SetObject(const cHandle& object) { m_object = object; }
    // Copied into a light placed from this entry, where it lets light
    // operations of scripts act on the light.
    bool GetScriptControl() const { return m_scriptControl; }
    void SetScriptControl(bool on) { m_scriptControl = on; }
    const mOCS& GetFrame() const { return m_frame; }
    void SetFrame(const mOCS& frame) { m_frame = frame; }

private:
    cHandle m_object;
    bool m_scriptControl = false;
    mOCS m_frame = mOCS::Identity();
};
