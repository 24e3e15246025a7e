// Particle systems on the draw side: the hand-over copy, culling by
// material, opacity and near distance, and the quads read back through the
// graphics stand-in's decoder: atlas cells, flips, orientation modes,
// stretching and the near fade.
#include "engine/effects/eParticleBin.h"
#include "tests/engine/effects/EffectDrawFixture.h"

#include <cmath>

namespace
{
using T = eParticleSystemTemplate;

class ParticleDraw : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        Still(m_template0);
        m_template0.m_settings.m_material = cHandleT<eMaterial>(m_material);
    }
    void TearDown() override
    {
        delete m_system;
        delete m_second;
        m_system = m_second = nullptr;
        m_template0.ReleaseShared();
        EffectDrawFixture::TearDown();
    }

    // A system hung on the template with n particles spawned at the origin,
    // then shaped by the caller.
    eParticleSystem& Make(int n)
    {
        m_system = new eParticleSystem;
        Hang(*m_system, m_template0);
        for (int i = 0; i < n; ++i)
            m_system->SpawnParticle();
        return *m_system;
    }
    std::vector<eParticle*> List(const eParticleSystem& system) { return ListOf(Particles(system)); }
    // One particle of size 2 at the point, white, unrotated.
    static void Place(eParticle* p, const mVec3& at)
    {
        p->m_position = at;
        p->m_direction = mVec3::Zero();
        p->m_fSize = 2.0f;
        p->m_fAspect = 1.0f;
        p->m_fAngle = 0.0f;
        p->m_color = eColor(0xFFFFFFFFu);
        p->m_age = cTimeValue(0);
        p->m_nFrame = 0;
    }
    // The hand-over of a new video frame.
    void HandOver(eParticleSystem& system)
    {
        ++eVideo::s_nCurFrame;
        system.CopyUpdateToDrawState();
    }
    // The quads of one record; empty when nothing was written.
    std::vector<GXVertex> Quads(const eParticleSystem& system, const eDrawContext::eInfo& info,
                                const eCamera& camera)
    {
        eVertChunk chunk;
        if (!system.FillVertChunk(chunk, camera, info, *system.GetParticleTemplate(), system.GetDrawnParticles(),
                                  *system.GetDrawnInfo(), eColor(0xFFFFFFFFu)))
            return {};
        return Vertices(chunk);
    }

    T m_template0;
    eParticleSystem* m_system = nullptr;
    eParticleSystem* m_second = nullptr;
};

// A chunk holds at most 16,383 quads (its vertex count is 16-bit): a system
// with more particles is drawn in several chunks, every particle once and in
// order, where one chunk would have been refused and nothing drawn.
TEST_F(ParticleDraw, MoreParticlesThanAChunkHoldsAreDrawnInSeveralChunks)
{
    constexpr int kParticles = 20000;
    m_config.m_nDisplayListSize = 4 * kParticles + 1024;
    ASSERT_TRUE(eDisplayList::Initialize());
    ASSERT_TRUE(Build(kParticles, 4, 16));
    m_template0.m_settings.m_nMaxParticles = kParticles;
    m_template0.m_settings.m_fRate = 1e9f;
    m_system = new eParticleSystem;
    Hang(*m_system, m_template0);
    Frame(*m_system);
    std::vector<eParticle*> list = List(*m_system);
    ASSERT_EQ(list.size(), static_cast<size_t>(kParticles));
    for (int i = 0; i < kParticles; ++i)
        Place(list[i], mVec3(0.01f * static_cast<float>(i), 10.0f, 0.0f));
    HandOver(*m_system);

    const uint32_t before = eParticleSystem::s_nParticlesDrawn;
    Mark();
    eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    m_system->Draw(m_dc, m_camera, Info(m_material), state);
    const std::vector<GXVertex> v = Drawn();
    ASSERT_EQ(v.size(), 4u * kParticles);
    EXPECT_EQ(eParticleSystem::s_nParticlesDrawn - before, static_cast<uint32_t>(kParticles));
    int wrong = 0;
    for (int i = 0; i < kParticles && wrong < 5; ++i)
    {
        // The quad's centre: halfway between its first and third corners.
        const float x = 0.5f * (v[4 * i].pos[0] + v[4 * i + 2].pos[0]);
        if (std::fabs(x - 0.01f * static_cast<float>(i)) > 1e-3f)
        {
            ADD_FAILURE() << "quad " << i << " at x " << x;
            ++wrong;
        }
    }
}

