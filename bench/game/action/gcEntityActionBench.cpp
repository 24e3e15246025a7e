// Entity actions: spawning with a full launch (aim, lob, spread) in a running
// game, reading stored entity actions (one record of every class in turn), a
// group activation over a map and two regions, and a typical list of entity
// actions beside the same calls made directly, on one entity and over frames
// of 100, 1,000 and 4,000 entities.
#include "bench/BenchDisc.h"
#include "bench/ThreadCpuTime.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoEntityActivatePartialController.h"
#include "game/action/gcDoEntityAttach.h"
#include "game/action/gcDoEntityMoveToPoint.h"
#include "game/action/gcDoEntityPlayAnimation.h"
#include "game/action/gcDoEntityPlaySound.h"
#include "game/action/gcDoEntitySendMessage.h"
#include "game/action/gcDoEntitySetMaterialVariable.h"
#include "game/action/gcDoEntitySetPrimaryController.h"
#include "game/action/gcDoEntitySetScale.h"
#include "game/action/gcDoEntitySpawn.h"
#include "game/runtime/gcPrefab.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestNodeFrame.h"
#include "tests/support/TestReferences.h"
#include "tools/objectfile/ActionFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using W = ObjectFileWriter;

constexpr int kSpawnsPerFrame = 100;

// A running game with a template, a point to aim at and an action that
// spawns at the event's transform, aimed at the point, lobbed, with spread.
struct LaunchScene
{
    LaunchScene()
    {
        entityTemplate = scene.Template();
        mOCS target = mOCS::Identity();
        target.position = mVec3(5, 40, 2);
        ePoint* point = scene.Point(target);
        action = static_cast<gcDoEntitySpawn*>(gcDoEntitySpawn::New(scene.Pool(), nullptr));
        action->m_template.GetHelper().m_explicit = cHandle(entityTemplate);
        action->m_nPlacement = gcDoEntitySpawn::kAtEventLocation;
        action->m_nAimMode = gcDoEntitySpawn::kAimPoint;
        action->m_aimPoint.GetHelper().m_explicit = cHandle(point);
        Set(action->m_speed, 30.0f);
        Set(action->m_lobGravityScale, 1.0f);
        Set(action->m_headingSpread, 5.0f);
        Set(action->m_pitchSpread, 2.0f);
        Set(action->m_headingLimit, 60.0f);
        scene.params = gcEventParams(nullptr, nullptr, &eventFrame);
    }
    ~LaunchScene() { delete action; }
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }

    EntityActionScene scene{kSpawnsPerFrame * 0x4000};
    gcEntityTemplate* entityTemplate = nullptr;
    gcDoEntitySpawn* action = nullptr;
    mOCS eventFrame = mOCS::Identity();
};

// 100 spawns a frame, each placed and launched; the frame's spawns are
// destroyed and freed outside the timing.
void BM_EntitySpawn(benchmark::State& state)
{
    LaunchScene launch;
    EntityActionScene& scene = launch.scene;
    const gcDoEntitySpawn* a = launch.action;
    if (!scene.Ok())
        state.SkipWithError("the scene was not built");
    for (auto _ : state)
    {
        int placed = 0;
        scene.Run([&] {
            for (int i = 0; i < kSpawnsPerFrame; ++i)
                placed += a->Evaluate() != 0.0f;
        });
        state.PauseTiming();
        if (placed != kSpawnsPerFrame)
            state.SkipWithError("a spawn failed");
        scene.ClearSpawned();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSpawnsPerFrame);
}
BENCHMARK(BM_EntitySpawn)->Unit(benchmark::kMicrosecond);

