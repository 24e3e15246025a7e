// The entity-state message, the network game's most frequent one: the
// owner writes an entity's update (full replication) and a client reads it
// and applies it, beside the same message carried by protobuf's coded
// streams (benchmarks only): the same fields taken from the entity, written,
// read and put back into it. Ours packs bits and checksums every group, so
// it is allowed up to twice protobuf's time; it must be no larger on the
// wire.
#include "bench/PeerRatio.h"
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcFloatSet.h"
#include "math/mBasis.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstdint>
#include <cstring>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
constexpr nwConnectionHandle kHostLink = 0x10100;

// A running map and an entity of a template with three variables, three
// timers and time-since stamps, three relationship slots and a model: its
// update carries the variables, relationships, clocks, model and placement
// groups (five, with full replication).
class EntityStateScene
{
public:
    EntityStateScene()
    {
        map = cPoolNew<gcMap>(&m_mapPool);
        map->AddFlags(cObject::kFlagLoaded);
        map->SetFlag(gcMap::kFlagRunning, true);
        values = static_cast<cEnumeration*>(cEnumeration::New(&m_pool, nullptr));
        values->SetGUID(cGUID(0xB0, 1));
        values->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 3; ++i)
        {
            cEnumerationValue value;
            values->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        values->AddFlags(cObject::kFlagLoaded);
        cManager::Add(values);
        model = static_cast<TestEntityModelTemplate*>(TestEntityModelTemplate::New(&m_pool, nullptr));
        model->SetGUID(cGUID(0xB0, 2));
        // Loaded, so that the relationship to it reads back.
        model->AddFlags(cObject::kFlagLoaded);
        cManager::Add(model);
        entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&m_pool, nullptr));
        entityTemplate->SetGUID(cGUID(0xB0, 3));
        entityTemplate->SetGeomTemplate(cHandleT<eGeomTemplate>(model));
        auto* variables = static_cast<gcFloatSet*>(gcFloatSet::New(&m_pool, entityTemplate));
        variables->SetEnumeration(values);
        variables->SetSize(3);
        entityTemplate->GetVariableSets().InsertAt(0, variables);
        for (cArray<cHandleT<cEnumeration>>* sets : {&entityTemplate->GetTimerSets(), &entityTemplate->GetTimeSinceSets(),
                                                      &entityTemplate->GetRelationshipSets()})
        {
            sets->SetSize(1);
            (*sets)[0] = cHandleT<cEnumeration>(values);
        }
        entityTemplate->Reset(&m_pool, false);
        entityTemplate->AddFlags(cObject::kFlagLoaded);
        cManager::Add(entityTemplate);

        entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
        entity->SetGUID(cGUID(0xB1, 7));
        cManager::Add(entity);
        entity->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
        entity->Reset(&m_pool, false);
        entity->AddFlags(cObject::kFlagLoaded);
        entity->AddToWorld(&m_world);
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
        entity->SetNetClientId(0, 0);
        for (int i = 0; i < 3; ++i)
        {
            entity->GetVariables()[0][i] = 0.5f + static_cast<float>(i) * 1.25f;
            entity->GetRelationshipTable()[0][i] = cHandle(i == 1 ? static_cast<cObject*>(model) : entityTemplate);
            entity->SetTimer(values->Get(i), 600 * (i + 1));
        }
        mOCS pose = mOCS::Identity();
        pose.basis.SetHPR(30.0f, 5.0f, 0.0f);
        pose.position.Set(120.5f, -4.25f, 33.0f);
        entity->SnapTo(pose, true, true);

        m_savedFlags = gcNetGame::s_nFlags;
        m_savedClient = gcNetGame::s_nClientId;
        m_savedServer = gcNetGame::s_hServerConnection;
        gcNetGame::s_hServerConnection = kHostLink;
    }
    ~EntityStateScene()
    {
        gcNetGame::s_nFlags = m_savedFlags;
        gcNetGame::s_nClientId = m_savedClient;
        gcNetGame::s_hServerConnection = m_savedServer;
        gcEntity::RemoveAllInactive();
        delete entity;
        delete map;
        // The pool goes with the scene: nothing of it stays registered.
        for (cObject* object : {static_cast<cObject*>(entityTemplate), static_cast<cObject*>(model),
                                static_cast<cObject*>(values)})
            cManager::Remove(object);
    }

    // The host writes the update: the bits.
    int Write(uint8_t* buffer, int size) const
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;
        gcNetGame::s_nClientId = 0;
        cOutStream out(buffer, size);
        out.written = true;
        gcMsgUpdateEntityState(cHandleT<gcEntity>(entity), true).Write(out, 0, nwAddress(), 0);
        return out.GetCurrentOffset();
    }
    // Client 1 reads it from its host: true when it took the entity.
    bool Read(const uint8_t* buffer, int bytes) const
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_nClientId = 1;
        cInStream in(buffer, bytes);
        gcMsgUpdateEntityState message;
        message.Read(in, 0, nwAddress(), kHostLink);
        return message.m_entity.Get() == entity;
    }

    gcMap* map = nullptr;
    cEnumeration* values = nullptr;
    TestEntityModelTemplate* model = nullptr;
    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* entity = nullptr;