// A record of one kind of particle passes over the copies of the other, and
// over the first copies of its own kind when it starts further on.
TEST_F(ParticleDraw, AChunkStartsAtTheGivenQuadOfItsKind)
{
    m_template0.m_settings.m_nFlags = T::kFlagSuperParticles;
    m_template0.m_settings.m_subMaterial = cHandleT<eMaterial>(m_otherMaterial);
    eParticleSystem& system = Make(5);
    std::vector<eParticle*> list = List(system);
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i)
        Place(list[i], mVec3(float(i), 10.0f, 0.0f));
    list[1]->SetSubParticle(true);
    list[3]->SetSubParticle(true);
    HandOver(system);
    const struct
    {
        const eMaterial* material;
        int32_t first;
        std::vector<float> xs; // the particles drawn
    } cases[] = {
        {m_material, 0, {0, 2, 4}}, {m_material, 1, {2, 4}},       {m_material, 2, {4}}, {m_material, 3, {}},
        {m_otherMaterial, 0, {1, 3}}, {m_otherMaterial, 1, {3}}, {m_otherMaterial, 2, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.material == m_material ? "particles" : "sub-particles") << " from "
                                        << c.first);
        eVertChunk chunk;
        const bool wrote = system.FillVertChunk(chunk, m_camera, Info(c.material), m_template0,
                                                system.GetDrawnParticles(), *system.GetDrawnInfo(),
                                                eColor(0xFFFFFFFFu), c.first);
        ASSERT_EQ(wrote, !c.xs.empty());
        if (!wrote)
            continue;
        const std::vector<GXVertex> v = Vertices(chunk);
        ASSERT_EQ(v.size(), 4 * c.xs.size());
        for (size_t q = 0; q < c.xs.size(); ++q)
            EXPECT_FLOAT_EQ(0.5f * (v[4 * q].pos[0] + v[4 * q + 2].pos[0]), c.xs[q]) << q;
    }
}

TEST_F(ParticleDraw, MaterialsDecideWhichKindEachRecordDraws)
{
    m_template0.m_settings.m_nFlags = T::kFlagSuperParticles;
    eParticleSystem& system = Make(3);
    std::vector<eParticle*> list = List(system);
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i)
        Place(list[i], mVec3(float(i), 10.0f, 0.0f));
    list[1]->SetSubParticle(true);
    HandOver(system);
    EXPECT_EQ(system.GetDrawnInfo()->m_nNumDrawn, 3);
    EXPECT_EQ(system.GetDrawnInfo()->m_nNumSubDrawn, 1);

    // Equal materials: one record, both kinds in one chunk.
    m_template0.m_settings.m_subMaterial = cHandleT<eMaterial>(m_material);
    std::vector<const eDrawContext::eInfo*> records = CullOnce(system, m_camera);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_pMaterial, m_material);
    EXPECT_EQ(Quads(system, *records[0], m_camera).size(), 12u);

    // Different sub material: a record each, each drawing its own kind.
    m_template0.m_settings.m_subMaterial = cHandleT<eMaterial>(m_otherMaterial);
    records = CullOnce(system, m_camera);
    ASSERT_EQ(records.size(), 2u);
    const struct
    {
        const eMaterial* material;
        size_t vertices;
        float firstX; // the kind's first particle
    } kinds[] = {{m_material, 8u, 0.0f}, {m_otherMaterial, 4u, 1.0f}};
    for (const auto& k : kinds)
    {
        const eDrawContext::eInfo* info = records[0]->m_pMaterial == k.material ? records[0] : records[1];
        ASSERT_EQ(info->m_pMaterial, k.material);
        EXPECT_EQ(info->m_fOpacity, 1.0f);
        const std::vector<GXVertex> v = Quads(system, *info, m_camera);
        ASSERT_EQ(v.size(), k.vertices);
        EXPECT_NEAR((v[0].pos[0] + v[2].pos[0]) / 2, k.firstX, 1e-5f) << "the kind's particles only";
    }

    // A kind with no copies draws nothing.
    list[1]->SetSubParticle(false);
    HandOver(system);
    EXPECT_TRUE(Quads(system, Info(m_otherMaterial), m_camera).empty());
    EXPECT_EQ(Quads(system, Info(m_material), m_camera).size(), 12u);

    // Nothing at opacity 0, and a second cull of one id adds nothing.
    StartPass();
    system.Cull(*m_cullContext, m_camera, 77, m_viewport, m_camera.GetFrustum(), 0, 0);
    system.Cull(*m_cullContext, m_camera, 77, m_viewport, m_camera.GetFrustum(), 0, 0);
    EXPECT_EQ(Records().size(), 2u);
    system.SetOpacity(0.0f);
    system.Update(0, 0);
    HandOver(system);
    EXPECT_TRUE(CullOnce(system, m_camera).empty());
}

