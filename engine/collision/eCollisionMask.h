#pragma once
// A stored collision mask: which surfaces of a shape collide with what.
// Rooms and static models name masks by handle.
#include "core/cObject.h"

class eCollisionMask : public cObject
{
    C_REFLECTED_CLASS(eCollisionMask, cObject)
public:
    explicit eCollisionMask(cBase* owner = nullptr) : cObject(owner) {}
    ~eCollisionMask() override = default;

    // The cObject part.
    void AssignCopy(const cBase* source) override;
};
