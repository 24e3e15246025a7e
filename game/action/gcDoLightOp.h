#pragma once
// Drives lights from scripts: switches them on or off, sets a fixed colour
// or intensity, or lets a colour curve or a float curve drive them, always
// over a fade time. The target is either the light controller of one
// entity (a light sub-geometry controller) or every placed light of the
// running map and of its two loaded regions, prefab lights included, that
// is script-controlled and whose group mask shares a bit with the
// action's.
#include "engine/platform/wii/eColor.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredGraph.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class cFactory;
class eLightInstance;
class eLightInstanceGroup;
class gcLightController;
class gcPrefabGroup;
class gcRegionBase;

class gcDoLightOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoLightOp, gcAction)
    GC_NODE_FRAME(gcDoLightOp)
public:
    enum eTarget : int32_t
    {
        kTargetEntity = 0, // the light sub-geometry controller of an entity
        kTargetPlaced = 1, // the masked placed lights of the map and its regions
    };
    enum eOp : int32_t
    {
        kOn = 0,
        kOff = 1,
        kIntensity = 2,      // the fixed intensity operand
        kIntensityCurve = 3, // a float curve, at a rate and a scale
        kColor = 4,          // the fixed colour
        kColorCurve = 5,     // a colour curve, at a rate
    };

    explicit gcDoLightOp(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_graph(this), m_fadeTime(this), m_intensity(this), m_rate(this),
          m_scale(this), m_subGeomIndex(this)
    {
    }

    // 1.0; 0.0 when the entity (or its controller at the index) or the
    // running map is missing. Whatever else is missing is passed over.
    float Evaluate() const override;
    // The operation on every selected light of a group of placed lights, in
    // ring order; nothing for null.
    void EvaluateGroup(eLightInstanceGroup* group) const;
    // The operation on every selected light placed by the prefabs of a
    // group whose own light mask shares a bit with the action's; nothing
    // for null.
    void EvaluatePrefabGroup(gcPrefabGroup* group) const;

    uint32_t GetLightMask() const { return m_nLightMask; }
    void SetLightMask(uint32_t mask) { m_nLightMask = mask; }
    int32_t GetTarget() const { return m_nTarget; }
    void SetTarget(int32_t target) { m_nTarget = target; }
    int32_t GetOp() const { return m_nOp; }
    void SetOp(int32_t op) { m_nOp = op; }
    bool GetRandomStart() const { return m_bRandomStart; }
    void SetRandomStart(bool on) { m_bRandomStart = on; }
    eColor GetColor() const { return eColor(m_nColor); }
    void SetColor(eColor color) { m_nColor = color.GetARGB(); }
    gcDesiredEntity& GetEntity() { return m_entity; }
    const gcDesiredEntity& GetEntity() const { return m_entity; }
    gcDesiredGraph& GetGraph() { return m_graph; }
    const gcDesiredGraph& GetGraph() const { return m_graph; }
    gcDesiredValue& GetFadeTime() { return m_fadeTime; }
    const gcDesiredValue& GetFadeTime() const { return m_fadeTime; }
    gcDesiredValue& GetIntensity() { return m_intensity; }
    const gcDesiredValue& GetIntensity() const { return m_intensity; }
    gcDesiredValue& GetRate() { return m_rate; }
    const gcDesiredValue& GetRate() const { return m_rate; }
    gcDesiredValue& GetScale() { return m_scale; }
    const gcDesiredValue& GetScale() const { return m_scale; }
    gcDesiredValue& GetSubGeomIndex() { return m_subGeomIndex; }
    const gcDesiredValue& GetSubGeomIndex() const { return m_subGeomIndex; }

private:
    // The operation on an entity's light controller.
    void ApplyToController(gcLightController& controller) const;
    // The operation on one placed light when it is selected.
    void ApplyToInstance(eLightInstance& instance) const;
    // The placed lights of the map or of one region, then its prefabs'.
    void ApplyToRegion(const gcRegionBase& region) const;
    // An operand, or 1.0 when it is empty.
    static float OrOne(const gcDesiredValue& value) { return value.GetValue() ? value.Evaluate() : 1.0f; }
    // Reads an old block's light reference and drops it.
    static bool SkipLightReference(void*, cReadBlock& block, cMemPool* pool);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kSkippedLightOps = {&SkipLightReference, &CopyNothing, nullptr};

    uint32_t m_nLightMask = 0;
    int32_t m_nTarget = kTargetPlaced;
    int32_t m_nOp = kIntensity;
    bool m_bRandomStart = true;
    uint32_t m_nColor = 0xFFFFFFFF; // 0xAARRGGBB, opaque white
    gcDesiredEntity m_entity;
    gcDesiredGraph m_graph;
    gcDesiredValue m_fadeTime;
    gcDesiredValue m_intensity;
    gcDesiredValue m_rate;
    gcDesiredValue m_scale;
    gcDesiredValue m_subGeomIndex;
};
