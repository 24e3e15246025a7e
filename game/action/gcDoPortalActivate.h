#pragma once
// Opens or closes one visibility portal between two rooms.
#include "game/ref/gcDesiredPortal.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoPortalActivate : public gcAction
{
    C_REFLECTED_CLASS(gcDoPortalActivate, gcAction)
    GC_NODE_FRAME(gcDoPortalActivate)
public:
    explicit gcDoPortalActivate(cBase* owner = nullptr) : gcAction(owner), m_portal(this) {}

    // Sets the state of the portal the reference finds (nothing when it
    // finds none); 1.0 in every case.
    float Evaluate() const override;

    bool GetActivate() const { return m_bActivate; }
    void SetActivate(bool on) { m_bActivate = on; }
    gcDesiredPortal& GetPortal() { return m_portal; }
    const gcDesiredPortal& GetPortal() const { return m_portal; }

private:
    bool m_bActivate = true; // true opens, false closes
    gcDesiredPortal m_portal;
};
