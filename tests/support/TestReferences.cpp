/*
 * Implements a relationship that resolves to a fixed target while recording how it was asked, and
 * a value that holds a constant, with helpers that build both in a pool. Tests set the target
 * through the helper or Set, let the code under test call Get, and then look at the recorded
 * arguments.
 */
#include "tests/support/TestReferences.h"

#include "core/cReadBlock.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(cTestRelationship, "Test Relationship", kTestRelationshipId, &cTestRelationship::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(cTestConstantValue, "Test Constant", kTestConstantValueId, &cTestConstantValue::New, nullptr,
                 nullptr, 0)

bool cTestRelationship::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) {
        // The base part is stored ahead of the tag, and the tag is read only if the base part
        // succeeded.
        return gcObjectRelationship::Read(file, pool) && block.Read(tag);
    });
}

void cTestRelationship::AssignCopy(const cBase* source)
{
    gcObjectRelationship::AssignCopy(source);
    // A source of another kind still goes through the base copy but leaves these fields alone. The
    // call records are not copied here.
    if (!source || !source->IsA(Type()))
        return;
    const cTestRelationship* other = static_cast<const cTestRelationship*>(source);
    target = other->target;
    checksType = other->checksType;
    tag = other->tag;
}

cObject* cTestRelationship::Get(bool flag, const cType* type) const
{
    ++gets;
    lastFlag = flag;
    lastType = type;
    // Everything is recorded before the target is resolved, so calls that answer null are counted
    // too.
    GetEntry().Get(&lastName);
    cObject* object = target.Get();
    // Without checksType a target of the wrong type is returned as it is; with it, a mismatch
    // gives null.
    return object && (!checksType || object->IsA(type)) ? object : nullptr;
}

void cTestRelationship::Set(cObject* object) const
{
    target = cHandle(object);
}

bool cTestConstantValue::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return gcValue::Read(file, pool) && block.Read(value); });
}

void cTestConstantValue::AssignCopy(const cBase* source)
{
    // Only the constant is copied; the base AssignCopy is not called.
    if (source && source->IsA(Type()))
        value = static_cast<const cTestConstantValue*>(source)->value;
}

namespace RefBuild
{
// Made without an owner; null when the pool cannot supply one.
cTestRelationship* Relationship(cMemPool* pool, const cObject* target)
{
    auto* relationship = static_cast<cTestRelationship*>(cTestRelationship::New(pool, nullptr));
    if (relationship)
        relationship->target = cHandle(target);
    return relationship;
}

cTestConstantValue* Constant(cMemPool* pool, float value)
{
    auto* constant = static_cast<cTestConstantValue*>(cTestConstantValue::New(pool, nullptr));
    if (constant)
        constant->value = value;
    return constant;
}
} // namespace RefBuild
