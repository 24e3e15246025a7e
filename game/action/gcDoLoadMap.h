#pragma once
// Records the map the game loads next, with its loading screen and initial
// region set, and for most operations ends the running map so that the game
// loop loads it. Refused on a peer without full authority over the game.
#include "core/cGUID.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoLoadMap : public gcAction
{
    C_REFLECTED_CLASS(gcDoLoadMap, gcAction)
    GC_NODE_FRAME(gcDoLoadMap)
public:
    enum eOperation : int32_t
    {
        kChangeMap = 0,
        kSetNextMap = 1,
        kRestartMap = 2,
        kEndMap = 3,
        kStartMap = 4,
    };

    explicit gcDoLoadMap(cBase* owner = nullptr)
        : gcAction(owner), m_mapIndex(this), m_loadingScreenIndex(this), m_regionSetGroup(this), m_regionSet(this)
    {
    }

    // 1.0 once the request is handed on (also for an operation that does
    // nothing); 0.0, with nothing recorded, when refused: no authority, a
    // list index outside its list, no game, or no running map where one is
    // needed.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    void SetMap(const cGUID& map) { m_map = map; }
    void SetMapFromList(bool on) { m_bMapFromList = on; }
    void SetLoadingScreen(const cGUID& screen) { m_loadingScreen = screen; }
    void SetLoadingScreenFromList(bool on) { m_bLoadingScreenFromList = on; }
    void SetKeepLoadedRegionSet(bool on) { m_bKeepLoadedRegionSet = on; }
    bool GetKeepLoadedRegionSet() const { return m_bKeepLoadedRegionSet; }
    gcDesiredValue& GetMapIndex() { return m_mapIndex; }
    gcDesiredValue& GetLoadingScreenIndex() { return m_loadingScreenIndex; }
    gcDesiredValue& GetRegionSetGroup() { return m_regionSetGroup; }
    gcDesiredValue& GetRegionSet() { return m_regionSet; }

private:
    // Older blocks start the next map in region-set group 0.
    static void Convert(cBase& node, uint32_t version);
    // The entry of list at the holder's integer; false outside the list.
    static bool FromList(const cArray<cGUID>& list, const gcDesiredValue& index, cGUID* out);
    // The integer of a holder, or fallback when it is empty.
    static int32_t IndexOr(const gcDesiredValue& value, int32_t fallback);

    int32_t m_nOperation = kChangeMap;
    bool m_bMapFromList = false;
    gcDesiredValue m_mapIndex;
    cGUID m_map;
    bool m_bLoadingScreenFromList = false;
    gcDesiredValue m_loadingScreenIndex;
    cGUID m_loadingScreen;
    bool m_bKeepLoadedRegionSet = false;
    gcDesiredValue m_regionSetGroup;
    gcDesiredValue m_regionSet;
};
