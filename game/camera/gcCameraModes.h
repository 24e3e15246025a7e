#pragma once
// The camera modes: the update each mode runs on its blend states every
// frame, the handlers for an entity snapped to a new place or given a new
// path, and the final steps every state goes through after its mode (the
// rotation offset and the pull-back to the near plane). The camera reaches
// them through its tables, indexed by mode.
#include "core/cTimeValue.h"
#include "game/camera/gcCamera.h"
#include "math/mMath.h"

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

    // Mode 4: the eye follows the entity, the view keeps its direction.
    static void UpdateFollowFixedDirection(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Mode 5: the eye follows the entity at a smoothed distance, pulled in
    // at once by what comes between.
    static void UpdateFollow(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    static void OnEntitySnappedFollow(gcCamera& camera, gcCamera::gcState& state);
    // Mode 6: the follow that turns toward the entity, orbits, plans its
    // distance against obstacles and sweeps its own movement.
    static void UpdateFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    static void OnEntitySnappedFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state);

    // Mode 7: the eye travels a row of the path looking along it.
    static void UpdateLookFromPath(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Mode 8: the eye travels a row of the path looking at the entity.
    static void UpdateLookFromPathAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Mode 9: the eye runs on a row of the tracked entity's path at the
    // entity's place, looking along the path. It holds still while the
    // path, the tracked entity or its common controller state is gone.
    static void UpdateTrackEntityOnPath(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Mode 10: as mode 9, looking at the state's entity.
    static void UpdateTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state, cTimeValue step);
    // Modes 9 and 10: a cut to the tracked entity's present place that
    // keeps the path motion's times and speed.
    static void OnEntitySnappedTrackEntityOnPath(gcCamera& camera, gcCamera::gcState& state);
    static void OnEntitySnappedTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state);
    // Modes 9 and 10: the tracked entity took another path; the eye moves
    // over to it with a catch-up blend. A path without the state's row is
    // dropped.
    static void OnEntityPathChangedTrackEntityOnPath(gcCamera& camera, gcCamera::gcState& state);
    static void OnEntityPathChangedTrackAndLookAtEntityOnPath(gcCamera& camera, gcCamera::gcState& state);

    // The world frame of a node of the entity's model (an index below 1:
    // the model's own frame); an entity without a model gives its position.
    static void GetNodeToWorld(const gcEntity& entity, int node, mOCS* frame);
    // Heading and pitch in degrees of a unit direction.
    static void GetHeadingPitch(const mVec3& direction, float* heading, float* pitch);
    // The unit view direction of a heading and pitch in degrees.
    static mVec3 Direction(float heading, float pitch);
    static float LimitPitch(float pitch) { return mClamp(pitch, -gcCamera::s_fMaxPitch, gcCamera::s_fMaxPitch); }
    // A step in seconds.
    static float Seconds(cTimeValue step) { return static_cast<float>(static_cast<int>(step)) * 0.00166666671f; }
};
