// The entity-state message, the network game's most frequent one: the
// owner writes an entity's update (full replication) and a client reads it
// and applies it, beside the same field values written and read as
// protobuf varints (CodedOutputStream / CodedInputStream; benchmarks only).
// Ours packs bits and checksums every group, so it is allowed up to twice
// protobuf's time; it must be no larger on the wire.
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
#include "game/net/gcNetGame.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcFloatSet.h"
#include "math/mBasis.h"
#include "tests/support/TestEntity.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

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

// The same field values as protobuf writes them: key, full and dynamic
// flags, the three variables, relationship keys and timers, the pose's
// position and angles, and a 16-bit check per group (varints; floats as
// fixed 32-bit, which is how protobuf carries them).
struct ProtoFields
{
    uint32_t key = 0;
    uint32_t full = 1;
    uint32_t dynamic = 0;
    float variables[3] = {};
    uint32_t relationships[3] = {};
    uint32_t timers[3] = {};
    float pose[6] = {};
    uint32_t checks[5] = {};
};

ProtoFields FieldsOf(gcEntity& entity)
{
    ProtoFields f;
    f.key = entity.GetKey().GetKey();
    for (int i = 0; i < 3; ++i)
    {
        f.variables[i] = entity.GetVariables()[0][i];
        const cObject* related = entity.GetRelationshipTable()[0][i].Get();
        f.relationships[i] = related ? related->GetKey().GetKey() : 0;
        f.timers[i] = 600u * static_cast<uint32_t>(i + 1);
    }
    const mOCS& pose = entity.GetLocalToWorld();
    pose.basis.GetHPR(&f.pose[3], &f.pose[4], &f.pose[5]);
    f.pose[0] = pose.position.x;
    f.pose[1] = pose.position.y;
    f.pose[2] = pose.position.z;
    for (int i = 0; i < 5; ++i)
        f.checks[i] = 0xA000u + static_cast<uint32_t>(i) * 0x111u;
    return f;
}

template <size_t N>
void ProtoWriteFloats(google::protobuf::io::CodedOutputStream& out, const float (&values)[N])
{
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        out.WriteLittleEndian32(bits);
    }
}

template <size_t N>
void ProtoWriteVarints(google::protobuf::io::CodedOutputStream& out, const uint32_t (&values)[N])
{
    for (uint32_t v : values)
        out.WriteVarint32(v);
}

template <size_t N>
bool ProtoReadFloats(google::protobuf::io::CodedInputStream& in, float (&values)[N])
{
    bool ok = true;
    for (float& v : values)
    {
        uint32_t bits = 0;
        ok = ok && in.ReadLittleEndian32(&bits);
        std::memcpy(&v, &bits, 4);
    }
    return ok;
}

template <size_t N>
bool ProtoReadVarints(google::protobuf::io::CodedInputStream& in, uint32_t (&values)[N])
{
    bool ok = true;
    for (uint32_t& v : values)
        ok = ok && in.ReadVarint32(&v);
    return ok;
}

int ProtoWrite(const ProtoFields& f, uint8_t* buffer, int size)
{
    google::protobuf::io::ArrayOutputStream array(buffer, size);
    google::protobuf::io::CodedOutputStream out(&array);
    out.WriteVarint32(f.key);
    out.WriteVarint32(f.full);
    out.WriteVarint32(f.dynamic);
    ProtoWriteFloats(out, f.variables);
    ProtoWriteVarints(out, f.relationships);
    ProtoWriteVarints(out, f.timers);
    ProtoWriteFloats(out, f.pose);
    ProtoWriteVarints(out, f.checks);
    return static_cast<int>(out.ByteCount());
}

bool ProtoRead(ProtoFields& f, const uint8_t* buffer, int bytes)
{
    google::protobuf::io::CodedInputStream in(buffer, bytes);
    bool ok = in.ReadVarint32(&f.key) && in.ReadVarint32(&f.full) && in.ReadVarint32(&f.dynamic);
    ok = ProtoReadFloats(in, f.variables) && ok;
    ok = ProtoReadVarints(in, f.relationships) && ok;
    ok = ProtoReadVarints(in, f.timers) && ok;
    ok = ProtoReadFloats(in, f.pose) && ok;
    ok = ProtoReadVarints(in, f.checks) && ok;
    return ok;
}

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

    const ProtoFields fields = FieldsOf(*scene.entity);
    uint8_t proto[256];
    int protoBytes = ProtoWrite(fields, proto, sizeof proto);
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
                protoBytes = ProtoWrite(fields, proto, sizeof proto);
                ProtoFields back;
                benchmark::DoNotOptimize(ProtoRead(back, proto, protoBytes));
                benchmark::DoNotOptimize(back);
            }
        });
}
BENCHMARK(BM_EncodeDecodeEntityState);

void BM_ProtobufEncodeDecode(benchmark::State& state)
{
    EntityStateScene scene;
    const ProtoFields fields = FieldsOf(*scene.entity);
    uint8_t buffer[256];
    int bytes = 0;
    for (auto _ : state)
    {
        bytes = ProtoWrite(fields, buffer, sizeof buffer);
        ProtoFields back;
        benchmark::DoNotOptimize(ProtoRead(back, buffer, bytes));
        benchmark::DoNotOptimize(back);
    }
    state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bits/msg"] = bytes * 8;
}
BENCHMARK(BM_ProtobufEncodeDecode);
} // namespace

#pragma GCC diagnostic pop
