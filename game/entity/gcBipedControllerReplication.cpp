// The character controller's replication: its own group and the movement
// records of the network game and of save data.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcBipedController.h"

void gcBipedController::Replicate(gcReplicationVisitor*) {}

void gcBipedController::WriteMovement(cOutStream&, bool, bool, bool) const {}

void gcBipedController::ReadMovement(cInStream&, bool, bool, bool) {}

void gcBipedController::SkipMovement(cInStream&, bool, bool, bool) const {}

void gcBipedController::WriteNetMovement(cOutStream&, bool) const {}

void gcBipedController::ReadNetMovement(cInStream&, bool) {}

void gcBipedController::WriteMemCardMovement(cOutStream&) const {}

void gcBipedController::ReadMemCardMovement(cInStream&) {}
