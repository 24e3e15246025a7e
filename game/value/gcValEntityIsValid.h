#pragma once
// The script test of whether a reference finds an entity: 1.0 when it does;
// with check template set, only when the template reference names the
// entity's own template (a template reference and an entity template that
// both resolve to nothing count as the same).
//
// Stored form: class-block version 2 only; the entity reference, the
// template reference, the check-template byte.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityIsValid : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityIsValid, gcValue)
    GC_NODE_FRAME(gcValEntityIsValid)
public:
    explicit gcValEntityIsValid(cBase* owner = nullptr) : gcValue(owner), m_entity(this), m_template(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEntityTemplate& GetTemplate() { return m_template; }
    bool GetCheckTemplate() const { return m_bCheckTemplate; }
    void SetCheckTemplate(bool check) { m_bCheckTemplate = check; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEntityTemplate m_template;
    bool m_bCheckTemplate = false;
};
