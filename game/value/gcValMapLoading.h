#pragma once
// The script value of what the background loader is doing and which map
// and region set are loaded: a query, optionally limited to the game's
// start map. The loader's state is read through its atomic accessors; the
// game's loaded flag is read only when the loader is not loading the game.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValMapLoading : public gcValue
{
    C_REFLECTED_CLASS(gcValMapLoading, gcValue)
    GC_NODE_FRAME(gcValMapLoading)
public:
    enum eQuery : int32_t
    {
        kMapLoading = 0,
        kMapLoaded = 1,
        kMapIndex = 2,
        kRegionsLoading = 3,
        kObjectsLoading = 4,
        kGameLoading = 5,
        kGameLoaded = 6,
        kRegionSetGroup = 7,
        kRegionSet = 8,
    };

    explicit gcValMapLoading(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    int32_t GetQuery() const { return m_nQuery; }

private:
    int32_t m_nQuery = kMapLoading;
    bool m_bStartMapOnly = false;
};