private:
    cDynamicMemPool m_pool{"bench entity state", 2u << 20, 0};
    cDynamicMemPool m_mapPool{"bench entity state map", 1u << 20, 0};
    eWorld m_world;
    uint32_t m_savedFlags = 0;
    int32_t m_savedClient = 0;
    nwConnectionHandle m_savedServer = 0;
};

// The peer: the same message carried by protobuf's coded streams
// (CodedOutputStream / CodedInputStream, no field tags: both sides know the
// order, as ours does). It takes every field ours writes from the entity
// while timed, in the same order and of the same kinds: the header (full,
// key, dynamic), a varint of the groups present (where ours spends a bit a
// group), then per present group its fields and its 16-bit check (the
// check values ours computed, carried not computed: ours runs a CRC on
// top). Flags and small integers are varints (signed ones zigzag), keys
// are varints, floats are fixed 32-bit, which is how protobuf carries
// them. Read, it finds the entity and the related objects by key as ours
// does and puts the variables, relationships, timers and pose back into
// the entity (the state and model flags are decoded, not applied: a part
// of ours' work the peer is spared).
struct ProtoFields
{
    uint32_t full = 1;
    uint32_t key = 0;
    uint32_t dynamic = 0;
    uint32_t groups = 0;
    // Variables: changed from the template's value, and the value.
    uint32_t changed[3] = {};
    float variables[3] = {};
    uint32_t relationships[3] = {};
    // Clocks: time since and timers, in ticks.
    int32_t since[3] = {};
    int32_t timers[3] = {};
    // State: active, wants activation, first update, destroyed,
    // originator key, owner client id (signed), has parent, age.
    uint32_t state[5] = {};
    int32_t clientId = 0;
    uint32_t hasParent = 0;
    int32_t age = 0;
    // Model: colliders destroyed, skin, scaled, no material variables.
    uint32_t model[4] = {};
    float timeScale = 1.0f;
    // Placement: no parent, mesh state, selected controller (signed), pose.
    uint32_t noParent = 1;
    uint32_t meshState = 0;
    int32_t selected = -1;
    float pose[6] = {};
    uint32_t checks[6] = {};
};

// The groups ours writes for the scene's entity, in order: variables,
// relationships, clocks, state, model, placement.
constexpr uint32_t kProtoGroups = 0x3F;

// What the peer reads from the entity to write.
struct ProtoSource
{
    gcEntity* entity = nullptr;
    const gcFloatSet* defaults = nullptr;
    cEnumerationValue entries[3];
    uint32_t checks[6] = {};
};

void Gather(const ProtoSource& source, ProtoFields& f)
{
    gcEntity& entity = *source.entity;
    f.full = 1;
    f.key = entity.GetKey().GetKey();
    f.dynamic = entity.IsDynamic();
    f.groups = kProtoGroups;
    for (int i = 0; i < 3; ++i)
    {
        f.variables[i] = entity.GetVariables()[0][i];
        f.changed[i] = f.variables[i] != source.defaults->Get(i);
        const cObject* related = entity.GetRelationshipTable()[0][i].Get();
        f.relationships[i] = related ? related->GetKey().GetKey() : 0;
        f.since[i] = static_cast<int32_t>(entity.GetTimeSince(source.entries[i]));
        f.timers[i] = static_cast<int32_t>(entity.GetTimer(source.entries[i]));
    }
    const gcEntity* originator = entity.GetOriginator();
    f.state[0] = entity.IsActive();
    f.state[1] = entity.WantsActivation();
    f.state[2] = entity.NeedsInitialUpdate();
    f.state[3] = entity.IsMarkedForDestroy();
    f.state[4] = originator ? originator->GetKey().GetKey() : 0;
    f.clientId = entity.GetNetClientId();
    f.hasParent = entity.GetParent() != nullptr;
    f.age = static_cast<int32_t>(entity.GetAge());
    const eDynamicModel* model = entity.GetModel();
    f.model[0] = model && model->GetNumColliderStates() > 0;
    f.model[1] = model && model->GetSkin().cHandle::Get();
    f.model[2] = model && model->GetScale() != 1.0f;
    const mVec4 materials = model ? model->GetMaterialVariables() : mVec4(0.0f, 0.0f, 0.0f, 0.0f);
    f.model[3] = materials.x == 0.0f && materials.y == 0.0f && materials.z == 0.0f && materials.w == 0.0f;
    f.timeScale = entity.GetTimeScale();
    f.noParent = entity.GetParent() == nullptr;
    f.meshState = model ? static_cast<uint32_t>(model->GetMeshState()) : 0u;
    f.selected = entity.GetPrimaryControllerIndex();
    const mOCS& pose = entity.GetLocalToWorld();
    f.pose[0] = pose.position.x;
    f.pose[1] = pose.position.y;
    f.pose[2] = pose.position.z;
    pose.basis.GetHPR(&f.pose[3], &f.pose[4], &f.pose[5]);
    std::memcpy(f.checks, source.checks, sizeof f.checks);
}

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

