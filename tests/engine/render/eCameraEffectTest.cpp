// Camera effects: the slots' fades, their bit-stream form, the effect's file
// and copy, the records queued per layer and the quad drawn for them.
#include "engine/render/eCameraEffect.h"
#include "engine/render/eCameraEffectMgr.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/CameraEffectStreamKeys.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/engine/sprite/SpriteFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <memory>

namespace eCameraEffectTestNs
{
// A stream names an object by the XOR of its GUID's halves, so these need distinct XORs as well as
// distinct GUIDs. The four here give 0xCFE00003, 0xCFE00002, 0xCFE00005 and 0xCFE00004. The
// 0xCFE10000 first half of the GUIDs in camera_effect_stream keeps those keys apart from these.
constexpr cGUID kTypeGUID(0xCFE00001, 0x2);
constexpr cGUID kMaterialGUID(0xCFE00001, 0x3);
constexpr cGUID kEffectGUID(0xCFE00001, 0x4);
constexpr cGUID kOtherEffectGUID(0xCFE00001, 0x5);

// Registers a new T under guid, then marks it loaded, which New alone does not do. The list keeps
// ownership and deletes the object in Clear, so a caller must not delete the returned pointer.
template <class T>
T* Loaded(RegisteredObjects& objects, cGUID guid)
{
    T* object = objects.New<T>(guid);
    object->AddFlags(cObject::kFlagLoaded);
    return object;
}

class CameraEffectSlots : public ::testing::Test
{
protected:
    // The order of these members matters. They are destroyed in reverse: first the manager with
    // its handles, then the objects, and last the pool their memory came from.
    cDynamicMemPool m_pool{"camera effects", 64 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
    eCameraEffect* m_effect = Loaded<eCameraEffect>(m_objects, kEffectGUID);
    eCameraEffect* m_other = Loaded<eCameraEffect>(m_objects, kOtherEffectGUID);
    eCameraEffectMgr m_mgr;
};

TEST_F(CameraEffectSlots, EnableDisableAndFades)
{
    // Valid slots run from 0 to kNumSlots - 1, so 8 is one past the end and -1 one before the
    // start. Comparing all slots with a copy taken beforehand shows that neither call spilled into
    // a neighbour.
    const eCameraEffectMgr before = m_mgr;
    m_mgr.EnableEffect(8, true, 20, m_effect);
    m_mgr.EnableEffect(-1, true, 20, m_effect);
    for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
    {
        EXPECT_EQ(m_mgr.m_slots[i].m_bActive, before.m_slots[i].m_bActive);
        EXPECT_EQ(m_mgr.m_slots[i].m_fIntensity, before.m_slots[i].m_fIntensity);
        EXPECT_EQ(m_mgr.m_slots[i].m_effect, before.m_slots[i].m_effect);
    }

    // Fading in over 20 ticks with steps of 10.
    eCameraEffectMgr::eSlot& slot = m_mgr.m_slots[2];
    m_mgr.EnableEffect(2, true, 20, m_effect);
    EXPECT_TRUE(slot.m_bActive);
    EXPECT_EQ(slot.m_fIntensity, 0.0f);
    // Each update moves the intensity by ticks over fade time: 10 / 20 = 0.5.
    m_mgr.Update(10);
    EXPECT_EQ(slot.m_fIntensity, 0.5f);
    m_mgr.Update(10);
    // The second step of 10 reaches 1 and this third one runs past the end of the fade, so the
    // check below also covers the clamp at 1. A finished fade-in leaves the slot active.
    m_mgr.Update(10);
    EXPECT_EQ(slot.m_fIntensity, 1.0f);
    EXPECT_TRUE(slot.m_bActive);

    // Fading out, then back in with the same effect, continues from where it
    // stands; another effect restarts at 0.
    m_mgr.EnableEffect(2, false, 40, nullptr);
    // From 1, 10 of 40 ticks take off 0.25. The disable passed a null effect, yet the slot keeps
    // the old one, which it still needs while it fades out.
    m_mgr.Update(10);
    EXPECT_EQ(slot.m_fIntensity, 0.75f);
    EXPECT_EQ(slot.m_effect, m_effect);
    m_mgr.EnableEffect(2, true, 40, m_effect);
    EXPECT_EQ(slot.m_fIntensity, 0.75f);
    // The rate is 1 although the fade lasts 40 ticks: the length is held in m_fadeTime and is not
    // folded into the rate as 1/40.
    EXPECT_EQ(slot.m_fRate, 1.0f);
    m_mgr.EnableEffect(2, true, 40, m_other);
    EXPECT_EQ(slot.m_fIntensity, 0.0f);

    // Fading out to exactly 0 deactivates.
    m_mgr.EnableEffect(2, true, 0, m_other);
    EXPECT_EQ(slot.m_fIntensity, 1.0f);
    m_mgr.EnableEffect(2, false, 20, nullptr);
    m_mgr.Update(10);
    EXPECT_TRUE(slot.m_bActive);
    m_mgr.Update(10);
    EXPECT_EQ(slot.m_fIntensity, 0.0f);
    EXPECT_FALSE(slot.m_bActive);

    // A disable with no fade time is immediate; reset keeps the fields.
    m_mgr.EnableEffect(5, true, 0, m_effect);
    m_mgr.EnableEffect(5, false, 0, nullptr);
    EXPECT_FALSE(m_mgr.m_slots[5].m_bActive);
    EXPECT_EQ(m_mgr.m_slots[5].m_fIntensity, 0.0f);
    m_mgr.EnableEffect(6, true, 30, m_effect);
    // Reset clears the active flag but leaves the fade time and effect as they were, so a reader
    // of a slot must look at m_bActive before trusting its other fields.
    m_mgr.Reset();
    EXPECT_FALSE(m_mgr.m_slots[6].m_bActive);
    EXPECT_EQ(m_mgr.m_slots[6].m_fadeTime, 30);
    EXPECT_EQ(m_mgr.m_slots[6].m_effect, m_effect);
}

// The stream of all eight slots, and how many bits the values take.
TEST_F(CameraEffectSlots, StreamRoundTripsAndUsesTheShortFormForZeroAndOne)
{
    // The slots cover different encodings: slot 0 is part way through a fade at 5 / 20 = 0.25,
    // slot 3 sits at exactly 1, slot 7 has been disabled, and the others are untouched.
    m_mgr.EnableEffect(0, true, 20, m_effect);
    m_mgr.Update(5); // 0.25
    m_mgr.EnableEffect(3, true, 0, m_other);
    m_mgr.EnableEffect(7, false, 0, nullptr);
    for (bool checkBytes : {false, true})
    {
        SCOPED_TRACE(checkBytes);
        uint8_t buffer[256] = {};
        cOutStream out(buffer, sizeof buffer);
        out.checkBytes = checkBytes;
        m_mgr.Write(out);
        ASSERT_FALSE(out.HasBufferOverflowed());
        eCameraEffectMgr read;
        // Gives the reading manager an active slot that is inactive in the stream, so the
        // comparison below fails if Read merges into old state instead of overwriting it.
        read.EnableEffect(1, true, 0, m_other);
        cInStream in(buffer, out.NumBytesWritten());
        // The setting is not carried by the stream itself, so the reader must be given the same
        // value as the writer or it would lose its place.
        in.checkBytes = checkBytes;
        read.Read(in);
        EXPECT_FALSE(in.HasOverrun());
        // Equal offsets mean the reader consumed exactly the bits written; a mismatch in field
        // widths could otherwise go unnoticed at the end of the stream.
        EXPECT_EQ(in.GetCurrentOffset(), out.GetCurrentOffset());
        for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
        {
            const auto& a = m_mgr.m_slots[i];
            const auto& b = read.m_slots[i];
            EXPECT_EQ(a.m_bActive, b.m_bActive) << i;
            EXPECT_EQ(a.m_fIntensity, b.m_fIntensity) << i;
            EXPECT_EQ(a.m_fRate, b.m_fRate) << i;
            EXPECT_EQ(static_cast<int>(a.m_fadeTime), static_cast<int>(b.m_fadeTime)) << i;
            EXPECT_EQ(a.m_effect, b.m_effect) << i;
        }
    }

    struct Row
    {
        float value;
        int bits;
    };
    // Exactly 0 and 1 take 2 bits. Other values take 1 bit plus 12, which matches the widths 2 and
    // 10 passed to Write, and -1 counts among them. The 16 goes with checkBytes, so 0.25 comes to
    // 1 + 12 + 16 = 29 bits.
    const Row rows[] = {{0.0f, 2 + 16}, {1.0f, 2 + 16}, {0.25f, 1 + 12 + 16}, {-1.0f, 1 + 12 + 16}};
    for (const Row& row : rows)
    {
        uint8_t buffer[16] = {};
        cOutStream out(buffer, sizeof buffer);
        out.checkBytes = true;
        out.Write(row.value, 2, 10, true);
        EXPECT_EQ(out.GetCurrentOffset(), row.bits) << row.value;
    }
}

TEST_F(CameraEffectSlots, AKeyNamingAnotherTypeReadsAsNull)
{
    // The material is registered and loaded, so its key does lead to a live object. The null
    // result below must therefore come from the object's type, not from a failed lookup.
    auto* material = Loaded<eMaterial>(m_objects, kMaterialGUID);
    uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    // Writes the slots by hand in the order Read takes them: active flag, intensity, rate, fade
    // time, effect key. A change to the manager's stream layout has to be made here too, or the
    // reader will take its fields from the wrong bits.
    for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
    {
        out.Write(true);
        out.Write(1.0f, 2, 10, true);
        out.Write(0.0f, 2, 10, true);
        cTimeValue(0).Write(out);
        cHandle(material).Write(out);
    }
    eCameraEffectMgr read;
    cInStream in(buffer, out.NumBytesWritten());
    read.Read(in);
    for (const auto& slot : read.m_slots)
    {
        EXPECT_TRUE(slot.m_bActive);
        EXPECT_EQ(slot.m_effect.Get(), nullptr);
        // Stronger than the check on Get: the handle itself is empty, so the foreign key was
        // dropped while reading and cannot be written out again later.
        EXPECT_EQ(static_cast<const cHandle&>(slot.m_effect), cHandle());
    }
}

// Effect and layer files.
class CameraEffectFile : public ObjectFileFixture
{
protected:
    // The type ID stands before the block because the effect reads it, not the layer. The test
    // that calls the layer's own Read starts directly at the block.
    static void LayerBlock(ObjectFileWriter& w, const cGUID& material, uint32_t version = 4)
    {
        w.U32(eCameraEffectLayer::Type()->GetTypeId());
        w.BeginBlock(version);
        StoredWriter::Reference(w, eMaterial::Type()->GetTypeId(), material, false);
        w.EndBlock();
    }

