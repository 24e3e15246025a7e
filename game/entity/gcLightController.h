#pragma once
// The controller of a light sub-geometry: the fade of every sub-geometry
// controller, the script entry points that switch the light and set its
// colour and intensity (constant or drawn from a curve, blended in over a
// time inside the light), and a second replication record, the light group
// (the light's switch, colour and intensity live in the eLight). Every
// operation does nothing unless the geometry is an eLight.
#include "core/cHandle.h"
#include "engine/platform/wii/eColor.h"
#include "game/entity/gcSubGeomController.h"

class eColorGraphObject;
class eDataGraphObject;
class eLight;

class gcLightController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcLightController, gcSubGeomController)
public:
    explicit gcLightController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, then the light group, of another controller.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;

    // The geometry when it is a light, else null.
    eLight* GetLight() const;

    // Switches the light on or off over the time.
    void Activate(bool on, cTimeValue time);
    // A constant colour, blended in over the time.
    void SetColor(eColor color, cTimeValue time);
    // A colour curve (white scaled by the curve) played at speed, from a
    // random point of the curve when asked; nothing when the curve does not
    // resolve.
    void SetColor(cHandleT<eColorGraphObject> graph, float speed, bool randomStart, cTimeValue time);
    // A constant intensity, blended in over the time.
    void SetIntensity(float intensity, cTimeValue time);
    // An intensity curve scaled by scale and played at speed; nothing when
    // the curve does not resolve.
    void SetIntensity(cHandleT<eDataGraphObject> graph, float speed, float scale, bool randomStart, cTimeValue time);

    // The base update. A light asks for its next update only when its shown
    // colour, intensity or level moved, which the first step of a blend does
    // not: while a blend, a fade or a curve runs the light is kept marked,
    // so that it goes on.
    void Update(cTimeValue step) override;
    // The fade, then the light group: the light's own record.
    void Replicate(gcReplicationVisitor* visitor) override;

private:
    // A light's setters leave the new setting to its next update, and the
    // light is updated only while it has work pending: mark it.
    static void MarkChanged(eLight* light);
    // A crossfade, an activation fade or a curve runs in the light.
    static bool IsRunning(const eLight& light);

    // Replication record of the light's switch, colour and intensity (which
    // live in the eLight).
    gcReplicationGroup m_lightGroup;
};
