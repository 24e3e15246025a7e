// Any bytes as animation data: the first byte picks what is read and
// exercised, the rest is the file. With bit 7 clear:
//   even: a clip block, then its keys (with the root motion) at several
//         times;
//   odd:  a clip block and an animation block; every config of the
//         animation is pointed at the clip, then the animation is evaluated
//         at several phases, steps and blend values, and its timed events
//         and IK intervals are looked up.
// With bit 7 set:
//   even: a blend-node configuration block, then Get, IsValid and the
//         pairs' GetSubObject over every index and offset -1 to 1;
//   odd:  a transition-table block, then the name of every rule (into a
//         buffer of exactly a name's size) and the transition lookup for an
//         animation of each category, from nothing and from a layer whose
//         states play animations of the categories.
// Whatever was read, decoding and evaluation stay inside the data they were
// given (the sanitizers watch the key arrays, the clip's arrays, the name
// buffers and the stack).
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kKeys = eAnimation::kMaxKeys + 5;

void DecodeClip(const eAnimationClip* clip, uint8_t selector)
{
    eAnimationClipKey keys[kKeys];
    const int64_t duration = clip->GetDuration();
    const int64_t times[] = {0, 1, duration / 2, duration - 1, duration, duration + 7, 12345};
    const int end = std::min(kKeys, clip->GetNumTracks() + 2);
    const int first = (selector >> 1) & 3;
    for (int64_t time : times)
    {
        if (time < 0 || time > INT32_MAX)
            continue;
        for (int64_t previous : {int64_t(-1), int64_t(0), time / 3, time + 29})
            if (previous <= INT32_MAX)
                clip->GetKeys(static_cast<int>(time), static_cast<int>(previous), 0.5f, first, end, keys);
        int f0 = 0, f1 = 0;
        float fraction = 0.0f;
        clip->CalcLerpKeys(static_cast<int>(time), &f0, &f1, &fraction);
    }
}

void EvaluateAnimation(const eAnimation* animation, uint8_t selector, cMemPool* pool)
{
    float values[256];
    const float choices[] = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, 0.25f, 0.75f, 0.999f};
    for (int i = 0; i < 256; ++i)
        values[i] = choices[(selector + i * 3) & 7];
    eAnimationClipKey keys[eAnimation::kMaxKeys];
    const eAnimationEvent* events[8];
    const float phases[] = {0.0f, 0.3f, 0.999f, 1.0f};
    const int steps[] = {0, 20, -7, 600};
    for (float start : phases)
        for (int dt : steps)
        {
            float phase = start;
            int count = (selector & 0x10) ? 0 : 8;
            bool done = (selector & 0x20) != 0;
            bool valid = false;
            const int first = (selector >> 2) & 1;
            animation->GetKeys(&phase, dt, first, eAnimation::kMaxKeys, values, keys, &count, events, 30, &done,
                               &valid);
        }
    for (float from : phases)
    {
        int count = 8;
        animation->GetTimedEvents(&count, events, from, 1.0f - from, (selector & 0x40) != 0);
    }

    // A model whose template has IK templates with the first two intervals'
    // ids.
    auto* modelTemplate = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(pool, nullptr));
    auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(pool, nullptr));
    if (modelTemplate && model)
    {
        model->SetTemplatePointer(modelTemplate);
        const cBaseArrayT<eAnimationIkInterval>& intervals = animation->GetIkIntervals();
        for (int i = 0; i < 2 && i < intervals.GetSize(); ++i)
        {
            auto* ik = static_cast<eDynamicModelIkTemplate*>(eDynamicModelIkTemplate::New(pool, modelTemplate));
            if (!ik)
                break;
            if (intervals[i])
                ik->SetIkId(intervals[i]->GetIkId());
            ik->SetBlendTimes(mVec2(i == 0 ? 0.5f : 0.0f, 0.5f));
            if (!modelTemplate->GetIkTemplates().InsertAt(i, ik))
                delete ik;
        }
        const eAnimationIkInterval* found[4];
        for (float phase : phases)
            animation->GetIkIntervals(4, found, phase, model);
    }
    delete model;
    delete modelTemplate;
}

void ExerciseConfig(cFile& file, cMemPool* pool, cFactory* factory)
{
    auto* config = static_cast<eAnimationBlendNodeConfig*>(
        factory->CreateObject(eAnimationBlendNodeConfig::Type(), cGUID(0xAB0, 1), false, 0, false));
    if (!config)
        return;
    config->Read(file, pool);
    const int size = config->GetSize();
    for (int i = -1; i <= size; ++i)
    {
        const eAnimationBlendNodeRef ref = config->Get(i);
        const eAnimationBlendNodeEntry* entry = config->GetSubObject(i);
        const uint32_t stored = entry ? entry->GetSubHandleValue() : static_cast<uint32_t>(i) & 0xFFFFu;
        for (int offset = -1; offset <= 1; ++offset)
        {
            config->IsValid(ref.GetSubHandle(), offset);
            config->IsValid(stored, offset);
            ref.GetSubObject(offset);
            eAnimationBlendNodeRef(config, stored).GetSubObject(offset);
        }
    }
}