// The launch alone (frame, aim, lob, spread, limits, snap, velocity) on
// entities already made, 100 a frame.
void BM_EntitySpawnLaunch(benchmark::State& state)
{
    LaunchScene launch;
    const gcDoEntitySpawn* a = launch.action;
    gcEntityTemplate* t = launch.entityTemplate;
    if (!launch.scene.Ok())
        state.SkipWithError("the scene was not built");
    std::vector<gcEntity*> entities;
    for (int i = 0; i < kSpawnsPerFrame; ++i)
        entities.push_back(t->CreateDynamicInstance(cGUID(), gcEntity::tInitialState(), -1, cHandleT<gcEntity>()));
    for (gcEntity* entity : entities)
        if (!entity)
            state.SkipWithError("an entity was not spawned");
    mOCS frame = mOCS::Identity();
    for (auto _ : state)
    {
        for (int i = 0; i < kSpawnsPerFrame; ++i)
        {
            frame.position.x = static_cast<float>(i);
            benchmark::DoNotOptimize(a->SpawnFrom(entities[i], frame, mVec3::Zero()));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSpawnsPerFrame);
}
BENCHMARK(BM_EntitySpawnLaunch)->Unit(benchmark::kMicrosecond);

constexpr int kRecords = 100000;

// One stored record of each entity action class in turn (the older
// versions of spawns, loops and casts among them): spawns, loops, finds,
// casts, activation, controllers, messages, moves, attachment, paths,
// animation, attacks, controller targets, physics, shapes, masks, skins,
// scale, material variables, sub-geometries, sounds and decals.
using RecordWriter = std::function<void(W&, int)>;
const std::vector<RecordWriter>& EntityRecordWriters()
{
    static const std::vector<RecordWriter> writers = [] {
        const auto number = [](float value) { return [value](W& o) { RefWriter::Constant(o, value); }; };
        const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
        const auto entityTemplate = [](W& o) { RefWriter::EntityTemplateBlock(o, RefWriter::EntityTemplate()); };
        const auto common = [](uint32_t version) {
            return [version](W& o) {
                RefWriter::Common c;
                c.version = version;
                RefWriter::CommonBlock(o, c);
            };
        };
        const auto entry = [](W& o) {
            RefWriter::Entry e;
            e.source = 1;
            RefWriter::EntryBlock(o, e);
        };
        std::vector<RecordWriter> all;
        all.push_back([=](W& w, int i) {
            ActionWriter::EntitySpawnFields f;
            f.version = 15 + static_cast<uint32_t>(i % 8);
            f.entityTemplate = entityTemplate;
            f.point = common(1);
            f.sourceEntity = entity;
            f.aimEntity = f.sourceEntity;
            f.aimPoint = f.point;
            f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
            f.sourceNode = "Hand";
            f.speed = number(10.0f);
            f.headingSpread = number(5.0f);
            f.offset[1] = number(1.0f);
            ActionWriter::EntitySpawn(w, f);
        });
        all.push_back([=](W& w, int i) {
            ActionWriter::EntityForEachFields f;
            f.version = 4 + static_cast<uint32_t>(i % 6);
            f.entityTemplate = entityTemplate;
            f.centerEntity = entity;
            f.radius = number(5.0f);
            ActionWriter::EntityForEach(w, f);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityAttachedFields f;
            f.entity = entity;
            f.entityTemplate = entityTemplate;
            ActionWriter::EntityFindAttached(w, f, 1);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityAttachedFields f;
            f.entity = entity;
            f.entityTemplate = entityTemplate;
            ActionWriter::EntityForEachAttached(w, f, ActionWriter::ListOf{});
        });
        all.push_back([=](W& w, int i) {
            ActionWriter::EntityCastRayFields f;
            f.version = 16 + static_cast<uint32_t>(i % 10);
            f.sourceEntity = entity;
            f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
            f.sourceNode = "Muzzle";
            f.length = number(10.0f);
            f.oldEntry = [](W& o) { RefWriter::EntryBlock(o, RefWriter::Entry()); };
            f.surface = [](W& o) {
                o.BeginBlock(1);
                o.BeginBlock(2).U8(0).U8(0);
                RefWriter::Handle(o, {});
                o.U32(0);
                o.EndBlock();
                RefWriter::Value(o);
                o.EndBlock();
            };
            ActionWriter::EntityCastRay(w, f);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityActivate a;
            a.entity = entity;
            a.time = number(0.5f);
            a.groupNumber = number(3.0f);
            ActionWriter::EntityActivateNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityActivatePartialController a;
            a.entity = entity;
            a.controller = entry;
            a.time = number(0.0f);
            ActionWriter::EntityActivatePartialControllerNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetPrimaryController a;
            a.entity = entity;
            a.controller = entry;
            ActionWriter::EntitySetPrimaryControllerNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySendMessage a;
            a.entity = entity;
            a.message = entry;
            ActionWriter::EntitySendMessageNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySendPartialControllerMessage a;
            a.entity = entity;
            a.controller = entry;
            a.message = entry;
            ActionWriter::EntitySendPartialControllerMessageNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityMoveTo a;
            a.entity = entity;
            a.point = common(1);
            a.targetEntity = entity;
            a.time = number(0.5f);
            a.camera = [](W& o) { RefWriter::CameraBlock(o, 6, RefWriter::Entity()); };
            ActionWriter::EntityMoveToNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityAttach a;
            a.child = entity;
            a.parent = entity;
            a.node = "Hand";
            a.launchSpeed = number(10.0f);
            ActionWriter::EntityAttachNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityAssignPath a;
            a.entity = entity;
            a.path = common(1);
            a.start = number(0.25f);
            ActionWriter::EntityAssignPathNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityPlayAnimation a;
            a.entity = entity;
            a.animation = common(2);
            a.startPhase = number(0.5f);
            ActionWriter::EntityPlayAnimationNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityPlayPartialBodyAnimation a;
            a.entity = entity;
            a.controller = entry;
            a.animation = common(2);
            ActionWriter::EntityPlayPartialBodyAnimationNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetAnimationBlendWeight a;
            a.entity = entity;
            a.weight = number(0.75f);
            a.time = number(0.25f);
            ActionWriter::EntitySetAnimationBlendWeightNode(w, a);
        });
        for (bool partialBody : {false, true})
            all.push_back([=](W& w, int) {
                ActionWriter::EntityAttack a;
                a.version = 6;
                a.partialBody = partialBody;
                a.entity = entity;
                a.attack = common(2);
                a.controller = [](W& o) { RefWriter::EntryBlock(o, RefWriter::Entry()); };
                ActionWriter::EntityAttackNode(w, a);
            });
        for (bool ik : {false, true})
            all.push_back([=](W& w, int) {
                ActionWriter::EntitySetControllerTarget a;
                a.ik = ik;
                a.entity = entity;
                a.controller = entry;
                a.targetEntity = entity;
                a.node = "Head";
                a.blendTime = number(0.5f);
                ActionWriter::EntitySetControllerTargetNode(w, a);
            });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetGeomCurveTarget a;
            a.entity = entity;
            a.point = common(1);
            a.targetEntity = entity;
            a.node = "Muzzle";
            ActionWriter::EntitySetGeomCurveTargetNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetAttractor a;
            a.entity = entity;
            a.attractor = entity;
            a.node = "Hand";
            a.nodeIndex = number(3.0f);
            ActionWriter::EntitySetAttractorNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityApplyImpulse a;
            a.entity = entity;
            a.heading = number(90.0f);
            a.strength = number(2.0f);
            a.colliderIndex = number(1.0f);
            a.radius = number(3.0f);
            a.otherEntity = entity;
            ActionWriter::EntityApplyImpulseNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityPhysicsOp a;
            a.entity = entity;
            a.value = number(1.0f);
            ActionWriter::EntityPhysicsOpNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetShape a;
            a.entity = entity;
            a.index = number(1.0f);
            ActionWriter::EntitySetShapeNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetCollisionMask a;
            a.entity = entity;
            a.copyFrom = entity;
            ActionWriter::EntitySetCollisionMaskNode(w, a);
        });
        all.push_back([=](W& w, int i) {
            ActionWriter::EntitySetSkin a;
            a.version = 6 + static_cast<uint32_t>(i % 4);
            a.entity = entity;
            a.skinIndex = number(1.0f);
            a.otherEntity = entity;
            a.skin = common(2);
            a.obsolete = number(0.0f);
            ActionWriter::EntitySetSkinNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetScale a;
            a.entity = entity;
            a.scale = number(2.0f);
            ActionWriter::EntitySetScaleNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySetMaterialVariable a;
            a.entity = entity;
            a.value = number(0.5f);
            ActionWriter::EntitySetMaterialVariableNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntitySubGeomOp a;
            a.entity = entity;
            a.subGeomIndex = number(1.0f);
            a.point = common(1);
            a.targetEntity = entity;
            a.targetNode = "Muzzle";
            a.value = number(1.0f);
            ActionWriter::EntitySubGeomOpNode(w, a);
        });
        all.push_back([=](W& w, int i) {
            ActionWriter::EntityPlaySound a;
            a.version = 5 + static_cast<uint32_t>(i % 4);
            a.entity = entity;
            a.channel = number(0.0f);
            a.soundEffect = common(2);
            a.time = number(0.5f);
            a.controller = number(1.0f);
            ActionWriter::EntityPlaySoundNode(w, a);
        });
        all.push_back([=](W& w, int i) {
            ActionWriter::DecalSpawn a;
            a.version = 3 + static_cast<uint32_t>(i % 3);
            a.size = number(2.0f);
            a.sprite = common(1);
            a.roll = number(30.0f);
            a.heading = number(10.0f);
            a.pitch = number(-80.0f);
            ActionWriter::DecalSpawnNode(w, a);
        });
        all.push_back([=](W& w, int) {
            ActionWriter::EntityDestroyDecals a;
            a.entity = entity;
            ActionWriter::EntityDestroyDecalsNode(w, a);
        });
        return all;
    }();
    return writers;
}

