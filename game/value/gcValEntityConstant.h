#pragma once
// The script value of an entity template's constant of an entry: 0.0 when
// the template reference names no template or the template has no such
// constant.
//
// Stored form: class-block versions 2 and 3; version 3 holds the template
// reference, version 2 an entity reference in its place (the template of
// the entity it finds is read); then the constant's entry.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityConstant : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityConstant, gcValue)
    GC_NODE_FRAME(gcValEntityConstant)
public:
    explicit gcValEntityConstant(cBase* owner = nullptr) : gcValue(owner), m_template(this), m_constant(this) {}

    float Evaluate() const override;

    gcDesiredEntityTemplate& GetTemplate() { return m_template; }
    gcDesiredEnumerationEntry& GetConstant() { return m_constant; }

private:
    gcDesiredEntityTemplate m_template;
    gcDesiredEnumerationEntry m_constant;
};
