#pragma once
// Start-up of the entity unit: registers every type of the unit in a fixed
// order (a missing parent first, a type already registered left as it is),
// so that entity, template and attack files can name their objects by type
// id from the first read on, whatever order the units' own static
// registrations ran in. It also sets up the unit's statics: the two
// message-queue streams (raw floats, over the two halves of the queue
// buffer, lower half first) and the entity clock (0). The player slots are
// built by their own unit before main.
//
// Called by the game framework's start-up (gcGameInit::Run) before any file
// is read; runs once. True when every type registered.
class gcEntityInit
{
public:
    static bool Run();
    // Points the message-queue streams at their halves of the buffer, empty,
    // with their overflow and check-byte flags clear and the full-float flag
    // set.
    static void SetUpMessageQueues();
};
