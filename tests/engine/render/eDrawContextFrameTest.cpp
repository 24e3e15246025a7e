// A frame through the draw context: views and their info groups, the
// capacities of groups and sub-culls, culling through the world (views added
// meanwhile, the occlusion buffer of the first view), sub-culls drawn at
// once, the frame's steps selecting and releasing their buffer's target,
// and the immediate quads.
#include "engine/render/eDrawContext.h"

#include "core/cManager.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderBuffer.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderQuad.h"
#include "engine/render/eRenderer.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererObserver.h"
#include "engine/world/eWorld.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/engine/render/RenderPools.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eDrawContextFrameTestNs
{
constexpr cGUID kTypeA(0xF4A30001, 0xA);
constexpr cGUID kTypeB(0xF4A30001, 0xB);
constexpr uint32_t kBufferX = 0x58;

using Log = std::vector<std::string>;

// Logs the target selections of its renderer.
class LogObserver : public eRendererObserver
{
public:
    // Keeps a reference, so the log has to outlive the observer.
    explicit LogObserver(Log& log) : m_log(log) {}
    void OnTargetSelected(eRenderTarget*, int) override { m_log.push_back("select"); }
    void OnTargetUnselected(eRenderTarget*, int) override { m_log.push_back("unselect"); }
    // Bins are left out of the log, which keeps the expected sequences down to targets, draws and
    // callbacks.
    void OnBinBegin(const cHandleT<eMaterialType>*, const cHandleT<eRenderPass>*) override {}
    void OnBinEnd(const cHandleT<eMaterialType>*, const cHandleT<eRenderPass>*) override {}
    eRenderSurface* FindSurface(int, int, int, int) override { return nullptr; }

private:
    Log& m_log;
};

// The user value of the view being culled or drawn; 0 outside one.
unsigned CurrentView(const eDrawContext& dc)
{
    const eDrawContext::ePrimaryCull* view = dc.GetCurPrimaryCull();
    return view ? view->m_nUserValue1 : 0;
}

// A scene object that files one record of type A into every view it is
// culled in and logs what it sees and draws.
class FrameGeom : public TestGeom
{
public:
    // The name becomes the first part of each drawn line, as in "caster:1", where the number is
    // the view.
    FrameGeom(Log& log, const char* name) : m_log(log), m_name(name) {}

    // The order matters: the callback runs before the record is filed, so it can add a sub-cull
    // and set the index that the code right below reads. The method is const, hence the mutable
    // lists.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clip, unsigned occlusion) const override
    {
        TestGeom::Cull(dc, camera, cullId, viewport, frustum, clip, occlusion);
        seenBuffer.push_back(dc.GetOcclusionBuffer() != nullptr);
        // Asked only in a view without a buffer, so the list also tells how many such views culled
        // this object.
        if (!dc.GetOcclusionBuffer())
            occlusionAnswers.push_back(dc.IsOccluded(camera, mOCS::Identity(), mSphere(mVec3::Zero(), 1.0f)));
        if (onCull)
            onCull(dc, camera);
        // An index of 0 is a real sub-cull, so the test is for 0 and above and -1 stands for none.
        if (subCull >= 0)
        {
            // A record has room for four sub-culls. Ours sits in the second place with -1 around
            // it, so an empty first place must not end the search.
            const int16_t subCulls[4] = {-1, static_cast<int16_t>(subCull), -1, -1};
            // Filed straight into the view's first group, while the other branch lets AddInfo find
            // the groups by material type.
            dc.AddInfoEx(dc.GetCurPrimaryCull()->m_groupLists[0], nullptr, nullptr,
                         eMaterialRenderState::kBlendNone, 0, 0, 0, 0, 0, this, 0, subCulls, 1.0f, 1.0f);
        }
        else
        {
            dc.AddInfo(cHandleT<eMaterialType>(type), eMaterialRenderState::kBlendNone, 0, 0, 0, 0x1, 0, this, 0,
                       1.0f, 1.0f);
        }
    }
    // Notes the state at the moment of drawing. The camera is kept as an address, so a test can
    // tell the view's own copy from an equal one.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo&,
              const eDrawContext::eState&) const override
    {
        m_log.push_back(m_name + ":" + std::to_string(CurrentView(dc)));
        viewportsAtDraw.push_back(dc.GetCurViewport());
        camerasAtDraw.push_back(&camera);
        infosAtDraw.push_back(dc.GetNumInfos());
    }
    // Called while a record that names the sub-cull is being drawn. The cull type is read from the
    // camera here because it is put back afterwards and could not be checked later.
    void SubCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, int value, const eViewport&,
                 const mFrustum&, unsigned flags) const override
    {
        subCulls.push_back({cullId, camera.GetCullType(), static_cast<unsigned>(value), flags});
        if (onSubCull)
            onSubCull(dc, camera);
    }

    struct SubCullCall
    {
        unsigned cullId, cullType, value, flags;
    };
    eMaterialType* type = nullptr;
    int subCull = -1; // files its record naming this sub-cull
    // Empty unless a test sets it, hence the check before each call.
    std::function<void(eDrawContext&, const eCamera&)> onCull;
    std::function<void(eDrawContext&, const eCamera&)> onSubCull;
    mutable std::vector<bool> seenBuffer;
    mutable std::vector<int> occlusionAnswers;
    mutable std::vector<SubCullCall> subCulls;
    mutable std::vector<eViewport> viewportsAtDraw;
    mutable std::vector<const eCamera*> camerasAtDraw;
    mutable std::vector<int> infosAtDraw;

