#include "game/runtime/gcTrigger.h"

C_REFLECTED_TYPE(gcTrigger, "Trigger", 0x9B, &gcTrigger::New, "Triggers", "trg", 0)

void gcTrigger::Activate(bool on)
{
    if (on == m_volume.IsActive())
        return;
    if (on)
        m_volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    else
        m_volume.SetVolumeFlagsOnOff(0, eVolume::kFlagActive);
}
