#pragma once
// Test doubles for the actions that write: a settable value that records
// every read and write in one shared log, and an object reference that
// answers a fixed object and a fixed list of related objects (no entity
// needed). Neither has a stored form.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcLValue.h"

#include <string>
#include <vector>

// Reading appends "<name>?" to the log, setting "<name>=<value>" (the value
// as %g); answers and stores `value`. Also serves as a plain source.
class cTestRecordLValue : public gcLValue
{
    C_REFLECTED_CLASS(cTestRecordLValue, gcLValue)
public:
    explicit cTestRecordLValue(cBase* owner = nullptr) : gcLValue(owner) {}
    float Evaluate() const override;
    void Set(float v) override;
    void AssignCopy(const cBase* source) override;

    // The reads and writes of every recording value, separated by spaces.
    static std::string s_log;

    char name = 'x';
    float value = 0.0f;
};

// Answers `object` (any class) and `related` (cut to the capacity asked);
// records the enumeration and capacity of the last question.
class cTestDesiredObject : public gcDesiredObject
{
    C_REFLECTED_CLASS(cTestDesiredObject, gcDesiredObject)
public:
    explicit cTestDesiredObject(cBase* owner = nullptr) : gcDesiredObject(owner) {}
    cBase* GetObject(bool flag) const override;
    const cType* GetDesiredType() const override;
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const override;
    // Both answer `answer` and record the value (and flag) asked.
    bool HasRelationship(const cEnumerationValue& value, bool flag) const override;
    bool HasCategory(const cEnumerationValue& value) const override;
    void AssignCopy(const cBase* source) override;

    cBase* object = nullptr;
    std::vector<cObject*> related;
    bool answer = false;
    mutable int gets = 0;
    mutable cHandleT<cEnumeration> lastEnumeration;
    mutable int lastMax = 0;
    mutable int asks = 0;
    mutable cEnumerationValue lastAsked;
    mutable bool lastFlag = false;
};

namespace RefBuild
{
// Made in the pool, owned by nobody (null when the pool is exhausted).
cTestRecordLValue* RecordLValue(cMemPool* pool, char name, float value);
cTestDesiredObject* FixedObject(cMemPool* pool, cBase* object, std::vector<cObject*> related = {});
} // namespace RefBuild
