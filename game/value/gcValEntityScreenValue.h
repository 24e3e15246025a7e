#pragma once
// The script value of where an entity lies on screen: an entity (a node of
// its model, its collider box, or the point where a shot from the camera
// would meet it) projected through a camera. Screen measures are pixels
// from the centre of the view (x right, y up), or, normalised, fractions of
// the view: positions over the half width and half height, sizes over the
// full width and height. Two modes also store several results in the
// running event's return slots.
//
// -1.0 when no entity resolves, or (except for the visibility radius) no
// camera; 0.0 for a mode outside the table. A view of zero width or height
// gives 0.0 for normalised measures along it.
//
// Stored form: class-block versions 4 and 5; the entity reference, the
// node name (kept in lower case), the camera reference, the mode (s32),
// the lead word (s32), the projectile speed, a spare operand and the height
// offset (value holders); version 5 adds the normalised and bounds bytes.
#include "core/cName.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValEntityScreenValue : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityScreenValue, gcValue)
    GC_NODE_FRAME(gcValEntityScreenValue)
public:
    enum eMode : int32_t
    {
        kScreenX = 0,
        kScreenY = 1,
        kWidth = 2,  // of the projected collider box
        kHeight = 3, // of the projected collider box
        kStorePosition = 4, // slots 0-2: x, y, depth times the camera's FOV factor; returns the visible flag
        kVisRadius = 5,     // the model's visibility radius, world units; needs no camera
        kStoreAll = 6,      // slots 0-4: x, y, depth, width, height; returns the visible flag
    };

    explicit gcValEntityScreenValue(cBase* owner = nullptr)
        : gcValue(owner), m_entity(this), m_camera(this), m_projectileSpeed(this), m_spare(this),
          m_heightOffset(this)
    {
    }

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredCamera& GetCamera() { return m_camera; }
    const cName& GetNodeName() const { return m_nodeName; }
    // Stores the name in lower case.
    void SetNodeName(const char* name);
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    bool GetLead() const { return m_nLead != 0; }
    void SetLead(bool lead) { m_nLead = lead ? 1 : 0; }
    gcDesiredValue& GetProjectileSpeed() { return m_projectileSpeed; }
    gcDesiredValue& GetSpare() { return m_spare; }
    gcDesiredValue& GetHeightOffset() { return m_heightOffset; }
    bool GetNormalised() const { return m_bNormalised; }
    void SetNormalised(bool normalised) { m_bNormalised = normalised; }
    bool GetBounds() const { return m_bBounds; }
    void SetBounds(bool bounds) { m_bBounds = bounds; }

private:
    static bool ReadNodeName(void* member, cReadBlock& block, cMemPool*);
    static void CopyNodeName(void* member, const void* source);
    static constexpr gcNodeMemberOps kNodeNameOps = {&ReadNodeName, &CopyNodeName, nullptr};

    gcDesiredEntity m_entity;
    cName m_nodeName;
    gcDesiredCamera m_camera;
    int32_t m_nMode = kScreenX;
    int32_t m_nLead = 0;
    gcDesiredValue m_projectileSpeed;
    gcDesiredValue m_spare; // read, copied and walked; no mode uses it
    gcDesiredValue m_heightOffset;
    bool m_bNormalised = false;
    bool m_bBounds = false;
};