private:
    Log& m_log;
    std::string m_name;
};

class DrawFrameTest : public GXRecordingTest
{
protected:
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        // The limits are set before the two Initialize calls. Four views is the number the first
        // test runs into.
        m_config.m_nMaxDrawInfos = 64;
        m_config.m_nMaxPrimaryCulls = 4;
        m_config.m_nDisplayListSize = 100;
        ASSERT_TRUE(eDrawContext::Initialize());
        ASSERT_TRUE(eDisplayList::Initialize());
        m_typeA = Registered<eMaterialType>(kTypeA);
        m_typeB = Registered<eMaterialType>(kTypeB);
        m_pass = Registered<eRenderPass>();
        // Matches the single pass record at index 0 that TemplatedMaterial makes.
        m_pass->m_nIndex = 0;
        m_dc.SetDefaults();
        m_dc.m_pWorld = &m_level.world;
        m_dc.Reset(0xFFFF, 0xFFFFFFFF);
    }

    void TearDown() override
    {
        // The observers are locals of the test bodies and no longer exist here, so the renderers
        // must let go of them before anything is taken down.
        for (eRenderer* r : m_renderers)
            r->SetObserver(nullptr);
        // The objects hold a plain pointer to a registered material type, so they go before the
        // registered objects do.
        m_geoms.clear();
        m_objects.Clear();
        // m_dc refers to this object and must not be used from here on.
        m_context.reset(); // its arrays go back to the pool before the pool goes
        eDisplayList::Uninitialize();
        eDrawContext::Uninitialize();
        GXRecordingTest::TearDown();
    }

    // The default GUID is for objects that a test reaches by pointer and never looks up.
    template <class T>
    T* Registered(cGUID guid = cGUID())
    {
        return m_objects.New<T>(guid);
    }

    // A material whose template has programs for pass 0.
    eMaterial* TemplatedMaterial()
    {
        auto* materialTemplate = Registered<eMaterialTemplate>();
        materialTemplate->m_materialType = m_typeA;
        // One record is enough, since the fixture's only pass has index 0.
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&m_pool);
        auto* material = Registered<eMaterial>();
        material->m_template = materialTemplate;
        return material;
    }

    // A bin of the material type (none: a bin that takes no group).
    eRenderBin* Bin(eRenderer* owner, eMaterialType* type, uint32_t bufferId = 0)
    {
        // The owner may be null at first; Renderer sets it when the bin becomes one of its steps.
        auto* bin = new (&m_pool) eRenderBin(owner);
        if (type)
            bin->m_materialType = type;
        bin->m_renderPass = m_pass;
        bin->m_nBufferId = bufferId;
        return bin;
    }

    // Appends the steps in the order given. That order decides which list of a view belongs to
    // which bin, so tests can index the lists by it.
    eRenderer* Renderer(std::initializer_list<eRenderEntry*> steps)
    {
        eRenderer* r = Registered<eRenderer>();
        for (eRenderEntry* step : steps)
        {
            step->SetOwner(r);
            EXPECT_TRUE(r->m_steps.InsertAt(r->m_steps.GetSize(), step));
        }
        // Remembered so that TearDown can clear its observer.
        m_renderers.push_back(r);
        return r;
    }

    // Describes a buffer to the renderer. Bins name buffers by this id, and a bin whose id has no
    // description is skipped when drawing.
    void AddBuffer(eRenderer* r, uint32_t id)
    {
        auto* b = new (&m_pool) eRenderBuffer(nullptr);
        b->m_nId = id;
        EXPECT_TRUE(r->m_buffers.InsertAt(r->m_buffers.GetSize(), b));
    }

    // AddView looks along +X from the origin, so the default place is in front of the view and a
    // negative x is behind it.
    FrameGeom& Geom(const char* name, const mVec3& at = mVec3(10, 0, 0))
    {
        m_geoms.push_back(std::make_unique<FrameGeom>(m_log, name));
        FrameGeom& g = *m_geoms.back();
        g.type = m_typeA;
        g.SetCullFlags(1);
        g.SetGeomFlagsOnOff(eGeom::kFlagDynamic, 0); // what a view culls
        g.AddToWorld(&m_level.world);
        g.Place(at, 0.5f);
        m_level.world.CleanGeomStateChangedList();
        // The reference stays valid when more objects are added: the vector may move its pointers,
        // but not the objects they point to.
        return g;
    }

    // The context takes plain function pointers, which cannot carry the fixture, so the callbacks
    // reach the log through a static pointer.
    static void Note(const std::string& line) { s_pCurrent->m_log.push_back(line); }
    static void OverlayLog(eDrawContext&, eDrawContext::ePrimaryCull*, const eViewport&, unsigned user, unsigned)
    {
        Note("overlay:" + std::to_string(user));
    }
    static void PostLog(eDrawContext&, eDrawContext::ePrimaryCull*, const eViewport&, unsigned user, unsigned)
    {
        Note("post:" + std::to_string(user));
    }

    // The user value numbers the view in the log. A callback that adds a view during culling
    // passes on the context it was given; elsewhere the fixture's own is used.
    void AddView(eRenderer* r, const eViewport& viewport, unsigned user, eDrawContext* dc = nullptr)
    {
        // Set here because the logging callbacks need it, and the tests add a view before they
        // draw.
        s_pCurrent = this;
        // A local that ends with this call, so the context has to keep its own copy of the camera.
        const eCamera camera = LevelCamera(mVec3(0, 0, 0), -90.0f, 0x1);
        (dc ? *dc : m_dc)
            .AddPrimaryCull(cHandleT<eRenderer>(r), camera, viewport, camera.GetWorldFrustum(), mVec3(0, 0, 0),
                            false, 0xFFFF, 0x1, nullptr, 0, &OverlayLog, &PostLog, user, 0);
    }

    static inline DrawFrameTest* s_pCurrent = nullptr;
    // The context the frames draw with (hiding the recording's own).
    std::unique_ptr<eDrawContext> m_context = std::make_unique<eDrawContext>();
    // Must stay below m_context, because members are initialized in order of declaration and this
    // one dereferences it.
    eDrawContext& m_dc = *m_context;
    eConfigWii m_config;
    // Declared before the registered objects that take their memory from it, and so destroyed
    // after them.
    cDynamicMemPool m_pool{"draw frame test", 256 * 1024, 0};
    LevelFixture m_level;
    RegisteredObjects m_objects{&m_pool};
    std::vector<eRenderer*> m_renderers;
    std::vector<std::unique_ptr<FrameGeom>> m_geoms;
    eMaterialType* m_typeA = nullptr;
    eMaterialType* m_typeB = nullptr;
    eRenderPass* m_pass = nullptr;
    Log m_log;
};

