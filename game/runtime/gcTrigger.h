#pragma once
// A trigger volume of a map or region that runs its events as entities enter
// and leave ("Triggers", "trg"; stored inside the file that holds it). So
// far its volume and switching it on and off; its events, categories, query
// kinds and stored form come with the triggers.
#include "core/cObject.h"
#include "engine/world/eVolume.h"

class gcTrigger : public cObject
{
    C_REFLECTED_CLASS(gcTrigger, cObject)
public:
    explicit gcTrigger(cBase* owner = nullptr) : cObject(owner), m_volume(this) {}

    // Files the volume in its world (on) or takes it out (off); switching
    // to the state it is in changes nothing.
    void Activate(bool on);
    bool IsActive() const { return m_volume.IsActive(); }

    // The state the trigger is switched to when its region enters the world.
    bool GetStartActive() const { return m_startActive; }
    void SetStartActive(bool on) { m_startActive = on; }

    eVolume& GetVolume() { return m_volume; }
    const eVolume& GetVolume() const { return m_volume; }

private:
    bool m_startActive = true;
    eVolume m_volume;
};