    // Lays out an effect in file order: object part, layer count, the layers, then the
    // draw-disabled byte. This fixture registers no material under kMaterialGUID, so reading the
    // layers must succeed without one.
    static void EffectBlock(ObjectFileWriter& w, int layers, uint8_t drawDisabled, uint32_t version = 5)
    {
        w.BeginBlock(version);
        StoredWriter::ObjectPart(w, "flash");
        w.U32(static_cast<uint32_t>(layers));
        for (int i = 0; i < layers; ++i)
            LayerBlock(w, kMaterialGUID);
        w.U8(drawDisabled);
        w.EndBlock();
    }

    cDynamicMemPool m_pool{"camera effect files", 64 * 1024, 0};
};

TEST_F(CameraEffectFile, ReadsLayersAndFlagAndRefusesOtherVersions)
{
    struct Row
    {
        uint32_t version;
        uint8_t flag;
        bool ok;
    };
    // Version 5 is accepted and its neighbours 4 and 6 are refused. The flag is a whole byte in
    // the file, and 7 shows that a nonzero value other than 1 also reads as true.
    for (const Row& row : {Row{5, 7, true}, Row{5, 0, true}, Row{4, 1, false}, Row{6, 1, false}})
    {
        SCOPED_TRACE(row.version);
        ObjectFileWriter w;
        EffectBlock(w, 2, row.flag, row.version);
        // A marker placed after the block. Finding it afterwards proves that Read left the file
        // just past the block, even when it refused the version, so whatever follows can still be
        // read.
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        auto* effect = cPoolNew<eCameraEffect>(&m_pool, nullptr);
        EXPECT_EQ(effect->Read(*file, &m_pool), row.ok);
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
        if (row.ok)
        {
            ASSERT_EQ(effect->m_layers.GetSize(), 2);
            EXPECT_EQ(effect->m_layers[1]->GetOwner(), effect);
            EXPECT_EQ(effect->m_bDrawDisabled, row.flag != 0);
            EXPECT_EQ(effect->m_quadGeom.GetOwner(), effect);

            auto* copy = cPoolNew<eCameraEffect>(&m_pool, nullptr);
            // The copy gets layers of its own, whose owner is the copy and not the source. Both
            // effects are deleted separately, so sharing layers between them would leave one with
            // dangling pointers.
            copy->AssignCopy(effect);
            EXPECT_EQ(copy->m_layers.GetSize(), 2);
            EXPECT_EQ(copy->m_layers[0]->GetOwner(), copy);
            EXPECT_EQ(copy->m_bDrawDisabled, effect->m_bDrawDisabled);
            delete copy;
        }
        // Runs for refused versions too, so an effect whose Read failed must still be fit to
        // destroy.
        delete effect;
    }
}

TEST_F(CameraEffectFile, LayerAndGeomRefuseOtherVersions)
{
    for (uint32_t version : {3u, 4u, 5u})
    {
        ObjectFileWriter w;
        w.BeginBlock(version);
        StoredWriter::Reference(w, eMaterial::Type()->GetTypeId(), kMaterialGUID, false);
        w.EndBlock();
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        eCameraEffectLayer layer;
        EXPECT_EQ(layer.Read(*file, &m_pool), version == 4) << version;
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
    }
    for (uint32_t version : {0u, 1u, 2u})
    {
        ObjectFileWriter w;
        // The geometry's block holds a nested block of its own, fixed at version 1. Only the outer
        // version varies, so a refusal can be put down to that one.
        w.BeginBlock(version).BeginBlock(1).EndBlock().EndBlock();
        w.U32(0xFEEDF00Du);
        auto file = Open(w);
        eCameraEffectGeom geom;
        EXPECT_EQ(geom.Read(*file, &m_pool), version == 1) << version;
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du);
    }
}

// The records queued for a view.
class CameraEffectRecords : public ::testing::Test
{
protected:
    // Builds the chain a queued record depends on: material, template with one pass record, and
    // material type. Group 0 is given that type's GUID and pass 0, so the material's records are
    // gathered there, where the test can walk them.
    void SetUp() override
    {
        m_config.m_nMaxDrawInfos = 16;
        ASSERT_TRUE(eDrawContext::Initialize());
        m_type = m_objects.New<eMaterialType>(kTypeGUID);
        m_template = m_objects.New<eMaterialTemplate>();
        m_template->m_materialType = m_type;
        m_template->m_passRecords.SetSize(1, nullptr);
        m_template->m_passRecords[0] = MakeFullPassRecord(&m_pool);
        m_material = m_objects.New<eMaterial>();
        m_material->m_template = m_template;
        m_dc = std::make_unique<eDrawContext>();
        m_dc->Reset(0x1, 0);
        m_group = m_dc->GetInfoGroup(0);
        m_group->m_materialTypeGUID = kTypeGUID;
        m_group->m_nPassIndex = 0;
        // Takes the address of a pointer, so m_group is a member and not a local: it outlives the
        // context, which TearDown resets.
        m_dc->SetCullGroups(&m_group, 1);
    }