TEST_F(ParticleDraw, AtlasCellsPlayTheFrameRangeAtTheFrameRate)
{
    T::eSettings& s = m_template0.m_settings;
    s.m_nAtlasColumns = 4;
    s.m_nAtlasRows = 2;
    s.m_nFirstFrame = 2;
    s.m_nLastFrame = 5;
    const struct
    {
        int32_t rate;
        int32_t ticks;
        float u, v;
    } cases[] = {
        {10, 0, 0.5f, 0.0f},     // frame 2: row 0, column 2
        {10, 210, 0.25f, 0.5f},  // 0.35 s: frame 5, row 1, column 1
        {10, 270, 0.5f, 0.0f},   // 0.45 s: frame 6 loops to 2
        {-10, 0, 0.5f, 0.0f},     // frame 2
        {-10, 60, 0.25f, 0.5f},   // 0.1 s: frame 1 loops back to 5, row 1, column 1
        {-10, 210, 0.75f, 0.0f},  // 0.35 s: frame -1 is 3 (never cell -1), row 0, column 3
        {-10, 270, 0.5f, 0.0f},   // 0.45 s: frame -2 is 2
    };
    for (const auto& c : cases)
    {
        s.m_nAtlasFrameRate = c.rate;
        eDrawParticle copy;
        copy.m_nFrame = 2;
        copy.m_age = cTimeValue(c.ticks);
        mVec2 uv;
        eParticleSystemGetAnimatedUVs(copy, m_template0, 0.25f, 0.5f, &uv);
        EXPECT_FLOAT_EQ(uv.x, c.u) << c.rate << " " << c.ticks;
        EXPECT_FLOAT_EQ(uv.y, c.v) << c.rate << " " << c.ticks;
    }
    // The sub-particle atlas for a sub-particle copy.
    s.m_nSubAtlasColumns = 2;
    s.m_nSubFirstFrame = 3;
    s.m_nSubLastFrame = 3;
    eDrawParticle sub;
    sub.m_bSubParticle = true;
    sub.m_nFrame = 3;
    mVec2 uv;
    eParticleSystemGetAnimatedUVs(sub, m_template0, 0.5f, 0.25f, &uv);
    EXPECT_FLOAT_EQ(uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.25f);
}

// Columns and rows below 1 count as 1: the cell is the whole texture.
TEST_F(ParticleDraw, AnAtlasWithoutRowsOrColumnsDrawsWholeCells)
{
    T::eSettings& s = m_template0.m_settings;
    s.m_nFlags = T::kFlagAnimated;
    s.m_nAtlasColumns = 0;
    s.m_nAtlasRows = 0;
    eParticleSystem& system = Make(1);
    Place(List(system)[0], mVec3(0, 10, 0));
    HandOver(system);
    const std::vector<GXVertex> v = Quads(system, Info(m_material), m_camera);
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].tex[0][0], expected[i][0]) << i;
        EXPECT_EQ(v[i].tex[0][1], expected[i][1]) << i;
    }
}

