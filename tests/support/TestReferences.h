#pragma once
// Test doubles for references: an object relationship that answers a fixed
// object, and a value that answers a fixed number. Their stored forms (class
// block version 1 each):
//   relationship (kTestRelationshipId)  the object-relationship part (its
//                                       version-2 block), then s32 tag
//   constant     (kTestConstantValueId) the value part, then f32 value
#include "core/cHandle.h"
#include "game/ref/gcObjectRelationship.h"
#include "game/script/gcValue.h"

constexpr unsigned kTestRelationshipId = 0x7E5F0001;
constexpr unsigned kTestConstantValueId = 0x7E5F0002;

// Answers its target; records each question. With checksType false it
// answers the target whatever type is asked for (a faulty relationship).
class cTestRelationship : public gcObjectRelationship
{
    C_REFLECTED_CLASS(cTestRelationship, gcObjectRelationship)
public:
    explicit cTestRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Also resolves its relationship entry into lastName.
    cObject* Get(bool flag, const cType* type) const override;
    void Set(cObject* object) const override;

    mutable cHandle target;
    bool checksType = true;
    int tag = 0;
    mutable int gets = 0;
    mutable bool lastFlag = false;
    mutable const cType* lastType = nullptr;
    mutable cEnumerationValue lastName;
};

// Answers its value; counts evaluations.
class cTestConstantValue : public gcValue
{
    C_REFLECTED_CLASS(cTestConstantValue, gcValue)
public:
    explicit cTestConstantValue(cBase* owner = nullptr) : gcValue(owner) {}
    float Evaluate() const override
    {
        ++evaluations;
        return value;
    }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    float value = 0.0f;
    mutable int evaluations = 0;
};

namespace RefBuild
{
// Made in the pool, owned by nobody (null when the pool is exhausted).
cTestRelationship* Relationship(cMemPool* pool, const cObject* target);
cTestConstantValue* Constant(cMemPool* pool, float value);
} // namespace RefBuild
