#pragma once
// A UI animation: a stored object ("UIAnimations", "uan") that changes the
// widgets of a template instance over time. It holds one node per animated
// widget; a node holds the tracks that drive that widget's attributes.
// Reset drops nodes without tracks and computes the lengths playback uses.
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "game/ui/gcUIAnimationTrack.h"

#include <cstdint>

class gcUITemplateInstance;
class gcUIWidgetInstance;

class gcUIAnimationNode : public cBase
{
    C_REFLECTED_CLASS(gcUIAnimationNode, cBase)
public:
    explicit gcUIAnimationNode(cBase* owner = nullptr) : cBase(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // The length becomes the longest of the tracks' (each reset first).
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // 0 names no widget, 0x7FFFFFFF the instance's root.
    uint32_t GetWidget() const { return m_widget; }
    void SetWidget(uint32_t subHandle) { m_widget = subHandle; }
    // The widget the node drives in instance; null when none resolves.
    gcUIWidgetInstance* FindWidget(const gcUITemplateInstance* instance) const;
    const cBaseArrayT<gcUIAnimationTrack>& GetTracks() const { return m_tracks; }
    cBaseArrayT<gcUIAnimationTrack>& GetTracks() { return m_tracks; }
    cTimeValue GetLength() const { return m_length; }

private:
    uint32_t m_widget = 0;
    cBaseArrayT<gcUIAnimationTrack> m_tracks{this};
    cTimeValue m_length = 0;
};

class gcUIAnimation : public cObject
{
    C_REFLECTED_CLASS(gcUIAnimation, cObject)
public:
    static constexpr uint32_t kFlagLoop = 0x1;

    explicit gcUIAnimation(cBase* owner = nullptr);

    bool Read(cFile& file, cMemPool* pool) override;
    // Removes nodes without tracks and resets the others.
    void Reset(cMemPool* pool, bool flag) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    bool IsLooping() const { return (m_nFlags & kFlagLoop) != 0; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    cTimeValue GetStepTime() const { return m_stepTime; }
    const cBaseArrayT<gcUIAnimationNode>& GetNodes() const { return m_nodes; }
    cBaseArrayT<gcUIAnimationNode>& GetNodes() { return m_nodes; }
    // The longest node whose widget resolves in instance; 0 when none does.
    cTimeValue GetLength(const gcUITemplateInstance* instance) const;

private:
    uint32_t m_nFlags = 0;
    cTimeValue m_stepTime;
    cBaseArrayT<gcUIAnimationNode> m_nodes{this};
};