// Unrotated, vertex 1 is bottom-left with the cell's bottom-left
// coordinate; each flip swaps its pair of coordinates.
TEST_F(ParticleDraw, CornersComeInOrderAndFlipsSwapTheirCoordinates)
{
    eParticleSystem& system = Make(1);
    Place(List(system)[0], mVec3(1, 10, 2));
    HandOver(system);
    const float positions[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}}; // x, z
    const struct
    {
        uint16_t flags;
        float uv[4][2];
    } cases[] = {
        {0, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
        {T::kFlagFlipHorizontal, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {T::kFlagFlipVertical, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {T::kFlagFlipHorizontal | T::kFlagFlipVertical, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
    };
    for (const auto& c : cases)
    {
        m_template0.m_settings.m_nFlags = c.flags;
        const std::vector<GXVertex> v = Quads(system, Info(m_material), m_camera);
        ASSERT_EQ(v.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(v[i].pos[0], positions[i][0], 1e-5f) << c.flags << " vertex " << i;
            EXPECT_NEAR(v[i].pos[1], 10.0f, 1e-5f);
            EXPECT_NEAR(v[i].pos[2], positions[i][1], 1e-5f) << c.flags << " vertex " << i;
            EXPECT_EQ(v[i].tex[0][0], c.uv[i][0]) << c.flags << " vertex " << i;
            EXPECT_EQ(v[i].tex[0][1], c.uv[i][1]) << c.flags << " vertex " << i;
            EXPECT_EQ(v[i].color[0].a, 255);
        }
    }
}

TEST_F(ParticleDraw, HorizontalModeLiesFlatWhateverTheCamera)
{
    m_template0.m_settings.m_nOrientationMode = T::kOrientHorizontal;
    eParticleSystem& system = Make(1);
    Place(List(system)[0], mVec3(0, 10, 3));
    HandOver(system);
    mBasis tilted;
    tilted.SetHPR(40.0f, -35.0f, 10.0f);
    for (const mBasis& b : {mBasis::Identity(), tilted})
    {
        const std::vector<GXVertex> v = Quads(system, Info(m_material), Camera(mOCS(mVec3(2, -5, 8), b)));
        ASSERT_EQ(v.size(), 4u);
        for (const GXVertex& vertex : v)
            EXPECT_NEAR(vertex.pos[2], 3.0f, 1e-5f);
        // Width along x, height along y.
        EXPECT_NEAR(v[2].pos[0] - v[0].pos[0], 2.0f, 1e-5f);
        EXPECT_NEAR(v[2].pos[1] - v[0].pos[1], 2.0f, 1e-5f);
    }
}

// A particle at rest stretches along the camera's right axis, facing it.
TEST_F(ParticleDraw, StretchingAtRestRunsAlongTheCameraRightAxis)
{
    m_template0.m_settings.m_nOrientationMode = T::kOrientStretched;
    eParticleSystem& system = Make(1);
    Place(List(system)[0], mVec3(0, 10, 0));
    HandOver(system);
    mBasis turned;
    turned.SetHPR(30.0f, 0.0f, 0.0f);
    const eCamera camera = Camera(mOCS(mVec3::Zero(), turned));
    const std::vector<GXVertex> v = Quads(system, Info(m_material), camera);
    ASSERT_EQ(v.size(), 4u);
    // lo = min(h, 1) = 1 along the right axis, hi = 0.
    mVec3 width;
    width.Sub(Position(v[0]), Position(v[1]));
    const mVec3& right = camera.GetCameraToWorld().basis.right;
    EXPECT_NEAR(width.Distance(right), 0.0f, 1e-5f);
    mVec3 height;
    height.Sub(Position(v[2]), Position(v[1]));
    EXPECT_NEAR(height.Dot(camera.GetCameraToWorld().basis.forward), 0.0f, 1e-5f) << "faces the camera";
    EXPECT_NEAR(height.Length(), 2.0f, 1e-5f);
}

TEST_F(ParticleDraw, NearCullHidesTheSystemFromNearCameras)
{
    m_template0.m_settings.m_fNearCullDistance = 5.0f;
    eParticleSystem& system = Make(1);
    Place(List(system)[0], mVec3::Zero());
    system.SetLocalToParent(mOCS(mVec3(0, 3, 0), mBasis::Identity()));
    system.UpdateLocalToWorld();
    HandOver(system);
    ASSERT_TRUE(system.GetGeomDrawState().m_localToWorld.position == mVec3(0, 3, 0));
    EXPECT_TRUE(CullOnce(system, m_camera).empty()) << "3 units from a perspective camera";
    const std::vector<const eDrawContext::eInfo*> far = CullOnce(system, Camera(mOCS(mVec3(0, -7, 0), mBasis::Identity())));
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(far[0]->m_fDepth, 10.0f, 1e-5f);
    // An orthographic camera counts distance 0, which lies below the near
    // cull distance; the camera flag turns the near cull off.
    eCamera ortho = OrthoCamera(mOCS(mVec3(0, -100, 0), mBasis::Identity()));
    ASSERT_TRUE(ortho.IsOrtho());
    EXPECT_TRUE(CullOnce(system, ortho).empty());
    ortho.SetFlags(eCamera::kFlagNoParticleNearCull, 0);
    const std::vector<const eDrawContext::eInfo*> flat = CullOnce(system, ortho);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0]->m_fDepth, 0.0f);
}

TEST_F(ParticleDraw, NearFadeScalesAlphaByTheDistanceToTheCameraPlane)
{
    T::eSettings& s = m_template0.m_settings;
    s.m_fNearFadeDistance = 1.0f;
    s.m_fNearFadeRange = 8.0f;
    eParticleSystem& system = Make(3);
    std::vector<eParticle*> list = List(system);
    Place(list[0], mVec3(4, 5, 0));  // halfway through the range
    Place(list[1], mVec3(0, 20, 0)); // beyond it
    Place(list[2], mVec3(0, 0.5f, 0)); // nearer than the fade distance
    HandOver(system);
    const std::vector<GXVertex> v = Quads(system, Info(m_material, 0.5f), m_camera);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color[0].a, 63) << "255 x 0.5 x 0.5";
    EXPECT_EQ(v[4].color[0].a, 127);
    EXPECT_EQ(v[8].color[0].a, 0);
}

