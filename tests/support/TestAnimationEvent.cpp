/*
 * A minimal animation event that can be stored, copied and applied, with its tag telling one event
 * from another. TestEvent describes the stored form that Read accepts, and Apply adds to a list
 * shared by all events.
 */
#include "tests/support/TestAnimationEvent.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(TestAnimationEvent, "Test Animation Event", kTestAnimationEventId, &TestAnimationEvent::New, nullptr,
                 nullptr, 0)

bool TestAnimationEvent::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The order matches the stored layout: version, event block, then tag. The first failure stops
    // the chain, and the rest of the block is skipped.
    if (!block.IsVersionKnown(1) || !eAnimationEvent::Read(file, pool) || !block.Read(tag))
    {
        block.Skip();
        return false;
    }
    return true;
}

void TestAnimationEvent::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const TestAnimationEvent* other = static_cast<const TestAnimationEvent*>(source);
    AssignEvent(*other);
    tag = other->tag;
}

void TestAnimationEvent::Apply(const eDynamicModel* model) const
{
    // The entry holds plain pointers, so event and model must outlive any use of them through the
    // list.
    Calls().push_back({this, model, tag});
}

std::vector<TestAnimationEvent::Call>& TestAnimationEvent::Calls()
{
    static std::vector<Call> calls;
    return calls;
}

AnimationFiles::Event TestEvent(int32_t time, int32_t tag)
{
    AnimationFiles::Event e;
    e.typeId = kTestAnimationEventId;
    e.time = time;
    // The tag is captured by value because the writer runs after this function has returned.
    e.fields = [tag](ObjectFileWriter& w) { w.S32(tag); };
    return e;
}
