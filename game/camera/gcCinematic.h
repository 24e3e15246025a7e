#pragma once
// A cinematic ("Cinematics", "cin"): a script track held as data, a list of
// timed events that a cinematic instance fires as its clock reaches them,
// the text boxes its subtitles use and the "OnEnded" actions run when a
// playback of it ends without chaining. It belongs to the cinematic group of
// the factory that loads it; a streamed or an external cinematic holds one
// by value and owns it.
#include "core/cBaseArray.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/script/gcEvent.h"
#include "game/script/gcGroupT.h"

class gcCinematicInstance;
class gcUITemplate;
class gcUIWidget;

class gcCinematic : public cObject
{
    C_REFLECTED_CLASS(gcCinematic, cObject)
public:
    static constexpr unsigned kOldestVersion = 5;
    static constexpr unsigned kVersion = 6;
    using gcTextBox = cHandlePairT<gcUITemplate, cSubHandleT<gcUIWidget>>;

    explicit gcCinematic(cBase* owner = nullptr);
    // Deletes every instance playing it first (none is left linked), then
    // its "OnEnded" actions and its events. While any instance delivers
    // events, its instances are not deleted but stop where they are and
    // wait on the destroy ring (gcCinematicInstance::LoseCinematic): the
    // one whose delivery runs must outlive it.
    ~gcCinematic() override;

    // A block of version 5 or 6: the object part, the events, the skippable
    // and cancellable flags (version 5: one byte more, ignored), the two text
    // boxes and "OnEnded". Another version, or a failing object part, is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every stored field (events and "OnEnded" deeply); never the instances.
    void AssignCopy(const cBase* source) override;
    // Every event, both text-box templates and "OnEnded".
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void Reset(cMemPool*, bool) override {}

    // Part of a streamed cinematic: the streamed cinematic owns it.
    bool IsStreamed() const;
    // The text box its subtitles show in: its own when the template resolves
    // and names that widget (0x7FFFFFFF: the root), else the game's default
    // for streamed cinematics or for cinematics.
    gcTextBox GetVOTextBox() const;

    cBaseArrayT<gcCinematicEvent>& GetEvents() { return m_events; }
    const cBaseArrayT<gcCinematicEvent>& GetEvents() const { return m_events; }
    int GetNumEvents() const { return m_events.GetSize(); }
    bool IsSkippable() const { return m_bSkippable; }
    bool IsCancellable() const { return m_bCancellable; }
    const gcTextBox& GetOwnVOTextBox() const { return m_voTextBox; }
    void SetOwnVOTextBox(const gcTextBox& box) { m_voTextBox = box; }
    const gcTextBox& GetLinkedTextBox() const { return m_linkedTextBox; }
    void SetLinkedTextBox(const gcTextBox& box) { m_linkedTextBox = box; }
    gcEvent& GetOnEnded() { return m_onEnded; }
    const gcEvent& GetOnEnded() const { return m_onEnded; }

    // Head of the ring of its playing instances; null when none plays. The
    // instances link and unlink themselves.
    gcCinematicInstance* m_pFirstInstance = nullptr;

private:
    bool ReadFields(cReadBlock& block, cFile& file, cMemPool* pool);

    cBaseArrayT<gcCinematicEvent> m_events;
    bool m_bSkippable = false;
    bool m_bCancellable = false;
    gcTextBox m_voTextBox;
    gcTextBox m_linkedTextBox;
    gcEvent m_onEnded;
};

GC_GROUP_CLASS(gcCinematicGroup, gcCinematic)