void ProtoWriteFloat(CodedOutputStream& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    out.WriteLittleEndian32(bits);
}

bool ProtoReadFloat(CodedInputStream& in, float& v)
{
    uint32_t bits = 0;
    const bool ok = in.ReadLittleEndian32(&bits);
    std::memcpy(&v, &bits, 4);
    return ok;
}

void ProtoWriteSigned(CodedOutputStream& out, int32_t v)
{
    out.WriteVarint32(google::protobuf::internal::WireFormatLite::ZigZagEncode32(v));
}

bool ProtoReadSigned(CodedInputStream& in, int32_t& v)
{
    uint32_t raw = 0;
    const bool ok = in.ReadVarint32(&raw);
    v = google::protobuf::internal::WireFormatLite::ZigZagDecode32(raw);
    return ok;
}

int ProtoWrite(const ProtoFields& f, uint8_t* buffer, int size)
{
    google::protobuf::io::ArrayOutputStream array(buffer, size);
    CodedOutputStream out(&array);
    out.WriteVarint32(f.full);
    out.WriteVarint32(f.key);
    out.WriteVarint32(f.dynamic);
    out.WriteVarint32(f.groups);
    for (int i = 0; i < 3; ++i)
    {
        out.WriteVarint32(f.changed[i]);
        if (f.changed[i])
            ProtoWriteFloat(out, f.variables[i]);
    }
    out.WriteVarint32(f.checks[0]);
    for (uint32_t key : f.relationships)
        out.WriteVarint32(key);
    out.WriteVarint32(f.checks[1]);
    for (int32_t v : f.since)
        ProtoWriteSigned(out, v);
    for (int32_t v : f.timers)
        ProtoWriteSigned(out, v);
    out.WriteVarint32(f.checks[2]);
    for (uint32_t v : f.state)
        out.WriteVarint32(v);
    ProtoWriteSigned(out, f.clientId);
    out.WriteVarint32(f.hasParent);
    ProtoWriteSigned(out, f.age);
    out.WriteVarint32(f.checks[3]);
    for (uint32_t v : f.model)
        out.WriteVarint32(v);
    ProtoWriteFloat(out, f.timeScale);
    out.WriteVarint32(f.checks[4]);
    out.WriteVarint32(f.noParent);
    out.WriteVarint32(f.meshState);
    ProtoWriteSigned(out, f.selected);
    for (float v : f.pose)
        ProtoWriteFloat(out, v);
    out.WriteVarint32(f.checks[5]);
    return static_cast<int>(out.ByteCount());
}

bool ProtoRead(ProtoFields& f, const uint8_t* buffer, int bytes)
{
    CodedInputStream in(buffer, bytes);
    bool ok = in.ReadVarint32(&f.full) && in.ReadVarint32(&f.key) && in.ReadVarint32(&f.dynamic) &&
              in.ReadVarint32(&f.groups);
    for (int i = 0; i < 3; ++i)
    {
        ok = ok && in.ReadVarint32(&f.changed[i]);
        if (f.changed[i])
            ok = ok && ProtoReadFloat(in, f.variables[i]);
    }
    ok = ok && in.ReadVarint32(&f.checks[0]);
    for (uint32_t& key : f.relationships)
        ok = ok && in.ReadVarint32(&key);
    ok = ok && in.ReadVarint32(&f.checks[1]);
    for (int32_t& v : f.since)
        ok = ok && ProtoReadSigned(in, v);
    for (int32_t& v : f.timers)
        ok = ok && ProtoReadSigned(in, v);
    ok = ok && in.ReadVarint32(&f.checks[2]);
    for (uint32_t& v : f.state)
        ok = ok && in.ReadVarint32(&v);
    ok = ok && ProtoReadSigned(in, f.clientId) && in.ReadVarint32(&f.hasParent) && ProtoReadSigned(in, f.age) &&
         in.ReadVarint32(&f.checks[3]);
    for (uint32_t& v : f.model)
        ok = ok && in.ReadVarint32(&v);
    ok = ok && ProtoReadFloat(in, f.timeScale) && in.ReadVarint32(&f.checks[4]);
    ok = ok && in.ReadVarint32(&f.noParent) && in.ReadVarint32(&f.meshState) && ProtoReadSigned(in, f.selected);
    for (float& v : f.pose)
        ok = ok && ProtoReadFloat(in, v);
    ok = ok && in.ReadVarint32(&f.checks[5]);
    return ok;
}