void MixedRecord(W& w, int i)
{
    const std::vector<RecordWriter>& writers = EntityRecordWriters();
    const int kinds = static_cast<int>(writers.size());
    writers[static_cast<size_t>(i % kinds)](w, i / kinds);
}

// 100,000 stored entity actions in one list, read whole.
void BM_EntityActionsRead(benchmark::State& state)
{
    W w;
    w.BeginBlock(1);
    ScriptWriter::List(w, kRecords, [](W& out) {
        for (int i = 0; i < kRecords; ++i)
            MixedRecord(out, i);
    });
    w.EndBlock();
    const std::vector<uint8_t> bytes = w.Finish();
    BenchDisc disc("entity-actions-bench", "actions.bin", bytes);
    cDynamicMemPool pool("entity actions bench", 256u << 20, 0);
    for (auto _ : state)
    {
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
        cFile file;
        if (file.Open("actions.bin"))
        {
            cReadBlock block(file, 0, false);
            holder->list.Read(block);
        }
        file.Close(false);
        state.PauseTiming();
        if (holder->list.GetSize() != kRecords)
            state.SkipWithError("the records did not all read");
        delete holder;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_EntityActionsRead)->Unit(benchmark::kMillisecond);

// Runs between two deliveries of the posted messages: each run posts one,
// and the message queue holds about 480 of them, so both sides post into a
// queue with room.
constexpr int kRunsPerDelivery = 100;

// A typical frame's list of entity actions on the frame's self object: send
// a message at once with two arguments, post one, activate, set the primary
// controller, activate a partial controller, play an animation with a start
// phase, snap the entity to a point with an offset, hang a second entity from
// it, set its scale and a material variable, and ask whether its first sound
// channel plays. Beside it the same work by direct calls on the entity, as
// game code would write it: the same entity (no reference to resolve), the
// same messages and effects, the same checks the actions make (whether this
// machine drives the entity and the child, whether the entity hangs from
// another before it is moved) and the same look-ups on the entity each run
// (its model, its sound channel). The list builds the pose through its
// angles (heading, pitch, roll), as the move action does; the direct side
// offsets the point's frame.
struct ActionListScene
{
    explicit ActionListScene(int count) : scene(0x100000, count > 1 ? 256u << 20 : 1u << 20)
    {
        eSoundEffect* effect = scene.SoundEffect();
        mOCS pointFrame = mOCS::Identity();
        pointFrame.position = mVec3(5, 6, 0);
        point = scene.Point(pointFrame);
        const std::vector<cEnumerationValue> names = scene.Enumeration(2);
        message = names.size() == 2 ? names[0] : cEnumerationValue();
        controller = names.size() == 2 ? names[1] : cEnumerationValue();
        animation = new eAnimation();
        animation->SetGUID(cGUID(0xBE5C, 1));
        cManager::Add(animation);
        child = &scene.Placed(mVec3(1, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            gcEntity* entity = &scene.PlacedOf(scene.AppearanceTemplate(), mVec3(static_cast<float>(i % 64), 0, 0));
            // The first channel plays an effect that goes on until it is stopped.
            entity->PlaySound(0, cHandleT<eSoundEffect>(effect), 0, false, nullptr, nullptr, 0, -1);
            entities.push_back(entity);
        }
        const gcEntityTemplate* entityTemplate = entities[0]->GetTemplate().Get();
        primary = entityTemplate ? entityTemplate->GetDefaultPrimaryController() : cEnumerationValue();
        BuildList();
    }
    ~ActionListScene()
    {
        delete holder;
        cManager::Remove(animation);
        delete animation;
    }

    void BuildList()
    {
        cMemPool* pool = scene.Pool();
        auto name = [](gcDesiredEnumerationEntry& entry, const cEnumerationValue& value) {
            entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
            entry.GetSelector().m_value = value;
        };
        auto* send = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
        name(send->m_message, message);
        send->m_arguments.InsertAt(0, RefBuild::Constant(pool, 3.0f));
        send->m_arguments.InsertAt(1, RefBuild::Constant(pool, 7.0f));
        auto* post = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
        name(post->m_message, message);
        post->m_nDeliveryMode = gcDoEntitySendMessage::kPost;
        auto* activate = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(pool, nullptr));
        activate->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
        activate->m_nScope = gcDoEntityActivate::kScopeEntity;
        activate->m_fadeTime.SetValue(RefBuild::Constant(pool, 0.0f));
        auto* select = static_cast<gcDoEntitySetPrimaryController*>(gcDoEntitySetPrimaryController::New(pool, nullptr));
        name(select->m_controller, primary);
        auto* partial =
            static_cast<gcDoEntityActivatePartialController*>(gcDoEntityActivatePartialController::New(pool, nullptr));
        name(partial->m_controller, controller);
        auto* play = static_cast<gcDoEntityPlayAnimation*>(gcDoEntityPlayAnimation::New(pool, nullptr));
        play->m_animation.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        play->m_animation.GetHelper().m_explicit = cHandle(animation);
        play->m_startPhase.SetValue(RefBuild::Constant(pool, 0.5f));
        auto* move = static_cast<gcDoEntityMoveToPoint*>(gcDoEntityMoveToPoint::New(pool, nullptr));
        move->m_point.GetHelper().m_explicit = cHandle(point);
        move->m_offset[1].SetValue(RefBuild::Constant(pool, 2.0f));
        auto* attach = static_cast<gcDoEntityAttach*>(gcDoEntityAttach::New(pool, nullptr));
        attach->m_child.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        attach->m_child.GetHelper().m_explicit = cHandle(child);
        attach->m_parent.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
        auto* scale = static_cast<gcDoEntitySetScale*>(gcDoEntitySetScale::New(pool, nullptr));
        scale->m_scale.SetValue(RefBuild::Constant(pool, 1.5f));
        auto* variable = static_cast<gcDoEntitySetMaterialVariable*>(gcDoEntitySetMaterialVariable::New(pool, nullptr));
        variable->m_value.SetValue(RefBuild::Constant(pool, 0.5f));
        variable->m_nIndex = 2;
        auto* playing = static_cast<gcDoEntityPlaySound*>(gcDoEntityPlaySound::New(pool, nullptr));
        playing->m_nMode = gcDoEntityPlaySound::kModeIsPlaying;
        playing->m_channel.SetValue(RefBuild::Constant(pool, 0.0f));
        // The list of an owner, as an event's body.
        holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(pool, nullptr));
        bool built = scene.Ok() && point && cHandle(animation).Get() == animation;
        for (gcAction* action : std::initializer_list<gcAction*>{send, post, activate, select, partial, play, move,
                                                                 attach, scale, variable, playing})
        {
            built = holder->list.Insert(actions, action) == actions && built;
            ++actions;
        }
        ok = built;
    }

    // The list with entity as the frame's self object.
    void RunList(gcEntity* entity)
    {
        scene.params = gcEventParams(entity);
        scene.Run([&] { benchmark::DoNotOptimize(holder->list.Evaluate()); });
    }
    // The same work by direct calls, in the same kind of frame.
    void RunDirect(gcEntity* entity)
    {
        scene.params = gcEventParams(entity);
        scene.Run([&] {
            gcEventParams params(nullptr, nullptr, scene.params.m_pTransform);
            benchmark::DoNotOptimize(entity->Send(message, params, gcEventStackData(3.0f, 7.0f, 0.0f, 0.0f)));
            entity->Post(message, params, gcEventStackData());
            const bool local = entity->IsLocallyControlled();
            if (local)
            {
                entity->Activate(true);
                entity->FadeIn(0, true);
                entity->SetPrimaryController(primary);
                entity->ActivatePartialController(controller, true, -1);
                entity->PlayAnimation(cHandleT<eAnimation>(animation), 0.5f);
                if (!entity->IsAttached())
                {
                    mOCS pose = point->m_frame;
                    pose.position.AddScaled(pose.basis.forward, 2.0f);
                    entity->SnapTo(pose, true, true);
                }
            }
            if (child->IsLocallyControlled())
                child->AttachToParent(entity, -1, mOCS::Identity(), false);
            if (eDynamicModel* model = local ? entity->GetModel() : nullptr)
            {
                model->SetScale(1.5f, gcDoEntitySetScale::kAxesAll);
                if (model->GetMaterialVariables().z != 0.5f)
                {
                    mVec4 variables = model->GetMaterialVariables();
                    variables.z = 0.5f;
                    model->SetMaterialVariables(variables);
                }
            }
            const eSound* channel = entity->GetSoundChannel(0);
            benchmark::DoNotOptimize(channel && channel->IsPlaying());
        });
    }

    // What a frame over every entity leaves: the messages posted, each
    // entity's place, scale, material variable and playing channel, and the
    // child hanging from the last one.
    using Outcome = std::vector<std::tuple<float, float, float, float, float, bool>>;
    Outcome State() const
    {
        Outcome out;
        for (const gcEntity* entity : entities)
        {
            const mVec3& at = entity->GetLocalToWorld().position;
            const eDynamicModel* model = entity->GetModel();
            const eSound* channel = entity->GetSoundChannel(0);
            out.emplace_back(at.x, at.y, at.z, model ? model->GetScale() : 0.0f,
                             model ? model->GetMaterialVariables().z : 0.0f, channel && channel->IsPlaying());
        }
        out.emplace_back(static_cast<float>(gcEntity::s_nMsgQueue), 0.0f, 0.0f, 0.0f, 0.0f,
                         child->GetParent() == entities.back());
        return out;
    }
    // Puts every entity back where it stood, unscaled, the child free.
    void Reset()
    {
        gcEntity::ProcessQueuedMessages();
        child->Detach(false);
        for (size_t i = 0; i < entities.size(); ++i)
        {
            mOCS frame = mOCS::Identity();
            frame.position = mVec3(static_cast<float>(i % 64), 0, 0);
            entities[i]->SnapTo(frame, true, true);
            entities[i]->GetModel()->SetScale(1.0f, gcDoEntitySetScale::kAxesAll);
            entities[i]->GetModel()->SetMaterialVariables(mVec4(0, 0, 0, 0));
        }
    }
    // One frame each way from the same start leaves the same state, and the
    // list did what it says (the child hangs, the scale is 1.5, the channel
    // plays).
    bool SameOutcome()
    {
        const auto frame = [&](bool byList) {
            Reset();
            for (size_t i = 0; i < entities.size(); ++i)
            {
                if (i > 0 && i % kRunsPerDelivery == 0)
                    gcEntity::ProcessQueuedMessages();
                if (byList)
                    RunList(entities[i]);
                else
                    RunDirect(entities[i]);
            }
            return State();
        };
        const Outcome byList = frame(true);
        const Outcome byCalls = frame(false);
        gcEntity::ProcessQueuedMessages();
        return ok && byList == byCalls && std::get<5>(byList.back()) && std::get<3>(byList[0]) == 1.5f &&
               std::get<5>(byList[0]);
    }

    EntityActionScene scene;
    std::vector<gcEntity*> entities;
    gcEntity* child = nullptr;
    ePoint* point = nullptr;
    cEnumerationValue message;
    cEnumerationValue controller;
    cEnumerationValue primary;
    eAnimation* animation = nullptr;
    cTestFrameAction* holder = nullptr;
    int actions = 0;
    bool ok = false;
};

