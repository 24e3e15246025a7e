#pragma once
// The system messages that the program itself sends to state machines,
// numbered 0 to 56. Their values are the entries of the built-in
// system-message enumeration of the game globals, so scripts that name them
// by entry keep their meaning from run to run.
class gcStateMessages
{
public:
    enum gcSystemMessage : int
    {
        kStateEnter = 0,
        kStateExit = 1,
        kStateUpdate = 2,
        kStateTimer = 3,
        kStateCreated = 6,
        kObjectsDeleted = 7,
        kAttached = 8,
        kDetached = 9,
        kActivated = 10,
        kDeactivated = 11,
        kInitialUpdate = 12,
        kProjectileHit = 13, // a projectile's sweep hit something
        kAnimationFinished = 14,
        kShown = 22,
        kHidden = 23,
        kFocusGained = 24,
        kFocusLost = 25,
        kUpdateAppearance = 26,
        kUpdateFocused = 27,
        kObjectLoaded = 44,
        kCameraTransition = 45,
        kCameraActive = 46,
        kAnimationLooped = 49,
        kAnimationReplaced = 50,
        kVehicleSupport = 53, // a ground vehicle's report of one of its supports
        kPausedLookTeleport = 55, // the paused free look put the entity at the camera
        kFirstUpdateEveryPeer = 56, // the first update of an entity every peer controls (or its host's full state)
        kNumSystemMessages = 57,
    };
};
