#pragma once
// The group kind's widget instance: the root of every UI template instance.
// So far its two sizes (the update side and the copy drawing reads) and the
// copy; sizing, saving and drawing come with the widget kinds.
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mVec2.h"

class gcUIGroupInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUIGroupInstance, gcUIWidgetInstance)
public:
    explicit gcUIGroupInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // Both sizes (the widget part's copy comes with the widget instances).
    gcUIGroupInstance& operator=(const gcUIGroupInstance& source);
    // The same from a source of the group's type; nothing from another.
    void AssignCopy(const cBase* source) override;

    const mVec2& GetLocalSize() const { return m_size; }
    const mVec2& GetDrawSize() const { return m_drawSize; }

private:
    mVec2 m_size{0.0f, 0.0f};
    mVec2 m_drawSize{0.0f, 0.0f};
};
