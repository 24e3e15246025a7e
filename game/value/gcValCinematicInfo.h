#pragma once
// Asks about streamed cinematics. Selector 0: 1.0 while one plays
// full-screen. Selectors 1 to 9 look in the streamed-cinematic
// configuration groups of a context: 1, 4, 7 the game, map or region that
// owns this value; 2, 5, 8 the running map; 3, 6, 9 the game.
//   1-3  1.0 when entry b of group a exists and names a cinematic
//   4-6  the number of groups
//   7-9  the number of entries of group a
// a and b are the operands truncated toward zero (an empty one gives 0).
// Anything missing or out of range, and any other selector, gives 0.0.
//
// Stored form: version 1 an empty block (selector 0); version 2 the
// selector (u32) and the two operands (value holders).
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValCinematicInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValCinematicInfo, gcValue)
    GC_NODE_FRAME(gcValCinematicInfo)
public:
    explicit gcValCinematicInfo(cBase* owner = nullptr) : gcValue(owner), m_first(this), m_second(this) {}

    float Evaluate() const override;

    void SetSelector(int32_t selector) { m_nSelector = selector; }
    int32_t GetSelector() const { return m_nSelector; }
    gcDesiredValue& GetFirst() { return m_first; }
    gcDesiredValue& GetSecond() { return m_second; }

private:
    int32_t m_nSelector = 0;
    gcDesiredValue m_first;
    gcDesiredValue m_second;
};
