#pragma once
// A widget of a UI template: a named element of the template's widget table,
// known by its sub-handle (low 16 bits: its slot in the table). So far the
// name and the sub-handle; the widget kinds, their layout and drawing come
// with the widget classes.
#include "core/cNamed.h"

#include <cstdint>

class gcUIWidget : public cNamed
{
    C_REFLECTED_CLASS(gcUIWidget, cNamed)
public:
    explicit gcUIWidget(cBase* owner = nullptr) : cNamed(owner) {}

    uint32_t GetSubHandle() const { return m_subHandle; }
    void SetSubHandle(uint32_t subHandle) { m_subHandle = subHandle; }

private:
    uint32_t m_subHandle = 0;
};