    // The order matters. Queued records point into the effects' geometry, so the context goes
    // before the objects, and the draw-context system is shut down once no context is left.
    void TearDown() override
    {
        m_dc.reset();
        m_objects.Clear();
        eDrawContext::Uninitialize();
    }

    // Appends a pool-allocated layer owned by the effect. The tests never delete it themselves.
    void AddLayer(eCameraEffect* effect, eMaterial* material)
    {
        auto* layer = new (&m_pool) eCameraEffectLayer(effect);
        layer->m_material = material;
        effect->m_layers.InsertAt(effect->m_layers.GetSize(), layer);
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"camera effect records", 128 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
    eMaterialType* m_type = nullptr;
    eMaterialTemplate* m_template = nullptr;
    eMaterial* m_material = nullptr;
    std::unique_ptr<eDrawContext> m_dc;
    eDrawContext::eInfoGroup* m_group = nullptr;
    eCamera m_camera;
};

TEST_F(CameraEffectRecords, OneRecordPerResolvingLayerOfEachActiveSlot)
{
    auto* effect = m_objects.New<eCameraEffect>();
    // Never registered: a handle to it does not resolve.
    auto* unresolved = new (&m_pool) eMaterial(nullptr);
    AddLayer(effect, m_material);
    AddLayer(effect, unresolved);
    AddLayer(effect, m_material);
    // Deleted before anything is queued, so the middle layer refers to a material that is gone.
    // AddDrawInfos has to skip it and carry on to the third layer.
    delete unresolved;
    effect->m_bDrawDisabled = true; // still queued

    eCameraEffectMgr mgr;
    // After 5 of 20 ticks this slot stands at 0.25, the opacity expected in each record. Slot 4 is
    // enabled after the update and then switched off at once, so it holds the effect but is
    // inactive.
    mgr.EnableEffect(1, true, 20, effect);
    mgr.Update(5);
    mgr.EnableEffect(4, true, 20, effect);
    mgr.EnableEffect(4, false, 0, nullptr); // inactive: nothing
    mgr.AddDrawInfos(*m_dc, m_camera);

    int n = 0;
    for (const eDrawContext::eInfo* info = m_group->m_pInfos; info; info = info->m_pNext, ++n)
    {
        EXPECT_EQ(info->m_pGeom, &effect->m_quadGeom);
        EXPECT_EQ(info->m_fOpacity, 0.25f);
    }
    // Three layers less the unresolved one leave 2. A count of 4 would mean the inactive slot was
    // queued as well.
    EXPECT_EQ(n, 2);
}
} // namespace eCameraEffectTestNs

namespace eCameraEffectTestNs
{
class CameraEffectQuad : public SpriteFixture
{
protected:
    // Draws the geometry directly with a hand-made record of opacity 0.5, bypassing the manager.
    // Mark comes after the state is built, so Drawn returns only what Draw itself emitted.
    std::vector<Chunk> DrawQuad(const eCameraEffect& effect)
    {
        eDrawContext::eInfo info{};
        info.m_pGeom = &effect.m_quadGeom;
        info.m_fOpacity = 0.5f;
        eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
        Mark();
        effect.m_quadGeom.Draw(m_dc, m_camera, info, state);
        return Drawn();
    }
};

TEST_F(CameraEffectQuad, OneQuadOverTheMainViewportUnlessDrawingIsDisabled)
{
    auto* effect = Make<eCameraEffect>();
    const eViewport& viewport = m_dc.GetMainViewport();
    const float w = static_cast<float>(viewport.m_w);
    const float h = static_cast<float>(viewport.m_h);
    // With a width of 0 the left and right corners would coincide, and the position checks would
    // prove little.
    ASSERT_GT(w, 0.0f);
    const std::vector<Chunk> drawn = DrawQuad(*effect);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].size(), 4u);
    // The corners go round the viewport as (0,0), (w,0), (w,h), (0,h) in x and z, with texture
    // coordinates from 0 to 1 in the same order. The y of each vertex carries the record's
    // opacity, hence the 0.5 expected below.
    const float xs[4] = {0, w, w, 0};
    const float zs[4] = {0, 0, h, h};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        const Vertex& v = drawn[0][i];
        EXPECT_EQ(v.x, xs[i]) << i;
        EXPECT_EQ(v.y, 0.5f) << i;
        EXPECT_EQ(v.z, zs[i]) << i;
        EXPECT_EQ(v.u, us[i]) << i;
        EXPECT_EQ(v.v, vs[i]) << i;
        // The AND of the four channels is 255 only if each of them is 255.
        EXPECT_EQ(v.r & v.g & v.b & v.a, 255) << "no colour stream reads as white";
    }

    effect->m_bDrawDisabled = true;
    // The flag takes effect here, in Draw; the records test shows that a disabled effect is still
    // queued.
    EXPECT_TRUE(DrawQuad(*effect).empty());
}
} // namespace eCameraEffectTestNs

