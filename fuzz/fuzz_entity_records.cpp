// Any bytes as the bit-stream records of the entity unit: the first byte
// picks the record kind (0 a player's record, 1 the fade group of a
// sub-geometry controller, which then updates once, 2 a rigid-body
// controller's group of physics settings and, read again from the start,
// its movement record of the visitor's kind, 3 the group of a projectile
// controller, which is then copied, 4 and 5 the switch group of a ground
// or an air vehicle controller and, read again from the start, its
// movement record of the visitor's kind), the second the
// visitor that reads it (0 a network update on a client, 1 a full
// lock-step update on a client, 2 save data), the rest is the stream.
// Whatever the bytes hold the read ends cleanly; the slot is cleared again
// afterwards.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcProjectileController.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>

namespace
{
constexpr int kRecordKinds = 6;

// Reads the stream into replicate with the visitor the selector picks.
template <class Replicate>
void ReadWith(uint8_t visitorKind, const uint8_t* data, size_t size, Replicate replicate)
{
    struct Mode
    {
        uint32_t visitor;
        uint32_t netFlags;
        bool full;
    };
    constexpr uint32_t kClient = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    constexpr Mode kModes[] = {
        {gcReplicationVisitor::kUpdateRead, kClient, false},
        {gcReplicationVisitor::kUpdateRead, kClient | gcNetGame::kFlagLockStep, true},
        {gcReplicationVisitor::kMemCardRead, 0, true},
    };
    const Mode& mode = kModes[visitorKind % (sizeof(kModes) / sizeof(kModes[0]))];
    const uint32_t savedFlags = gcNetGame::s_nFlags;
    gcNetGame::s_nFlags = mode.netFlags;
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor visitor(mode.visitor, &in);
    visitor.SetNetConnection(0);
    visitor.SetFullReplication(mode.full);
    replicate(&visitor);
    gcNetGame::s_nFlags = savedFlags;
}

void ReadPlayer(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    ReadWith(visitorKind, data, size, [](gcReplicationVisitor* visitor) { gcPlayer::s_players[0].Replicate(visitor); });
    gcPlayer::Reset();
}

void ReadFade(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    gcGeomTrailConfig config;
    config.SetHasController(true);
    static cDynamicMemPool pool{"fuzz fade", 64 * 1024, 0};
    gcSubGeomController* controller = nullptr;
    gcSubGeomController::CreateAndResetInstance(&pool, nullptr, &config, nullptr, &controller);
    if (!controller)
        return;
    ReadWith(visitorKind, data, size, [controller](gcReplicationVisitor* visitor) { controller->Replicate(visitor); });
    controller->Update(cTimeValue(20));
    delete controller;
}

// The rigid-body controller's readers: the group through the visitor, then
// the movement record (network, full network or save, as the visitor) read
// and skipped from the start of the same bytes.
void ReadRigidBody(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    static cDynamicMemPool pool{"fuzz rigid body", 64 * 1024, 0};
    cBase* made = gcRigidBodyController::Type()->New(&pool, nullptr);
    if (!made)
        return;
    auto* controller = static_cast<gcRigidBodyController*>(made);
    ReadWith(visitorKind, data, size, [controller](gcReplicationVisitor* visitor) { controller->Replicate(visitor); });
    const int kind = visitorKind % 3;
    const bool network = kind != 2;
    cInStream in(data, static_cast<int>(size));
    controller->ReadMovement(in, !network, network, kind == 1);
    cInStream skipped(data, static_cast<int>(size));
    controller->SkipMovement(skipped, !network, network, kind == 1);
    delete controller;
}

// A vehicle controller's readers, as the rigid-body controller's: the group
// through the visitor, then the movement record read and skipped from the
// start of the same bytes.
template <class Vehicle>
void ReadVehicle(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    Vehicle controller;
    ReadWith(visitorKind, data, size, [&controller](gcReplicationVisitor* visitor) { controller.Replicate(visitor); });
    const int kind = visitorKind % 3;
    const bool network = kind != 2;
    cInStream in(data, static_cast<int>(size));
    controller.ReadMovement(in, !network, network, kind == 1);
    cInStream skipped(data, static_cast<int>(size));
    controller.SkipMovement(skipped, !network, network, kind == 1);
    Vehicle copy;
    copy.AssignCopy(&controller);
}

void ReadProjectile(uint8_t visitorKind, const uint8_t* data, size_t size)
{
    gcProjectileController controller;
    ReadWith(visitorKind, data, size, [&controller](gcReplicationVisitor* visitor) { controller.Replicate(visitor); });
    gcProjectileController copy;
    copy.AssignCopy(&controller);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    switch (data[0] % kRecordKinds)
    {
    case 1:
        ReadFade(data[1], data + 2, size - 2);
        break;
    case 2:
        ReadRigidBody(data[1], data + 2, size - 2);
        break;
    case 3:
        ReadProjectile(data[1], data + 2, size - 2);
        break;
    case 4:
        ReadVehicle<gcGroundVehicleController>(data[1], data + 2, size - 2);
        break;
    case 5:
        ReadVehicle<gcAirVehicleController>(data[1], data + 2, size - 2);
        break;
    default:
        ReadPlayer(data[1], data + 2, size - 2);
        break;
    }
    return 0;
}
