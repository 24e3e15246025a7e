#pragma once
// The camera modes: the update each mode runs on its blend states every
// frame, the handlers for an entity snapped to a new place or given a new
// path, and the final steps every state goes through after its mode (the
// rotation offset and the pull-back to the near plane). The camera reaches
// them through its tables, indexed by mode.
#include "core/cTimeValue.h"
#include "game/camera/gcCamera.h"

class gcEntity;
struct mOCS;

class gcCameraModes
{
public:
    // The table entries of a mode; null for none or for a value outside the
    // modes.
    static gcCamera::tUpdateFn GetUpdate(int mode);
    static gcCamera::tHandlerFn GetEntitySnapped(int mode);
    static gcCamera::tHandlerFn GetEntityPathChanged(int mode);

    // Steps the rotation offset, then AdjustFinalRotation.
    static void UpdateFinalRotation(gcCamera::gcState& state, cTimeValue step);
    // The final position: pulled back by the near distance when the state
    // asks for it, else the mode's position. The step is not used.
    static void UpdateFinalPosition(gcCamera::gcState& state, float nearDistance, cTimeValue step);
    // The mode's rotation plus the offset, heading and roll wrapped, pitch
    // limited.
    static void AdjustFinalRotation(gcCamera::gcState& state);
    // The eye moved back along its view by the near distance, so that the
    // point the mode computed lies on the near plane.
    static void AdjustPositionAtNear(gcCamera::gcState& state, float nearDistance);

    // Mode 1: the pose stays as set.
    static void UpdateLookFromPoint(gcCamera&, gcCamera::gcState&, cTimeValue) {}
    // Mode 2: the eye stays and turns toward the entity.
    static void UpdateLookFromPointAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Mode 3: the eye sits on the entity's node and looks as it does.
    static void UpdateLookFromEntityNode(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);

    // The world frame of a node of the entity's model (an index below 1:
    // the model's own frame); an entity without a model gives its position.
    static void GetNodeToWorld(const gcEntity& entity, int node, mOCS* frame);
    // Heading and pitch in degrees of a unit direction.
    static void GetHeadingPitch(const mVec3& direction, float* heading, float* pitch);
};