void ExerciseTable(cFile& file, cMemPool* pool, cFactory* factory)
{
    // The table's GUID is the one stored rules name, so they resolve to it.
    auto* table = static_cast<eAnimationTransitionTable*>(
        factory->CreateObject(eAnimationTransitionTable::Type(), cGUID(0x7AB, 1), false, 0, false));
    if (!table)
        return;
    table->Read(file, pool);
    const cBaseArrayT<eAnimationTransitionCategory>& categories = table->GetCategories();
    const int count = std::min(categories.GetSize(), 64);
    for (int i = 0; i < count; ++i)
    {
        const eAnimationTransitionCategory* category = categories[i];
        if (!category)
            continue;
        const cBaseArrayT<eAnimationTransition>& rules = category->GetTransitions();
        for (int j = 0; j < rules.GetSize(); ++j)
            if (const eAnimationTransition* rule = rules[j])
            {
                char name[cHandle::kNameCapacity];
                rule->GetName(name);
            }
    }

    // An animation of each category (and one of a slot past them), and a
    // layer of two states playing animations of the first categories.
    auto* older = static_cast<eAnimation*>(
        factory->CreateObject(eAnimation::Type(), cGUID(0xA40, 1), false, 0, false));
    auto* newer = static_cast<eAnimation*>(
        factory->CreateObject(eAnimation::Type(), cGUID(0xA40, 2), false, 0, false));
    auto* next = static_cast<eAnimation*>(
        factory->CreateObject(eAnimation::Type(), cGUID(0xA40, 3), false, 0, false));
    if (!older || !newer || !next)
        return;
    const auto categoryOf = [&](int i) {
        const eAnimationTransitionCategory* category = i < categories.GetSize() ? categories[i] : nullptr;
        return eAnimation::tTransitionCategory(table, category ? category->GetSubHandleValue()
                                                               : static_cast<uint32_t>(i) | 0x10000u);
    };
    older->m_transitionCategory = categoryOf(0);
    newer->m_transitionCategory = categoryOf(1);
    older->m_flags = newer->m_flags = eAnimation::kFlagLoops;
    eModelAnimationState states[2];
    states[0].m_animation = cHandleT<eAnimation>(older);
    states[1].m_animation = cHandleT<eAnimation>(newer);
    states[0].m_weight = 1.0f;
    states[1].m_weight = 0.5f;
    states[1].m_phase = 0.25f;
    states[0].m_pNext = states[0].m_pPrev = &states[1];
    states[1].m_pNext = states[1].m_pPrev = &states[0];
    for (int i = 0; i <= count; ++i)
    {
        next->m_transitionCategory = categoryOf(i);
        next->m_flags = static_cast<uint8_t>(i & 1);
        float phase = 0.0f;
        cTimeValue blendTime, doneLeadTime;
        eDynamicModel::GetAnimationTransitionValues(nullptr, cHandleT<eAnimation>(next), 0.5f, &phase, &blendTime,
                                                    &doneLeadTime);
        eDynamicModel::GetAnimationTransitionValues(&states[1], cHandleT<eAnimation>(next), 0.5f, &phase,
                                                    &blendTime, &doneLeadTime);
    }
}

void Exercise(uint8_t selector, cFile& file, cMemPool* pool, cFactory* factory)
{
    if (selector & 0x80)
    {
        if (selector % 2 == 0)
            ExerciseConfig(file, pool, factory);
        else
            ExerciseTable(file, pool, factory);
        return;
    }
    auto* clip = static_cast<eAnimationClip*>(
        factory->CreateObject(eAnimationClip::Type(), cGUID(0xC11, 1), false, 0, false));
    if (!clip)
        return;
    clip->Read(file, pool);
    if (selector % 2 == 0)
    {
        DecodeClip(clip, selector);
        return;
    }
    auto* animation = static_cast<eAnimation*>(eAnimation::New(pool, nullptr));
    if (!animation)
        return;
    animation->Read(file, pool);
    const cBaseArrayT<eAnimationClipConfig>& configs = animation->GetClipConfigs();
    for (int i = 0; i < configs.GetSize(); ++i)
        if (eAnimationClipConfig* config = configs[i])
            config->SetClip(clip);
    animation->UpdateCachedValues();
    EvaluateAnimation(animation, selector, pool);
    delete animation;
}

// The factory is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz animation", 4 * 1024 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    Exercise(selector, file, &pool, factory);
    delete factory;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