// runs runs a timed pass, over the entities in turn, each way, in turns of
// kRunsPerDelivery runs (the list first in even turns, the direct calls
// first in odd ones); the posted messages are delivered outside the timing
// after each turn. Sets the counters of actions per second both ways and the
// list's cost over the direct calls by the wall clock and by the thread's
// CPU time; answers the CPU seconds of each way.
std::pair<double, double> RunListPair(benchmark::State& state, ActionListScene& list, int runs)
{
    if (!list.SameOutcome())
        state.SkipWithError("the list and the direct calls leave different states");
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(list.entities.size());
    double listSeconds = 0.0;
    double directSeconds = 0.0;
    double listCpu = 0.0;
    double directCpu = 0.0;
    int turn = 0;
    const auto timeTurn = [&](int from, int to, bool byList) {
        const double c0 = ThreadCpuSeconds();
        const auto t0 = Clock::now();
        for (int i = from; i < to; ++i)
        {
            gcEntity* entity = list.entities[static_cast<size_t>(i % count)];
            if (byList)
                list.RunList(entity);
            else
                list.RunDirect(entity);
        }
        const auto t1 = Clock::now();
        const double c1 = ThreadCpuSeconds();
        state.PauseTiming();
        gcEntity::ProcessQueuedMessages();
        state.ResumeTiming();
        (byList ? listSeconds : directSeconds) += std::chrono::duration<double>(t1 - t0).count();
        (byList ? listCpu : directCpu) += c1 - c0;
    };
    for (auto _ : state)
    {
        for (int from = 0; from < runs; from += kRunsPerDelivery, ++turn)
        {
            const int to = std::min(runs, from + kRunsPerDelivery);
            timeTurn(from, to, turn % 2 == 0);
            timeTurn(from, to, turn % 2 != 0);
        }
    }
    const double total = static_cast<double>(state.iterations()) * runs * list.actions;
    state.counters["list_actions_per_s"] = listSeconds > 0.0 ? total / listSeconds : 0.0;
    state.counters["direct_calls_per_s"] = directSeconds > 0.0 ? total / directSeconds : 0.0;
    state.counters["list_over_direct"] = directSeconds > 0.0 ? listSeconds / directSeconds : 0.0;
    state.counters["list_over_direct_cpu"] = directCpu > 0.0 ? listCpu / directCpu : 0.0;
    return {listCpu, directCpu};
}