// Puts what was read back into the entity found by its key: true when it
// took it.
bool ProtoApply(const ProtoSource& source, const ProtoFields& f)
{
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(f.key);
    if (!entity)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        entity->GetVariables()[0][i] = f.changed[i] ? f.variables[i] : source.defaults->Get(i);
        cObject* related = f.relationships[i] ? cManager::Find(cObjectKey(f.relationships[i])) : nullptr;
        entity->GetRelationshipTable()[0][i] = related && related->IsLoaded() ? cHandle(related) : cHandle();
        entity->SetTimer(source.entries[i], cTimeValue(f.timers[i]));
    }
    mOCS pose = mOCS::Identity();
    pose.position.Set(f.pose[0], f.pose[1], f.pose[2]);
    pose.basis.SetHPR(f.pose[3], f.pose[4], f.pose[5]);
    entity->SnapTo(pose, true, false);
    return true;
}

ProtoSource SourceOf(EntityStateScene& scene)
{
    ProtoSource source;
    source.entity = scene.entity;
    source.defaults = scene.entityTemplate->GetVariableSets()[0];
    for (int i = 0; i < 3; ++i)
    {
        source.entries[i] = scene.values->Get(i);
        source.checks[i] = 0xA000u + static_cast<uint32_t>(i) * 0x111u;
        source.checks[i + 3] = 0xA333u + static_cast<uint32_t>(i) * 0x111u;
    }
    return source;
}

// One message of the peer: written from the entity, read and put back.
bool ProtoRoundTrip(const ProtoSource& source, uint8_t* buffer, int size, int& bytes)
{
    ProtoFields out;
    Gather(source, out);
    bytes = ProtoWrite(out, buffer, size);
    ProtoFields back;
    return ProtoRead(back, buffer, bytes) && ProtoApply(source, back);
}

// Ours: the host writes the entity's update message, the client reads it
// and applies it to the entity (the message's Write and Read whole, as the
// network game runs them; the scene is made once, outside the timing).
void BM_EncodeDecodeEntityState(benchmark::State& state)
{
    EntityStateScene scene;
    uint8_t buffer[1024];
    int bits = 0;
    int64_t taken = 0;
    for (auto _ : state)
    {
        bits = scene.Write(buffer, sizeof buffer);
        taken += scene.Read(buffer, (bits + 7) / 8) ? 1 : 0;
        benchmark::DoNotOptimize(buffer);
    }
    if (taken != state.iterations())
        state.SkipWithError("the client did not take the entity");
    state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bits/msg"] = bits;

    const ProtoSource source = SourceOf(scene);
    uint8_t proto[256];
    int protoBytes = 0;
    if (!ProtoRoundTrip(source, proto, sizeof proto, protoBytes))
        state.SkipWithError("the protobuf peer did not take the entity");
    state.counters["protobuf bits/msg"] = protoBytes * 8;
    SetPeerRatio(
        state, "vs protobuf",
        [&] {
            for (int i = 0; i < 2000; ++i)
            {
                const int written = scene.Write(buffer, sizeof buffer);
                benchmark::DoNotOptimize(scene.Read(buffer, (written + 7) / 8));
            }
        },
        [&] {
            for (int i = 0; i < 2000; ++i)
            {
                benchmark::DoNotOptimize(ProtoRoundTrip(source, proto, sizeof proto, protoBytes));
                benchmark::DoNotOptimize(proto);
            }
        });
}
BENCHMARK(BM_EncodeDecodeEntityState);

// The peer alone: the same message through protobuf's coded streams,
// written from the entity, read and put back.
void BM_ProtobufEncodeDecode(benchmark::State& state)
{
    EntityStateScene scene;
    const ProtoSource source = SourceOf(scene);
    uint8_t buffer[256];
    int bytes = 0;
    int64_t taken = 0;
    for (auto _ : state)
    {
        taken += ProtoRoundTrip(source, buffer, sizeof buffer, bytes) ? 1 : 0;
        benchmark::DoNotOptimize(buffer);
    }
    if (taken != state.iterations())
        state.SkipWithError("the protobuf peer did not take the entity");
    state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bits/msg"] = bytes * 8;
}
BENCHMARK(BM_ProtobufEncodeDecode);
} // namespace

#pragma GCC diagnostic pop
