#pragma once
// One of the eight fixed player slots that tie a person to the game: the
// entity it plays and the viewport that shows it. The slots live for the
// whole program. So far the entity and the viewport; controllers, joining
// and replication come with the players.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"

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

    // The slot number of this player; -1 for a player outside the slots.
    int GetSlot() const;

    // The eight slots, in slot order.
    // The controller that players take when none is assigned (0-3).
    static void SetDefaultController(int controller) { s_nDefaultController = controller; }
    // Once a frame with the scaled step; players do not update yet.
    static void UpdateAll(cTimeValue) {}
    static int GetDefaultController() { return s_nDefaultController; }
    static int s_nDefaultController;

    static gcPlayer* const s_players;

private:
    cHandleT<gcEntity> m_entity;
    int m_nViewport = -1;
};
