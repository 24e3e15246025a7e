#pragma once
// One of the eight fixed player slots that tie a person to the game: the
// entity it plays and the viewport that shows it. The slots live for the
// whole program. So far the entity and the viewport; controllers, joining
// and replication come with the players.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"

#include <cstdint>

class gcCamera;
class gcEntity;

class gcPlayer : public cBase
{
    C_REFLECTED_CLASS(gcPlayer, cBase)
public:
    static constexpr int kNumPlayers = 8;

    explicit gcPlayer(cBase* owner = nullptr) : cBase(owner) {}

    // The entity and the viewport of a player source.
    void AssignCopy(const cBase* source) override;

    cHandleT<gcEntity> GetEntity() const { return m_entity; }
    // Binds an entity: the previous one, when it still exists, loses its
    // player number and the new one gets this slot's. Nothing happens for
    // the entity already bound. (The join events and the hand-over to a
    // peer come with the players.)
    void SetEntity(cHandleT<gcEntity> entity);

    // The camera of the player's viewport; null without one.
    gcCamera* GetCamera() const;
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int index) { m_nViewport = index; }

    // The controller the player plays with (-1: none). Setting one that
    // names a controller also marks it as a local controller.
    int GetController() const { return m_nController; }
    void SetController(int controller);
    bool HasLocalController() const { return m_bLocalController; }

    // Player slot i (0-7); null for any other index.
    static gcPlayer* Get(int i) { return i >= 0 && i < kNumPlayers ? &s_players[i] : nullptr; }
    // The slot number of this player; -1 for a player outside the slots.
    int GetSlot() const;

    // The controller that input reads when nothing else names one: player
    // 0's local controller.
    static void SetDefaultController(int controller) { s_nLocalControllerId[0] = controller; }
    // Once a frame with the scaled step; players do not update yet.
    static void UpdateAll(cTimeValue) {}
    static int GetDefaultController() { return s_nLocalControllerId[0]; }
    // The local controller bound to each slot; -1 for none.
    static int32_t s_nLocalControllerId[kNumPlayers];

    // The eight slots, in slot order.
    static gcPlayer* const s_players;

private:
    cHandleT<gcEntity> m_entity;
    int m_nViewport = -1;
    int m_nController = -1;
    bool m_bLocalController = false;
};