namespace eCameraEffectTestNs
{
// A seed of the stream fuzz target: the flags byte, then the slots written
// with those flags.
std::vector<uint8_t> SlotsSeed(const eCameraEffectMgr& mgr, uint8_t flags)
{
    // Room for the flags byte plus 511 bytes of stream. The stream starts at the second byte, and
    // the vector is then cut to 1 plus the bytes written, so no unused tail ends up in the seed.
    std::vector<uint8_t> bytes(512);
    cOutStream out(bytes.data() + 1, static_cast<int>(bytes.size()) - 1);
    out.checkBytes = (flags & 1) != 0;
    out.fullFloats = (flags & 2) != 0;
    mgr.Write(out);
    EXPECT_FALSE(out.HasBufferOverflowed());
    bytes.resize(1 + static_cast<size_t>(out.NumBytesWritten()));
    bytes[0] = flags;
    return bytes;
}

// Seeds of the stream fuzz target: every flag combination of a stream with
// slots in each state.
TEST(CameraEffectStreamCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    eCameraEffectMgr mgr;
    // Null effects keep these seeds independent of live objects. By the end slot 0 has had 5 + 10
    // of its 20 ticks, slot 1 is at full intensity, and slot 2 was turned round to fade out before
    // any tick passed.
    mgr.EnableEffect(0, true, 20, nullptr);
    mgr.Update(5);
    mgr.EnableEffect(1, true, 0, nullptr);
    mgr.EnableEffect(2, true, 40, nullptr);
    mgr.EnableEffect(2, false, 40, nullptr);
    mgr.Update(10);
    for (uint8_t flags = 0; flags < 4; ++flags)
        CheckOrWriteSeed(corpus / "fuzz_camera_effect_stream" / ("slots_flags" + std::to_string(flags)),
                         SlotsSeed(mgr, flags));
    // Full floats with a rate of -0, which writes back as the short form of
    // 0 and reads as +0.
    const std::vector<uint8_t> negativeZeroRate = {
        0x02, 0x0B, 0x05, 0x00, 0x00, 0x40, 0xAB, 0xFA, 0x01, 0x01, 0x02, 0x00, 0xF0, 0x0B, 0x08, 0x00, 0x00,
        0x00, 0x00, 0xF9, 0x02, 0xBF, 0x05, 0x00, 0x00, 0x40, 0x02, 0x00, 0xF0, 0x0B, 0x08, 0x00, 0x00, 0x00,
        0x00, 0xF9, 0x02, 0xBF, 0x05, 0x00, 0x00, 0x40, 0xAB, 0xFA, 0x01, 0x02, 0x00, 0xF0, 0x00, 0xD8, 0x00,
        0x74, 0xD2, 0x5D, 0xBA, 0x0B, 0xE9, 0x00, 0x20, 0x00, 0x00, 0x0D, 0x05, 0x08, 0x00, 0x00, 0x20, 0x5D,
        0xBA, 0x74, 0xE9, 0xD2, 0x05};
    CheckOrWriteSeed(corpus / "fuzz_camera_effect_stream" / "full_floats_negative_zero_rate", negativeZeroRate);

    // Slots naming the live objects the fuzz target makes: the drawing
    // effect active in two slots (one fading), the other effect, and the
    // material's key, which no slot may take for an effect.
    cDynamicMemPool pool("camera effect seeds", 16 * 1024, 0);
    RegisteredObjects objects(&pool);
    // The seeds store these objects' keys, so the GUIDs must be the shared ones from
    // camera_effect_stream; with others, the keys would name nothing in the fuzz target.
    auto* drawing = Loaded<eCameraEffect>(objects, camera_effect_stream::kEffectGUID);
    auto* other = Loaded<eCameraEffect>(objects, camera_effect_stream::kOtherEffectGUID);
    auto* material = Loaded<eMaterial>(objects, camera_effect_stream::kMaterialGUID);
    eCameraEffectMgr live;
    live.EnableEffect(0, true, 0, drawing);
    // 10 of 30 ticks leave this slot at about a third, a value that cannot use the short form for
    // 0 and 1.
    live.EnableEffect(3, true, 30, drawing);
    live.Update(10);
    live.EnableEffect(5, true, 0, other);
    live.m_slots[6].m_bActive = true;
    // Set by hand because EnableEffect takes an effect pointer and would not accept a material.
    // Going through the untyped cHandle puts the material's key into the slot.
    live.m_slots[6].m_effect = cHandleT<eCameraEffect>(cHandle(material));
    for (uint8_t flags : {uint8_t{0}, uint8_t{3}})
    {
        const std::vector<uint8_t> bytes = SlotsSeed(live, flags);
        CheckOrWriteSeed(corpus / "fuzz_camera_effect_stream" / ("live_effects_flags" + std::to_string(flags)), bytes);

        // Read back, the material's key names nothing.
        cInStream in(bytes.data() + 1, static_cast<int>(bytes.size()) - 1);
        in.checkBytes = (flags & 1) != 0;
        in.fullFloats = (flags & 2) != 0;
        eCameraEffectMgr read;
        read.Read(in);
        // The effects resolve because the objects are still registered here; they must outlive
        // these checks.
        EXPECT_EQ(read.m_slots[0].m_effect.Get(), drawing);
        EXPECT_EQ(read.m_slots[5].m_effect.Get(), other);
        EXPECT_EQ(read.m_slots[6].m_effect.Get(), nullptr);
    }
}
} // namespace eCameraEffectTestNs
