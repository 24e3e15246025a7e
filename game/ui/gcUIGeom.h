#pragma once
// A scene object that shows a user interface as a panel in the 3-D world.
// So far its type and its interface (constructed with the geom as owner),
// so that widgets of the interface's dialogs can put the geom on its
// world's state-changed list when their draw state must be refreshed; the
// panel, its template, update and drawing come with the UI geoms.
#include "engine/geom/eDynamicGeom.h"
#include "game/ui/gcUI.h"

class gcUIGeom : public eDynamicGeom
{
    C_REFLECTED_CLASS(gcUIGeom, eDynamicGeom)
public:
    explicit gcUIGeom(cBase* owner = nullptr) : eDynamicGeom(owner), m_ui(this, gcUI::kFlagGeom) {}

    // The scene-object part.
    void AssignCopy(const cBase* source) override { eDynamicGeom::AssignCopy(source); }

    gcUI& GetUI() { return m_ui; }

private:
    gcUI m_ui;
};
