#pragma once
// A region ("Regions", "rgn"): a part of a map's world in a file of its own,
// streamed into one of the map's two region slots. Two events tell scripts
// when it has entered the world and when it is about to leave it.
#include "game/runtime/gcRegionBase.h"
#include "game/script/gcEvent.h"

class gcRegion : public gcRegionBase
{
    C_REFLECTED_CLASS(gcRegion, gcRegionBase)
public:
    // In a pool: the pool's video and audio sub-pools become the game's map
    // pools (when there is a game), and the groups of world content are
    // made.
    explicit gcRegion(cBase* owner = nullptr);
    // Leaves the running map's slot that holds it empty, then deletes its
    // groups and its events' actions.
    ~gcRegion() override;

    // The two events only.
    void AssignCopy(const cBase* source) override;
    // A block of version 3 or 4: the base block, the loaded event and (4)
    // the unloading event. Another version is skipped; false then and when
    // a part fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's references, then both events.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Fires the unloading event first (when the region is in the world).
    bool RemoveFromWorld() override;
    // Fires an event of the region with empty parameters.
    static void Fire(const gcEvent& event);

    const gcEvent& GetLoadedEvent() const { return m_loaded; }
    const gcEvent& GetUnloadingEvent() const { return m_unloading; }
    gcEvent& GetLoadedEvent() { return m_loaded; }
    gcEvent& GetUnloadingEvent() { return m_unloading; }

private:
    gcEvent m_loaded;
    gcEvent m_unloading;
};