TEST_F(DrawFrameTest, AViewGetsOneRingOfOneGroupPerBinThatTakesOneInStepOrder)
{
    eRenderBin* first = Bin(nullptr, m_typeA);
    eRenderBin* noType = Bin(nullptr, nullptr);
    eRenderBin* second = Bin(nullptr, m_typeB);
    auto* quad = new (&m_pool) eRenderQuad(nullptr);
    // Of the four steps only the two bins with a type take a group. The quad and the bin without a
    // type leave no gap, so the fourth step has list 1 and not list 3.
    eRenderer* r = Renderer({first, quad, noType, second});
    AddView(r, eViewport(0, 0, 640, 480), 1);
    ASSERT_EQ(m_dc.GetNumPrimaryCulls(), 1);
    eDrawContext::ePrimaryCull* view = m_dc.GetPrimaryCull(0);
    EXPECT_EQ(view->m_pRenderer, r);
    const eRenderBin* bins[] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
        eDrawContext::eInfoGroup* g = view->m_groupLists[i];
        ASSERT_NE(g, nullptr) << i;
        EXPECT_EQ(g->m_pBin, bins[i]);
        // The last group of a list points back to the first, so a single group points to itself,
        // not to null.
        EXPECT_EQ(g->m_pNext, g) << "a ring of one";
        EXPECT_EQ(g->m_pCamera, &view->m_camera) << "the view's own copy";
        EXPECT_EQ(g->m_materialTypeGUID, i == 0 ? kTypeA : kTypeB);
    }
    EXPECT_EQ(view->m_groupLists[2], nullptr);
    EXPECT_EQ(m_dc.GetNumInfoGroups(), 2);

    // An unresolved renderer and a full view table add nothing.
    m_dc.AddPrimaryCull(cHandleT<eRenderer>(), eCamera(), eViewport(0, 0, 1, 1), mFrustum(), mVec3::Zero(), false,
                        0, 0, nullptr, 0, nullptr, nullptr, 0, 0);
    // Four more calls on top of the one view already there make five; the last finds the table of
    // four full.
    for (unsigned i = 2; i <= 5; ++i)
        AddView(r, eViewport(0, 0, 640, 480), i);
    EXPECT_EQ(m_dc.GetNumPrimaryCulls(), 4);
}

