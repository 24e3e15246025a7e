/*
 * Test doubles that answer preset values and note how they were asked. Every recording value
 * appends to one static log, so the order of reads and writes across several values can be
 * compared as a single string; nothing here empties it, so a test clears it itself. The object
 * reference keeps its notes in mutable members, since the questions are const.
 */
#include "tests/support/TestActionDoubles.h"

#include "core/cObject.h"

#include <algorithm>
#include <cstdio>

C_REFLECTED_TYPE(cTestRecordLValue, "Test Record LValue", 0x7E5F0020, &cTestRecordLValue::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestDesiredObject, "Test Desired Object", 0x7E5F0021, &cTestDesiredObject::New, nullptr, nullptr,
                 0)

std::string cTestRecordLValue::s_log;

namespace
{
void Log(const std::string& entry)
{
    // The separator goes before every entry but the first, giving text such as "a? b=2.5" with no
    // trailing space.
    if (!cTestRecordLValue::s_log.empty())
        cTestRecordLValue::s_log += ' ';
    cTestRecordLValue::s_log += entry;
}
} // namespace

float cTestRecordLValue::Evaluate() const
{
    Log(std::string(1, name) + "?");
    return value;
}

void cTestRecordLValue::Set(float v)
{
    char text[48];
    // Name b and value 2.5 give "b=2.5"; %g keeps the text short, well within the buffer.
    std::snprintf(text, sizeof text, "%c=%g", name, static_cast<double>(v));
    Log(text);
    value = v;
}

void cTestRecordLValue::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves this value as it was.
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const cTestRecordLValue*>(source);
    name = other->name;
    value = other->value;
}

cBase* cTestDesiredObject::GetObject(bool) const
{
    ++gets;
    return object;
}

const cType* cTestDesiredObject::GetDesiredType() const
{
    return cObject::Type();
}

int cTestDesiredObject::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    lastEnumeration = enumeration;
    lastMax = max;
    // The answer is cut to the caller's capacity: three related objects with max 2 write two
    // pointers and return 2. lastMax keeps the capacity asked, not the count given.
    const int n = std::min(max, static_cast<int>(related.size()));
    std::copy_n(related.begin(), n, out);
    return n;
}

bool cTestDesiredObject::HasRelationship(const cEnumerationValue& value, bool flag) const
{
    ++asks;
    lastAsked = value;
    lastFlag = flag;
    return answer;
}

bool cTestDesiredObject::HasCategory(const cEnumerationValue& value) const
{
    ++asks;
    lastAsked = value;
    return answer;
}

void cTestDesiredObject::AssignCopy(const cBase* source)
{
    // Self-assignment is refused along with null and foreign types. Only the preset answers are
    // copied below; the counters and last questions stay with each object, and the object pointers
    // are shared, not cloned.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const cTestDesiredObject*>(source);
    AssignBase(*other);
    object = other->object;
    related = other->related;
    answer = other->answer;
}

namespace RefBuild
{
cTestRecordLValue* RecordLValue(cMemPool* pool, char name, float value)
{
    // New may give null when the pool is exhausted, so the fields are set only on a real node.
    auto* node = static_cast<cTestRecordLValue*>(cTestRecordLValue::New(pool, nullptr));
    if (node)
    {
        node->name = name;
        node->value = value;
    }
    return node;
}

cTestDesiredObject* FixedObject(cMemPool* pool, cBase* object, std::vector<cObject*> related)
{
    auto* node = static_cast<cTestDesiredObject*>(cTestDesiredObject::New(pool, nullptr));
    if (node)
    {
        node->object = object;
        node->related = std::move(related);
    }
    return node;
}
} // namespace RefBuild