// The list on one entity, 500 runs a timed pass each way.
void BM_EntityActionList(benchmark::State& state)
{
    ActionListScene list(1);
    RunListPair(state, list, 500);
}
BENCHMARK(BM_EntityActionList)->Unit(benchmark::kMicrosecond);

// A frame that runs the list once on each of 100, 1,000 or 4,000 entities,
// and the direct calls on each of them; also the CPU time per frame and per
// entity each way.
void BM_EntityActionListEntities(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ActionListScene list(count);
    const auto [listCpu, directCpu] = RunListPair(state, list, count);
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0)
    {
        state.counters["list_us_per_frame"] = listCpu / frames * 1e6;
        state.counters["direct_us_per_frame"] = directCpu / frames * 1e6;
        state.counters["list_ns_per_entity"] = listCpu / (frames * count) * 1e9;
        state.counters["direct_ns_per_entity"] = directCpu / (frames * count) * 1e9;
    }
}
BENCHMARK(BM_EntityActionListEntities)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
constexpr int kGroupEntities = 4000;
constexpr int kGroupPrefabs = 500;

// One group activation (scope 1) over the map and both region slots: 4,000
// placed entities and 500 prefabs of one entity each, spread over the three
// places; every other entity and prefab is in the selected group. Nothing
// is indexed by group: every evaluation walks them all.
void BM_EntityActivateGroup(benchmark::State& state)
{
    EntityActionScene scene(0x100000, 256u << 20);
    scene.Regions(64u << 20);
    bool built = scene.RegionsOk();
    for (int i = 0; built && i < kGroupEntities; ++i)
        scene.GroupEntity(i % 3, (i & 1) ? 0x1 : 0x2);
    for (int i = 0; built && i < kGroupPrefabs; ++i)
        built = scene.EntityPrefab(i % 3, (i & 1) ? 0x1 : 0x4, 1) != nullptr;
    auto* activate = static_cast<gcDoEntityActivate*>(gcDoEntityActivate::New(scene.Pool(), nullptr));
    activate->m_nScope = gcDoEntityActivate::kScopeGroupMask;
    activate->m_nGroupMask = 0x1;
    activate->m_nOperation = gcDoEntityActivate::kActivate;
    activate->m_fadeTime.SetValue(RefBuild::Constant(scene.Pool(), 0.0f));
    if (!built || !scene.Ok())
        state.SkipWithError("the scene was not built");
    for (auto _ : state)
        scene.Run([&] { benchmark::DoNotOptimize(activate->Evaluate()); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kGroupEntities + kGroupPrefabs));
    delete activate;
}
BENCHMARK(BM_EntityActivateGroup)->Unit(benchmark::kMicrosecond);
} // namespace