// The fixed tables refuse what does not fit: no group, nothing filed.
TEST_F(DrawFrameTest, GroupsAndSubCullsPastTheirCapacitiesAreRefused)
{
    eRenderBin* a = Bin(nullptr, m_typeA);
    eRenderBin* b = Bin(nullptr, m_typeB);
    eRenderer* r = Renderer({a, b});
    const eCamera camera;

    // Info groups: a view whose second bin finds none keeps its index.
    for (int i = 0; i < eDrawContext::kMaxInfoGroups - 1; ++i)
        ASSERT_NE(m_dc.CreateInfoGroup(a, camera, nullptr, nullptr, 0, nullptr), nullptr) << i;
    AddView(r, eViewport(0, 0, 640, 480), 1);
    eDrawContext::ePrimaryCull* view = m_dc.GetPrimaryCull(0);
    EXPECT_NE(view->m_groupLists[0], nullptr);
    EXPECT_EQ(view->m_groupLists[1], nullptr) << "refused, and no later bin takes its place";
    EXPECT_EQ(m_dc.CreateInfoGroup(a, camera, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(m_dc.GetNumInfoGroups(), eDrawContext::kMaxInfoGroups);

    // Cull groups: with 15 taken, only the first bin's group is added.
    m_dc.Reset(0xFFFF, 0xFFFFFFFF);
    // One group's address fifteen times over; only the count matters here. The renderer has two
    // bins, and 15 + 1 already reaches the limit.
    std::vector<eDrawContext::eInfoGroup*> taken(15, m_dc.GetInfoGroup(200));
    m_dc.SetCullGroups(taken.data(), 15);
    m_dc.AddInfoGroup(cHandleT<eRenderer>(r), camera, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(m_dc.GetNumCullGroups(), eDrawContext::kMaxCullGroups);
    EXPECT_EQ(m_dc.GetNumInfoGroups(), 1) << "no group made for the bin that did not fit";

    // Groups per view: a renderer of 17 qualifying bins fills 16 lists.
    m_dc.Reset(0xFFFF, 0xFFFFFFFF);
    std::vector<eRenderEntry*> many;
    for (int i = 0; i < 17; ++i)
        many.push_back(Bin(nullptr, m_typeA));
    // Built by hand because Renderer takes an initializer list, which cannot be made from a
    // vector.
    eRenderer* wide = Registered<eRenderer>();
    for (eRenderEntry* step : many)
    {
        step->SetOwner(wide);
        ASSERT_TRUE(wide->m_steps.InsertAt(wide->m_steps.GetSize(), step));
    }
    AddView(wide, eViewport(0, 0, 640, 480), 1);
    EXPECT_EQ(m_dc.GetNumInfoGroups(), eDrawContext::kMaxGroupsPerView);
    // The last list is in use and the 17th bin was dropped, so nothing went past the end of the
    // table.
    EXPECT_NE(m_dc.GetPrimaryCull(0)->m_groupLists[eDrawContext::kMaxGroupsPerView - 1], nullptr);

    // Sub-culls: 64 a sequence.
    for (int i = 0; i < eDrawContext::kMaxSubCulls; ++i)
        ASSERT_EQ(m_dc.AddSubCull(nullptr, 0, 0, 0), i);
    // A full table answers -1, the same value a record uses for no sub-cull.
    EXPECT_EQ(m_dc.AddSubCull(nullptr, 0, 0, 0), -1);
    m_dc.Reset(0xFFFF, 0xFFFFFFFF);
    // Indices start again at 0 after Reset, so an index kept from an earlier sequence would name
    // another sub-cull.
    EXPECT_EQ(m_dc.AddSubCull(nullptr, 0x40, 8, 3), 0) << "Reset empties them";
    EXPECT_EQ(m_dc.GetSubCull(0).m_nCullType, 8u);
}

// A view added while the first is culled is culled in the same call and
// drawn first; only the first view sees the occlusion buffer. The steps of
// one buffer select its target once, clearing with the background colour,
// and release it after the overlay.
TEST_F(DrawFrameTest, AFrameDrawsViewsAddedWhileCullingFirstAndSelectsEachBufferOnce)
{
    eRenderBin* binA = Bin(nullptr, m_typeA, kBufferX);
    // The bin asks for a clear and has a colour of its own, but the background flag takes
    // precedence: the recorded colour below is 0x808080FF and not 0x112233.
    binA->m_nClearFlags = 1;
    binA->m_bUseBackgroundColor = true;
    binA->m_nClearColor = 0xFF112233u;
    // Has no material and stands between the two bins on the same buffer, so the target has to
    // stay selected across a step that draws nothing.
    auto* quad = new (&m_pool) eRenderQuad(nullptr);
    quad->m_nBufferId = kBufferX;
    eRenderBin* binB = Bin(nullptr, m_typeB, kBufferX);
    eRenderer* r = Renderer({binA, quad, binB});
    AddBuffer(r, kBufferX);
    LogObserver observer(m_log);
    r->SetObserver(&observer);

    FrameGeom& geom = Geom("geom");
    geom.onCull = [&](eDrawContext& dc, const eCamera&) {
        // Limited to the first view. Without this check view 2 would add another when it is culled
        // in its turn, and so on until the table is full.
        if (CurrentView(dc) == 1)
            AddView(r, eViewport(0, 0, 320, 240), 2, &dc);
    };
    AddView(r, eViewport(0, 0, 640, 480), 1);
    eOcclusionBuffer occlusion;
    m_dc.SetOcclusionBuffer(&occlusion);
    m_dc.Cull(false);

    ASSERT_EQ(m_dc.GetNumPrimaryCulls(), 2);
    // One entry for each view in culling order: the first saw the buffer, the view added meanwhile
    // did not.
    EXPECT_EQ(geom.seenBuffer, (std::vector<bool>{true, false}));
    // A single entry, since the question is put only where there is no buffer; 2 is the answer in
    // that case.
    EXPECT_EQ(geom.occlusionAnswers, (std::vector<int>{2}));
    EXPECT_EQ(m_dc.GetCurPrimaryCull(), nullptr) << "restored after culling";
    EXPECT_EQ(m_dc.GetPrimaryCull(1)->m_camera.GetViewport(), eViewport(0, 0, 320, 240)) << "refitted";

    Mark();
    m_dc.Draw();
    // View 2 was added last and is drawn first. In each view the overlay still comes before the
    // target is released, and the post callback after it.
    EXPECT_EQ(m_log, (Log{"select", "geom:2", "overlay:2", "unselect", "post:2", "select", "geom:1", "overlay:1",
                          "unselect", "post:1"}));
    const std::vector<GXCall> calls = Since();
    // One clear for each view, though each view has three steps on the buffer.
    ASSERT_EQ(Count(calls, kGXCallSetCopyClear), 2);
    EXPECT_EQ(Last(calls, kGXCallSetCopyClear)->args[0], 0x808080FFu) << "the background colour";
    ASSERT_EQ(geom.camerasAtDraw.size(), 2u);
    // The address is that of the camera stored in the view, so drawing does not work on a
    // temporary copy.
    EXPECT_EQ(geom.camerasAtDraw[0], &m_dc.GetPrimaryCull(1)->m_camera);
    EXPECT_EQ(m_dc.GetCurPrimaryCull(), nullptr);
    EXPECT_FALSE(m_dc.m_bFlipBFC);
}

// A record naming a sub-cull runs it when drawn, with the sub-cull's cull
// type and a fresh cull id (never 0); what the sub-cull files is drawn at
// once and its records given back.
TEST_F(DrawFrameTest, SubCullsRunWhenTheirRecordIsDrawnAndGiveTheirRecordsBack)
{
    eRenderer* r = Renderer({Bin(nullptr, m_typeA)});
    FrameGeom& caster = Geom("caster", mVec3(-50, 0, 0)); // behind the view: culled only by the light
    FrameGeom& light = Geom("light");
    // The callback below captures it by reference and runs during Draw, so it has to live to the
    // end of the test.
    eCamera shadowCamera = LevelCamera(mVec3(0, 0, 0), 0.0f, 0x8);
    const eViewport shadowViewport(0, 0, 128, 128);
    shadowCamera.SetViewport(&shadowViewport, false);
    // Runs inside the light's Cull, just before that method reads subCull. The index returned here
    // is therefore in the record filed a moment later.
    light.onCull = [&](eDrawContext& dc, const eCamera&) {
        light.subCull = dc.AddSubCull(&light, 0x40, 0x8, 7);
    };
    light.onSubCull = [&](eDrawContext& dc, const eCamera&) {
        // The view's groups are put aside first, so the caster's record can go only into the group
        // added next and not into the view's own list.
        dc.ResetCullGroups(0x3000);
        dc.AddInfoGroup(cHandleT<eRenderer>(r), shadowCamera, &light, nullptr, 0, nullptr);
        dc.AddInfo(cHandleT<eMaterialType>(m_typeA), eMaterialRenderState::kBlendNone, 0, 0, 0, 0x1, 0, &caster, 0,
                   1.0f, 1.0f);
    };
    AddView(r, eViewport(0, 0, 640, 480), 1);
    m_dc.Cull(false);
    ASSERT_EQ(light.subCull, 0);
    const int infos = m_dc.GetNumInfos();
    // The next id would wrap round to 0. As that is never given out, the sub-cull has to get 1.
    eWorld::s_nCullId = 0xFFFFFFFFu;
    m_dc.Draw();

    // The caster comes before the light: the sub-cull runs and is drawn before the record that
    // names it. Both lines say view 1, so the current view stays the same during a sub-cull.
    EXPECT_EQ(m_log, (Log{"caster:1", "light:1", "overlay:1", "post:1"}));
    ASSERT_EQ(light.subCulls.size(), 1u);
    EXPECT_EQ(light.subCulls[0].cullId, 1u) << "0 is never a cull id";
    EXPECT_EQ(light.subCulls[0].cullType, 0x8u);
    EXPECT_EQ(light.subCulls[0].value, 7u);
    EXPECT_EQ(light.subCulls[0].flags, 0x40u);
    EXPECT_EQ(m_dc.GetPrimaryCull(0)->m_camera.GetCullType(), 0x1u) << "the view's cull type comes back";
    // While the caster is drawn there is one record more than culling left, its own.
    EXPECT_EQ(caster.infosAtDraw, (std::vector<int>{infos + 1}));
    EXPECT_EQ(m_dc.GetNumInfos(), infos) << "the sub-cull's record is given back";
    EXPECT_EQ(caster.viewportsAtDraw[0], shadowViewport);
    // The caster was drawn in the 128 x 128 viewport just before, so the full size must have been
    // set again for the light.
    EXPECT_EQ(light.viewportsAtDraw[0], eViewport(0, 0, 640, 480)) << "the list's own viewport comes back";

    // The pre-draw list was emptied: a second frame draws the caster only
    // through the sub-cull again.
    m_log.clear();
    // Drawn again without a new Cull. The view's records are still there, but a leftover in the
    // pre-draw list would log the caster twice.
    m_dc.Draw();
    EXPECT_EQ(m_log, (Log{"caster:1", "light:1", "overlay:1", "post:1"}));
}

TEST_F(DrawFrameTest, AQuadCoversItsViewportAndACubeFaceRestoresTheFlipFlag)
{
    eMaterial* material = TemplatedMaterial();

    Mark();
    // The last two arguments are where the viewport goes: the quad keeps its 320 x 240 size and is
    // drawn from x = 320. The scissor follows, and the vertices stay relative to the quad's own
    // corner.
    m_dc.DrawQuad(eCamera(), material, eViewport(0, 0, 320, 240), 320, 0);
    const std::vector<GXCall> calls = Since(true);
    const GXCall* viewport = Last(calls, kGXCallSetViewport);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->F(0), 320.0f);
    EXPECT_EQ(viewport->F(1), 0.0f);
    EXPECT_EQ(viewport->F(2), 320.0f);
    EXPECT_EQ(viewport->F(3), 240.0f);
    const GXCall* scissor = Last(calls, kGXCallSetScissor);
    ASSERT_NE(scissor, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{scissor->U(0), scissor->U(1), scissor->U(2), scissor->U(3)}),
              (std::vector<uint32_t>{320, 0, 320, 240}));
    ASSERT_EQ(Count(calls, kGXCallDraw), 1);
    const GXCall* draw = Last(calls, kGXCallDraw);
    ASSERT_EQ(draw->U(2), 4u);
    // The corners run round the edge in x and z, with y fixed at 0.5. Dividing by the size gives
    // the texture coordinates, so (320, 240) gets (1, 1).
    const float corners[4][2] = {{0, 0}, {320, 0}, {320, 240}, {0, 240}};
    for (int i = 0; i < 4; ++i)
    {
        GXVertex v{};
        ASSERT_TRUE(draw->ReadVertex(i, &v));
        EXPECT_EQ(v.pos[0], corners[i][0]) << i;
        EXPECT_EQ(v.pos[1], 0.5f);
        EXPECT_EQ(v.pos[2], corners[i][1]) << i;
        EXPECT_EQ(v.tex[0][0], corners[i][0] / 320) << i;
        EXPECT_EQ(v.tex[0][1], corners[i][1] / 240) << i;
    }
    // The moved viewport stays current after the call.
    EXPECT_EQ(m_dc.GetCurViewport(), eViewport(320, 0, 320, 240));

    // Nothing without a material or a template.
    auto* bare = Registered<eMaterial>();
    Mark();
    m_dc.DrawQuad(eCamera(), bare, eViewport(0, 0, 320, 240), 0, 0);
    m_dc.DrawQuad(eCamera(), nullptr, eViewport(0, 0, 320, 240), mVec2(0, 0), mVec2(1, 1));
    m_dc.DrawCubeFace(eCamera(), nullptr, 0, eViewport(0, 0, 64, 64));
    EXPECT_TRUE(Since().empty());

    // The second form's coordinate rectangle; a cube face's four corners.
    Mark();
    m_dc.DrawQuad(eCamera(), material, eViewport(0, 0, 64, 32), mVec2(0.25f, 0.5f), mVec2(0.75f, 1.0f));
    const std::vector<GXCall> second = Since(true);
    GXVertex v{};
    // Vertex 2 is the corner opposite the first, so it has the full size and the upper end of the
    // coordinate rectangle.
    ASSERT_TRUE(Last(second, kGXCallDraw)->ReadVertex(2, &v));
    EXPECT_EQ(v.pos[0], 64.0f);
    EXPECT_EQ(v.tex[0][0], 0.75f);
    EXPECT_EQ(v.tex[0][1], 1.0f);

    // Both starting values are tried, because the flag must return to what it was and not to a
    // fixed value.
    for (const bool flip : {false, true})
    {
        m_dc.m_bFlipBFC = flip;
        Mark();
        m_dc.DrawCubeFace(eCamera(), material, 2, eViewport(0, 0, 64, 64));
        EXPECT_EQ(m_dc.m_bFlipBFC, flip);
        const std::vector<GXCall> face = Since(true);
        ASSERT_EQ(Count(face, kGXCallDraw), 1);
        ASSERT_TRUE(Last(face, kGXCallDraw)->ReadVertex(1, &v));
        EXPECT_EQ(v.pos[0], -1.0f);
        EXPECT_EQ(v.pos[1], 1.0f);
        EXPECT_EQ(v.pos[2], -1.0f);
    }
    {
        // Holds the flag at false for this scope and puts the old value back at its end. The last
        // turn of the loop left the flag true, which makes the change visible.
        eDrawContext::eFlipBFCMode mode(m_dc, false);
        EXPECT_FALSE(m_dc.m_bFlipBFC);
    }
    EXPECT_TRUE(m_dc.m_bFlipBFC);
    m_dc.m_bFlipBFC = false;
}

// Steps of different buffers: the first buffer's target is released before
// the second's is selected; a step naming no described buffer is skipped.
TEST_F(DrawFrameTest, StepsOfAnotherBufferReleaseTheFirstBeforeSelectingTheirOwn)
{
    eRenderBin* onX = Bin(nullptr, m_typeA, kBufferX);
    eRenderBin* undescribed = Bin(nullptr, m_typeA, 0x999);
    eRenderBin* onY = Bin(nullptr, m_typeB, 0x59);
    eRenderer* r = Renderer({onX, undescribed, onY});
    AddBuffer(r, kBufferX);
    AddBuffer(r, 0x59);
    LogObserver observer(m_log);
    r->SetObserver(&observer);
    AddView(r, eViewport(0, 0, 640, 480), 1);
    eDrawContext::ePrimaryCull* view = m_dc.GetPrimaryCull(0);
    // An assertion, because the test is about to write through this pointer.
    ASSERT_NE(view->m_groupLists[2], nullptr);
    // This line must never reach the log; it would show that the bin with the unknown buffer was
    // drawn after all.
    view->m_groupLists[1]->m_pDrawCallback = [](eDrawContext&, eDrawContext::eInfoGroup*) {
        Note("undescribed drew");
    };
    view->m_groupLists[2]->m_pDrawCallback = [](eDrawContext&, eDrawContext::eInfoGroup* g) {
        Note(g->m_materialTypeGUID == kTypeB ? "B" : "?");
    };
    m_dc.Draw();
    // The first bin has no records and so logs nothing between its select and unselect. The
    // overlay runs while the second buffer's target is still selected.
    EXPECT_EQ(m_log, (Log{"select", "unselect", "select", "B", "overlay:1", "unselect", "post:1"}))
        << "the skipped bin uses up its group index: B draws its own list";
    EXPECT_EQ(onX->m_pSavedTarget, nullptr) << "released";
}

// Without surfaces the copy samples the default texture; the target and
// the instance texture's input are gone afterwards.
TEST_F(DrawFrameTest, SplitScreenDrawsTheCopyMaterialOverTheBufferAndGivesItsTargetBack)
{
    eRenderTargetMgr::InitializeFreeList();
    m_dc.DrawSplitScreen();
    // Nothing has been recorded since the test began, so without a configuration the call returns
    // before it touches the hardware.
    EXPECT_TRUE(Since().empty()) << "no configuration, no copy material";

    ASSERT_TRUE(eRendererConfig::Initialize());
    // The context finds the copy material through the configuration, so this alone makes the
    // second call draw.
    eRendererConfig::Get()->m_copyMaterial = TemplatedMaterial();
    Mark();
    m_dc.DrawSplitScreen();
    const std::vector<GXCall> calls = Since(true);
    EXPECT_EQ(Count(calls, kGXCallDraw), 1);
    int w = 0, h = 0;
    eVideo::GetBufferWidthHeight(&w, &h);
    EXPECT_EQ(m_dc.GetCurViewport(), eViewport(0, 0, w, h));
    // A static pointer: left set, it would still name the input of a copy that is already over.
    EXPECT_EQ(eInstanceTexture::s_pInstanceInput, nullptr);
    // Target and surfaces are taken and given back within the one call, so none counts as used
    // afterwards.
    EXPECT_EQ(UsedTargets(), 0);
    EXPECT_EQ(UsedSurfaces(), 0);
    // TearDown does not do this. The configuration still refers to the registered copy material,
    // so it has to go before the registered objects are cleared.
    eRendererConfig::Uninitialize();
}
} // namespace eDrawContextFrameTestNs