// The instanced template's particles are copied once per video frame and
// drawn by each instance; the system colour drawn is the one handed over.
TEST_F(ParticleDraw, InstancesShareOneCopyPerFrame)
{
    m_template0.m_settings.m_nFlags = T::kFlagInstanced;
    m_template0.m_settings.m_fRate = 100.0f;
    m_template0.Reset(nullptr, false);
    m_system = new eParticleSystem;
    m_second = new eParticleSystem;
    Hang(*m_system, m_template0);
    Hang(*m_second, m_template0, mOCS(mVec3(5, 0, 0), mBasis::Identity()));
    Frame(*m_system);
    m_second->Update(20, 20);
    const int32_t n = m_template0.m_sharedInfo.m_nNumParticles;
    ASSERT_GT(n, 0);
    m_template0.m_sharedInfo.m_systemColor = eColor(0xFF808080u);

    ++eVideo::s_nCurFrame;
    m_system->CopyUpdateToDrawState();
    m_second->CopyUpdateToDrawState();
    EXPECT_EQ(eParticleBin::Get()->GetDrawUsed(), n) << "one copy for both";
    EXPECT_EQ(m_system->GetDrawnParticles(), m_second->GetDrawnParticles());

    // The main thread's next colour is not drawn until the next hand-over.
    m_template0.m_sharedInfo.m_systemColor = eColor(0xFF000000u);
    for (eParticleSystem* system : {m_system, m_second})
    {
        const std::vector<GXVertex> v = Quads(*system, Info(m_material), m_camera);
        ASSERT_EQ(v.size(), 4u * static_cast<size_t>(n));
        EXPECT_EQ(v[0].color[0].r, 0x80);
    }
}
} // namespace
