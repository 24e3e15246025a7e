#pragma once
// The per-frame draw context: the state of one frame's drawing. Made on the
// stack of whoever draws a frame (the map, the video flush, full-screen
// screens).
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eCamera.h"
#include "engine/render/eViewport.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mPlane.h"
#include "math/mVec2.h"
#include "math/mVec3.h"
#include "math/mOCS.h"
#include "math/mSphere.h"
#include "math/mVec4.h"

#include <cstdint>

class eEnvironmentMap;
class eGeom;
class eInternalTexture;
class eMaterial;
class eMaterialLayer;
class eMaterialTemplate;
class eMaterialType;
class eOcclusionBuffer;
class eRenderBin;
class eRenderEntry;
class eRenderPass;
class eRenderTarget;
class eRenderer;
class eTexture;
class eWorld;

class eDrawContext
{
public:
    static constexpr int kMaxInfoGroups = 256;
    static constexpr int kMaxCullGroups = 16;
    static constexpr int kMaxScissors = 256;
    static constexpr int kMaxSubCulls = 64;
    static constexpr int kMaxShadowProjections = 4;
    static constexpr int kMaxCascades = 4;

    // Sort-key bits of a record (bits 0-1 order records within one key).
    static constexpr uint32_t kSortTranslucent = 0x400; // opacity below 1
    static constexpr uint32_t kSortBlended = 0x800;     // blended, or asked to draw among the blended
    static constexpr uint32_t kSortByDepth = 0x1000;    // farthest first
    static constexpr int kSortLayerShift = 2;
    static constexpr int32_t kSortLayerBias = 31;
    static constexpr int32_t kSortLayerMin = -kSortLayerBias;     // the layer orders the key holds
    static constexpr int32_t kSortLayerMax = 255 - kSortLayerBias; // 224

    // Record flag: the record carries sub-cull indices.
    static constexpr uint32_t kInfoHasSubCulls = 0x1;

    // Change flags of a draw state.
    static constexpr uint32_t kChangeTemplate = 0x1;
    static constexpr uint32_t kChangeObject = 0x2;
    static constexpr uint32_t kChangeMaterial = 0x4;
    static constexpr uint32_t kChangeAll = 0x7;

    static constexpr int kMaxGroupsPerView = 16;

    struct eInfoGroup;
    struct ePrimaryCull;
    // Called with the view's viewport and its two user values.
    using tViewCallback = void (*)(eDrawContext& dc, ePrimaryCull* view, const eViewport& viewport, unsigned user1,
                                   unsigned user2);

    // One view that the context culls and draws.
    struct ePrimaryCull
    {
        ePrimaryCull();

        // The array lives in the pool it was taken from.
        // Null when the pool has no room (nothing is constructed then).
        static void* operator new[](size_t size, cMemPool* pool) noexcept;
        static void operator delete[](void* p);
        static void operator delete[](void* p, cMemPool* pool);

        eRenderer* m_pRenderer = nullptr; // the view's renderer
        eViewport m_viewport;
        eCamera m_camera; // the caller's camera, refitted to the view when drawn
        mFrustum m_frustum; // culling, in world space
        mVec3 m_eyePosition;
        // One group per render bin that takes one, in the renderer's step
        // order; the rest null.
        eInfoGroup* m_groupLists[kMaxGroupsPerView] = {};
        eRenderTarget* m_pRenderTarget = nullptr; // null: the frame buffer
        int32_t m_nTargetFace = 0;
        bool m_bFlipBFC = false; // the context's flip flag while the view draws
        uint32_t m_nGeomCullFlags = 0; // the context's (low 16 bits) while the view is culled
        uint32_t m_nCullType = 0; // the camera's, for culling and drawing
        // After the renderer's last step, before its last target is released.
        tViewCallback m_pOverlayCallback = nullptr;
        // After the renderer has ended the view.
        tViewCallback m_pPostDrawCallback = nullptr;
        uint32_t m_nUserValue1 = 0;
        uint32_t m_nUserValue2 = 0;
    };

    // One draw record: one object, drawn with one material (or with none),
    // in one render bin.
    struct eInfo
    {
        // Bit 0x400 or 0x800 of the key, or a layer that forces blending.
        bool NeedsAlphaBlend() const;

        const eMaterial* m_pMaterial;
        const eMaterialTemplate* m_pTemplate;
        const eMaterialLayer* m_pLayer;
        const eGeom* m_pGeom;
        uint32_t m_nFlags;
        uint32_t m_nSortKey;
        float m_fOpacity;
        float m_fDepth;
        uint32_t m_nTieBreak;
        int16_t m_nSubCulls[4]; // -1 for none
        uint8_t m_nPassIndex;
        uint8_t m_nVertexFormat;
        uint8_t m_nVertexType;
        uint8_t m_nPixelFormat; // 0 plain, 1 double-sided, 2 alpha-tested
        uint8_t m_nScissorIndex; // 255: none
        uint32_t m_nReserved;
        eInfo* m_pNext;
    };

    using tGroupDrawCallback = void (*)(eDrawContext& dc, eInfoGroup* group);

    // The records of one render bin for one view. CreateInfoGroup fills it;
    // a new group files nothing (its GUID is zero).
    struct eInfoGroup
    {
        const eCamera* m_pCamera = nullptr;
        const eGeom* m_pGeom = nullptr;
        const eMaterialLayer* m_pLayerOverride = nullptr;
        const eRenderPass* m_pRenderPass = nullptr;
        const eMaterialType* m_pMaterialType = nullptr;
        eRenderBin* m_pBin = nullptr;
        eInfo* m_pInfos = nullptr; // newest first
        tGroupDrawCallback m_pDrawCallback = nullptr;
        eInfoGroup* m_pPrev = nullptr;
        eInfoGroup* m_pNext = nullptr;
        void* m_pUserData = nullptr;
        cGUID m_materialTypeGUID;
        // Records are not filed here for a render state whose flags share a
        // bit with it.
        uint32_t m_nExclusionMask = 0;
        int32_t m_nPassIndex = 0;
    };

    // A deferred cull of one object. Filled when it is added; constructing
    // one sets nothing.
    struct eSubCullObject
    {
        eSubCullObject() {}
        const eGeom* m_pGeom;
        int32_t m_nSubCullFlags;
        uint32_t m_nCullType;
        uint32_t m_nSubCullValue;
    };

    // The state one draw applies, made on the stack around the draw. With a
    // template whose material or template has procedural properties, it
    // references their textures and generates them when made, and releases
    // them when destroyed.
    class eState
    {
    public:
        eState(eDrawContext& dc, const eCamera* camera, const eMaterial* material,
               const eMaterialTemplate* materialTemplate, int pass, int vertexFormat, int vertexType,
               int pixelFormat, const eMaterialLayer* layer, uint32_t changeFlags, uint32_t reserved = 0);
        ~eState();
        eState(const eState&) = delete;
        eState& operator=(const eState&) = delete;

        const eMaterial* m_pMaterial;
        const eMaterialTemplate* m_pTemplate;
        int32_t m_nPassIndex;
        int32_t m_nVertexFormat;
        int32_t m_nVertexType;
        int32_t m_nPixelFormat;
        const eMaterialLayer* m_pLayer;
        const eCamera* m_pCamera;
        // Applying a changed material state raises them to kChangeAll, on a
        // state handed over as const.
        mutable uint32_t m_nChangeFlags;
        uint32_t m_nReserved;

    private:
        eDrawContext* m_pContext;
        bool m_bReferenced;
    };

    // Sets the context's flip-back-face-culling flag for its lifetime and
    // puts the old value back.
    class eFlipBFCMode
    {
    public:
        eFlipBFCMode(eDrawContext& dc, bool flip);
        ~eFlipBFCMode();
        eFlipBFCMode(const eFlipBFCMode&) = delete;
        eFlipBFCMode& operator=(const eFlipBFCMode&) = delete;

    private:
        eDrawContext& m_dc;
        bool m_bOld;
    };

    // Reserves and frees the memory of every context's draw records and
    // primary culls: the configured record and primary-cull capacities plus
    // 4096 bytes.
    static bool Initialize();
    static void Uninitialize();

    // An empty context: counts zero, pointers null, no scissor, the main and
    // target viewports full-screen, the material-state cache empty, render
    // flags 0xFFFD9FFF, low-LOD shadows on and the sprite pass the default
    // render pass; the other settings (background colour too) zero until
    // SetDefaults.
    eDrawContext();
    // Gives the record array back to the pool.
    ~eDrawContext();
    eDrawContext(const eDrawContext&) = delete;
    eDrawContext& operator=(const eDrawContext&) = delete;

    // Copies the class-wide defaults into the settings.
    void SetDefaults();
    // Starts a sequence: stores the flags and empties records, groups, cull
    // groups, scissors, sub-culls, primary culls, the pre-draw list and the
    // material-state cache. The arrays and settings stay.
    void Reset(uint16_t geomCullFlags, uint32_t geomMaskFlags);
    void ResetCullGroups(uint32_t geomMaskFlags);
    // The 16-bit draw mask that AddInfo tests a record's cull flags against
    // (a light's shadow pass narrows it to its own casters).
    void SetGeomCullFlags(uint16_t flags) { m_nGeomCullFlags = flags; }
    // The index of the renderer configuration's default render pass; 0
    // without a configuration or when that pass does not resolve.
    static int GetDefaultRenderPassIndex();

    // Files one record of a material into every cull group of its material
    // type whose exclusion mask the material's render state passes. False
    // when nothing was filed: no material or template, the caller's cull
    // flags share no bit with the context's, no matching group, or every
    // filing was refused.
    bool AddInfo(const eMaterial* material, int vertexFormat, int vertexType, uint32_t cullFlags,
                 uint16_t sortFlags, const eGeom* geom, uint32_t tieBreak, const int16_t* subCulls, float depth,
                 float opacity);
    // Records with no material and no template for objects that draw
    // themselves, into every cull group of the material type.
    bool AddInfo(cHandleT<eMaterialType> materialType, eMaterialRenderState::eBlendMode blendMode,
                 int vertexFormat, int vertexType, int pixelFormat, uint32_t cullFlags, uint16_t sortFlags,
                 const eGeom* geom, uint32_t tieBreak, float depth, float opacity);
    // Files one record into one group. Refused when the records are used
    // up or cannot be allocated, and for a material whose template has no
    // programs for the group's pass and the two formats.
    bool AddInfoEx(eInfoGroup* group, const eMaterial* material, const eMaterialTemplate* materialTemplate,
                   eMaterialRenderState::eBlendMode blendMode, uint32_t reserved, int vertexFormat, int vertexType,
                   int pixelFormat, uint16_t sortFlags, const eGeom* geom, uint32_t tieBreak,
                   const int16_t* subCulls, float depth, float opacity);
    // The key of a record: the sort flags, kSortTranslucent below opacity
    // 1, kSortBlended for a blend mode, and the layer's draw order (31 when
    // there is no layer) biased by 31 in bits 2-9, an order outside
    // -31..224 held at the nearer end.
    static uint32_t MakeSortKey(uint16_t sortFlags, float opacity, int blendMode, const eMaterialLayer* layer);

    // The procedural textures that the programs of a pass and formats
    // sample: references, releases, generation for a camera.
    void RefTextures(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                     int vertexFormat, int pixelFormat);
    void UnrefTextures(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                       int vertexFormat, int pixelFormat);
    void ApplyProcedural(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                         int vertexFormat, int pixelFormat, const eCamera& camera);

    // The camera, then the material state, then the object constants.
    void Apply(const eState& state);
    // The material and layer state through the cache: nothing without a
    // template or when nothing changed since the last applied state.
    void ApplyMaterialState(const eState& state);
    // The per-object constants; nothing without a template.
    void ApplyConstantState(const eState& state);

    // Views. Adds one view with an info group for each render bin of the
    // renderer that takes one; nothing when the renderer does not resolve
    // or the configured number of views is reached.
    void AddPrimaryCull(cHandleT<eRenderer> renderer, const eCamera& camera, const eViewport& viewport,
                        const mFrustum& frustum, const mVec3& eyePosition, bool flipBFC, uint32_t geomCullFlags,
                        uint32_t cullType, eRenderTarget* target, int32_t targetFace, tViewCallback overlay,
                        tViewCallback postDraw, uint32_t userValue1, uint32_t userValue2);
    int GetNumPrimaryCulls() const { return m_nNumPrimaryCulls; }
    ePrimaryCull* GetPrimaryCull(int i) const { return &m_pPrimaryCulls[i]; }
    // The next of the context's info groups, filled for the bin (whose pass
    // and material type must resolve) and unlinked; null once all
    // kMaxInfoGroups are taken.
    eInfoGroup* CreateInfoGroup(eRenderBin* bin, const eCamera& camera, const eGeom* geom,
                                tGroupDrawCallback callback, uint32_t exclusionMask, void* userData);
    // A group for each render bin of the renderer that takes one, drawn
    // before the views and filed into from now on. A bin is left out when
    // the info groups or the cull groups are used up.
    void AddInfoGroup(cHandleT<eRenderer> renderer, const eCamera& camera, const eGeom* geom,
                      tGroupDrawCallback callback, uint32_t exclusionMask, void* userData);
    // A cull run when a record naming its index is drawn; -1 once
    // kMaxSubCulls are taken.
    int AddSubCull(const eGeom* geom, int32_t subCullFlags, uint32_t cullType, uint32_t value);
    int GetNumSubCulls() const { return m_nNumSubCulls; }
    const eSubCullObject& GetSubCull(int i) const { return m_subCulls[i]; }
    // Runs the sub-cull for the view, with the sub-cull's cull type on the
    // view's camera and a fresh cull id.
    void SubCull(const eSubCullObject& subCull, ePrimaryCull* view);
    // Called once per visible 3-D viewport before the frame; nothing to do.
    void PreCull(const eCamera&) {}
    // Culls every view through the world, views added meanwhile too; the
    // flag goes to the world for the first view only.
    void Cull(bool firstFlag);

    // Sorts (when asked) and draws one record list with the camera, running
    // the sub-culls its records name; returns the head of the sorted list.
    eInfo* DrawInfoList(eInfo* list, const eCamera& camera, bool useScissor, bool sort);
    // A group through its draw callback, or its records sorted and drawn
    // with its camera (fallback when it has none), with its bin current.
    void DrawInfoGroup(eInfoGroup* group, const eCamera& fallback);
    // Draws the pre-draw groups, then every view, the last added first.
    void Draw();
    // The material on a quad of the viewport's size placed at (x, y) with
    // texture coordinates 0 to 1. The flag is not consulted.
    void DrawQuad(const eCamera& camera, const eMaterial* material, const eViewport& viewport, int x, int y,
                  bool flag = false);
    // The material over the viewport with the texture-coordinate rectangle
    // from a to b.
    void DrawQuad(const eCamera& camera, const eMaterial* material, const eViewport& viewport, const mVec2& a,
                  mVec2 b);
    // The material on face 0-5 of a unit cube seen from its centre; false
    // when nothing could be drawn.
    bool DrawCubeFace(const eCamera& camera, const eMaterial* material, int face, const eViewport& viewport);
    // The frame buffer copied through the configuration's copy material.
    void DrawSplitScreen();
    // The constants an immediate quad of w x h pixels starts from: identity
    // placement, no instance value, unit fixed-point scale, texel size
    // (1 / w, 1 / h).
    void SetQuadConstants(float w, float h);
    // One quad of w x h pixels half a unit ahead of an orthographic camera,
    // with texture coordinates from a to b; false when the vertex chunk
    // cannot be begun (nothing is drawn).
    bool DrawQuadChunk(float w, float h, const mVec2& a, const mVec2& b);

    // Frame start and end (console half): false when nothing may be drawn.
    bool BeginFrame();
    void EndFrame();
    // The frame is cleared by its next copy: only the clear colour (an
    // eColor word) is taken, and the clear depth becomes the farthest.
    void Clear(unsigned flags, unsigned colour, float depth, unsigned char stencil, const eViewport* viewport);
    // Null means the whole 640 x 480 buffer. Nothing is sent when the
    // rectangle equals the current one and force is false.
    void SetViewport(const eViewport* viewport, bool force);
    void SetScissor(const eViewport* viewport, bool force);

    // Console half: applying what a draw is drawn with.
    // The camera's projection (orthographic or perspective by its frustum),
    // its view matrix, and its linear fog while its fog flag is set.
    void ApplyCamera(const eCamera& camera);
    // The object's transform and colours: the local-to-world frame with the
    // uniform scale, and the material colour scaled by the opacity and tint
    // (halved in pass 0 for a texture map other than an alpha mask); the
    // environment matrix of an environment-mapped material.
    void ApplyStatePlatform(const eCamera& camera, const eMaterial* material, const eMaterialTemplate* materialTemplate,
                            unsigned flags, int pass, int vertexFormat, int vertexType, int pixelFormat);
    // The material time, the texture and its coordinates, and the render
    // state group by group from the layer, the material and the template.
    void ApplyMaterialStatePlatform(const eCamera& camera, int pass, int vertexFormat, int vertexType,
                                    int pixelFormat, const eMaterial* material,
                                    const eMaterialTemplate* materialTemplate, const eMaterialLayer* layer);
    // When the handles differ: the old renderer is uninitialised and the new
    // one initialised for 640 x 480, each when it resolves.
    static void OnRendererChanged(cHandleT<eRenderer> oldRenderer, cHandleT<eRenderer> newRenderer);
    void EnableAlphaBlend(bool enable);
    // Nothing is drawn as wireframe on this console.
    void EnableWireframe(bool enable) { m_bWireframe = enable; }
    // Shader constants and the stencil: nothing on this console (stencil
    // effects use the video layer's emulated stencil pass).
    void SetShaderConstants(bool, const unsigned short*, int, const float*) {}
    void SetStencilEnable(bool) {}
    void SetBackfaceStencilEnable(bool) {}
    void SetStencilFunc(eMaterialRenderState::eStencilFunc, unsigned) {}
    void SetStencilOp(eMaterialRenderState::eStencilOp, eMaterialRenderState::eStencilOp,
                      eMaterialRenderState::eStencilOp)
    {
    }

    // Shader-constant setters: plain stores with the conversions said.
    // The frame with its right, forward and up rows scaled by x, y and z,
    // also as a matrix; the largest local scale becomes the largest of them.
    void SetLocalToWorld(const mOCS& frame, const mVec3& scale);
    // (a, a, a, 1), (b, b, 1, 1), (c, c, c, 1) and (d, d, d, 1).
    void SetFixedPointInvScale(float a, float b, float c, float d);
    // The packed colour and its channels / 255.
    void SetColor(eColor color);
    void SetOpacity(float opacity) { m_opacity.Set(opacity, 0.0f, 0.0f, 0.0f); }
    void SetTexelSize(const mVec2& size) { m_texelSize.Set(size.x, size.y, 0.0f, 0.0f); }
    void SetInstanceValue(const mVec4& value) { m_instanceValue = value; }
    void SetOrthoLocalToProjection(const mMatrix4& m) { m_orthoLocalToProjection = m; }
    // The matrix eCamera::GetInvZProjection builds from the arguments.
    void SetInverseZProjection(float nearDist, float farDist, bool ortho);
    void SetLightEnvOffsetScale(const mVec4& value) { m_lightEnvOffsetScale = value; }
    void SetUVAtlasTextureArray(const cBaseArrayT<eInternalTexture*>* textures, bool flag)
    {
        m_pUVAtlasTextures = textures;
        m_bUVAtlas = flag;
    }
    void SetLightColor(const mVec4& color) { m_lightColor = color; }
    void SetLightColor2(const mVec4& color) { m_lightColor2 = color; }
    void SetLightPosition(const mVec3& position) { m_lightPosition = position; }
    void SetLightDir(const mVec3& dir) { m_lightDir = dir; }
    void SetLightSpecAmount(float amount) { m_lightSpecAmount.Set(amount, 0.0f, 0.0f, 0.0f); }
    // (cos(degrees / 2), 0, 0, 0).
    void SetLightAngle(float degrees);
    // (1 / r, a, 1 / m, 0) with m = a * b - a, at most -1e-5.
    void SetLightRadius(float r, float a, float b) { m_lightRadius = MakeLightRadius(r, a, b); }
    void SetLightRadius2(float r, float a, float b) { m_lightRadius2 = MakeLightRadius(r, a, b); }
    void SetShadowBiases(float a, float b)
    {
        m_fShadowBiases[0] = a;
        m_fShadowBiases[1] = b;
    }
    void SetLightAttenuationTexture0(cHandleT<eTexture> texture) { m_lightAttenuationTexture0 = texture; }
    void SetLightNearPlane(const mPlane& plane) { m_lightNearPlane = plane; }
    // Projection index 0 to 3; another index changes nothing.
    void SetLightShadowProjection(const mMatrix4& m, int index);
    void SetTextureProjection(const mMatrix4& m) { m_textureProjection = m; }
    // Zeroes the four split distances, then copies the first count (at most
    // four) of distances.
    void SetLightCSMDistance(const float* distances, int count);
    // (distance - width / 2, 1 / width) into the pair of cascade 0 to 3;
    // another cascade changes nothing.
    void SetLightCSMFade(float distance, float width, int cascade);

    // The light materials of the current renderer's light set: the slot's
    // material handle, or the null handle without a configuration, a
    // current view, a renderer or a light set, for a slot that does not
    // resolve and for an argument out of range.
    cHandleT<eMaterial> GetOmniLightMtl(int i, bool variant) const;
    cHandleT<eMaterial> GetSurfaceLightMtl(int i, bool variant) const;
    cHandleT<eMaterial> GetSpotOmniLightMtl(int i, int j) const;
    cHandleT<eMaterial> GetSpotLightMtl(int i) const;
    cHandleT<eMaterial> GetDirLightMtl(int i) const;
    // Every sun type gets the baked-preview sun while preview baked
    // lighting is on.
    cHandleT<eMaterial> GetSunLightMtl(eEnvironment::eSunType type) const;
    void SetPreviewBakedLighting(bool on) { m_bPreviewBakedLighting = on; }
    // The light set's mask materials (0 the dynamic lights', 1 the sun's, 2
    // the third), by the same rules.
    cHandleT<eMaterial> GetLightMaskMtl(int i) const;
    // The shadow map of each shadow buffer of the light being drawn (none:
    // null); an index outside 0-3 changes nothing.
    void SetShadowTexture(int buffer, eRenderTarget* target)
    {
        if (buffer >= 0 && buffer < kMaxShadowProjections)
            m_pShadowTextures[buffer] = target;
    }
    eRenderTarget* GetShadowTexture(int buffer) const
    {
        return buffer >= 0 && buffer < kMaxShadowProjections ? m_pShadowTextures[buffer] : nullptr;
    }

    const eViewport& GetCurViewport() const { return m_curViewport; }
    const eViewport& GetCurScissor() const { return m_curScissor; }
    // The rectangle of the render target being drawn into; render targets
    // save and restore it around their selection.
    const eViewport& GetTargetViewport() const { return m_targetViewport; }
    void SetTargetViewport(const eViewport& viewport) { m_targetViewport = viewport; }
    // The view being culled or drawn; null outside one.
    ePrimaryCull* GetCurPrimaryCull() const { return m_pCurPrimaryCull; }
    // The target a renderer step is drawing into; null for the frame buffer.
    const eRenderTarget* GetCurRenderTarget() const { return m_pCurRenderTarget; }
    void SetCurPrimaryCull(ePrimaryCull* view) { m_pCurPrimaryCull = view; }

    unsigned GetRenderFlags() const { return m_nRenderFlags; }
    eColor GetBackgroundColor() const { return m_backgroundColor; }
    uint16_t GetGeomCullFlags() const { return m_nGeomCullFlags; }
    uint32_t GetGeomMaskFlags() const { return m_nGeomMaskFlags; }
    const eViewport& GetMainViewport() const { return m_mainViewport; }
    const eViewport& GetScissor() const { return m_curScissor; }
    int GetSpriteRenderPass() const { return m_nSpriteRenderPass; }
    uint32_t GetSpriteLayerOverride() const { return m_nSpriteLayerOverride; }
    bool UseFullscreenLights() const { return m_bFullscreenLights; }
    bool GetPreviewBakedLighting() const { return m_bPreviewBakedLighting; }
    bool IsWireframeEnabled() const { return m_bWireframe; }
    bool IsLowLODShadows() const { return m_bLowLODShadows; }
    bool IsForceLODEnabled() const { return m_bEnableForceLOD; }
    int GetForceLODLevel() const { return m_nForceLOD; }

    int GetNumInfos() const { return m_nNumInfos; }
    int GetNumInfoGroups() const { return m_nNumInfoGroups; }
    int GetNumCullGroups() const { return m_nNumCullGroups; }
    eInfoGroup* GetInfoGroup(int i) { return &m_infoGroups[i]; }
    // The groups that records are filed into now. Culling sets them; so
    // may a caller that builds its groups itself, within kMaxCullGroups.
    void SetCullGroups(eInfoGroup* const* groups, int count);
    // The bin of the info group being drawn.
    eRenderBin* GetCurBin() const { return m_pCurBin; }
    void SetCurBin(eRenderBin* bin) { m_pCurBin = bin; }
    int GetCurScissorIndex() const { return m_nCurScissorIndex; }
    void SetCurScissorIndex(int index) { m_nCurScissorIndex = index; }
    // The screen rectangles of the views culled since the last Reset.
    int GetNumScissors() const { return m_nNumScissors; }
    eViewport& GetScissorRect(int index) { return m_scissors[index]; }
    // The index of a rectangle equal to the viewport, appended when there
    // is none and the table has room; -1 when it is full.
    int FindOrAddScissor(const eViewport& viewport);

    // The view's occlusion buffer, or none.
    eOcclusionBuffer* GetOcclusionBuffer() const { return m_pOcclusionBuffer; }
    void SetOcclusionBuffer(eOcclusionBuffer* buffer) { m_pOcclusionBuffer = buffer; }
    // The occlusion test of a box or a sphere (its box) placed by a frame: 0
    // hidden, 1 partly or undecided, 2 visible (and 2 without a buffer).
    int IsOccluded(const eCamera& camera, const mOCS& frame, const mBox& box) const;
    int IsOccluded(const eCamera& camera, const mOCS& frame, const mSphere& sphere) const;

    // Set by the world's cull when a culled room sees outside (then the
    // world's own geoms and the sky are culled) and when the sun is seen.
    bool IsOutsideVisible() const { return m_bWorldCullBytes[0]; }
    bool IsSunVisible() const { return m_bWorldCullBytes[1]; }
    void SetOutsideVisible(bool on) { m_bWorldCullBytes[0] = on; }
    void SetSunVisible(bool on) { m_bWorldCullBytes[1] = on; }

    static cHandleT<eRenderer> s_hCurrentRenderer;
    // The highlight drawn over a picked object: none until one is chosen.
    static cHandleT<eMaterial> s_hHighlightMaterial;
    static cHandleT<eMaterialTemplate> s_hHighlightMaterialTemplate;
    static cHandleT<eTexture> s_hHighlightTexture;
    static void (*s_pOnRendererChanged)(cHandleT<eRenderer> oldRenderer, cHandleT<eRenderer> newRenderer);
    static cDynamicMemPool s_cameraBinsPool; // "CameraBins"

    static unsigned s_nDefaultRenderFlags;
    static eColor s_nDefaultBackgroundColor;
    static bool s_bDefaultWireframeEnabled;
    static bool s_bDefaultLowLODShadows;
    static bool s_bDefaultEnableForceLOD;
    static int s_nDefaultForceLOD;

    eWorld* m_pWorld = nullptr;

    // Front and back culling are exchanged while drawing mirrored.
    bool m_bFlipBFC = false;

    // Shader constants of the object being drawn, written by the draw code
    // through the setters below and read when its state is applied.
    mMatrix4 m_orthoLocalToProjection;
    mMatrix4 m_localToWorld; // the scaled frame as a matrix
    mOCS m_localToWorldFrame; // the frame with its rows scaled
    mVec4 m_fixedPointInvScale[3]; // x of the first is the uniform scale
    float m_fLargestLocalScale = 1.0f;
    mVec4 m_fixedPointInvScale3;
    mVec4 m_opacity; // x is the alpha factor
    float m_fReservedConstant = 1.0f;
    mVec4 m_lightAngle; // x: cosine of the half cone
    mVec3 m_lightPosition;
    mVec3 m_lightDir;
    mVec4 m_lightColor;
    mVec4 m_lightColor2;
    mPlane m_lightNearPlane{mVec3(0.0f, 0.0f, 0.0f), 0.0f};
    cHandleT<eTexture> m_lightAttenuationTexture0;
    mVec4 m_lightRadius; // (1 / range, a, 1 / m, 0)
    mVec4 m_lightRadius2;
    mMatrix4 m_textureProjection;
    uint32_t m_nLightSetupWords[2][4] = {}; // written by the lights' draw set-up
    mMatrix4 m_lightShadowProjections[kMaxShadowProjections];
    eRenderTarget* m_pShadowTextures[kMaxShadowProjections] = {};
    mVec4 m_texelSize;
    uint32_t m_nReservedWords[2] = {0, 0};
    mVec4 m_color; // the packed colour in 0..1
    eColor m_packedColor{0u}; // the tint
    float m_fShadowBiases[2] = {0.0f, 0.0f};
    mVec4 m_reservedVector;
    const cBaseArrayT<eInternalTexture*>* m_pUVAtlasTextures = nullptr;
    bool m_bUVAtlas = true;
    mVec4 m_lightEnvOffsetScale;
    mVec4 m_lightSpecAmount;
    mVec4 m_reservedVectors[2];
    float m_fCSMDistances[kMaxCascades] = {0.0f, 0.0f, 0.0f, 0.0f};
    mVec4 m_csmFades[2]; // (start, 1 / width) of two cascades each
    mVec4 m_materialConstant; // (material time in seconds, 0, 0, 0)
    cHandleT<eEnvironmentMap> m_environmentMap;
    mVec4 m_instanceValue;
    mVec4 m_reservedVector2;
    bool m_bReservedConstant = false;
    mMatrix4 m_inverseZProjection;

    // The console half's words about the vertex layout; the material-state
    // cache clears them whenever the layout changes.
    uint32_t m_nLayoutWords[2] = {0, 0};

    // A render bin's texture override, published while the bin draws: the
    // flag, the bin's override textures and its six switches.
    uint8_t m_nRenderBinFlag = 0;
    const cArray<cHandleT<eTexture>>* m_pRenderBinTextures = nullptr;
    const bool* m_pRenderBinSwitches = nullptr;

private:
    // Draws the pre-draw ring once around and empties it.
    void DrawPreDrawGroups();
    // The quad of both DrawQuad forms: the state and constants, a camera
    // over the quad viewport, and the four corners.
    void DrawQuadRect(const eCamera& camera, const eMaterial* material, const eViewport& quad, const mVec2& a,
                      const mVec2& b, bool constantsFirst);
    // Releases the target of the step's buffer, putting back what the step
    // saved.
    void ReleaseStepTarget(eRenderEntry& step, const eViewport& targetViewport);
    // Takes the record array from the pool; false when it has no room.
    bool AllocInfos();
    // Walks the procedural properties that the programs of a pass and
    // formats sample.
    template <class Fn>
    static void ForEachProcedural(const eMaterial* material, const eMaterialTemplate* materialTemplate, int pass,
                                  int vertexFormat, int pixelFormat, Fn fn);
    void ClearMaterialCache();
    static mVec4 MakeLightRadius(float r, float a, float b);
    // The material of a slot of the current renderer's light set.
    cHandleT<eMaterial> GetLightSetMtl(int slot) const;

    // Culling and records.
    uint16_t m_nGeomCullFlags = 0;
    uint32_t m_nGeomMaskFlags = 0;
    eRenderBin* m_pCurBin = nullptr;
    ePrimaryCull* m_pCurPrimaryCull = nullptr;
    eRenderTarget* m_pCurRenderTarget = nullptr;
    int32_t m_nCurTargetFace = 0;
    int32_t m_nNumInfos = 0;
    eInfo* m_pInfos = nullptr;
    int32_t m_nInfoCapacity = 0; // of m_pInfos
    int32_t m_nNumInfoGroups = 0;
    eInfoGroup m_infoGroups[kMaxInfoGroups];
    int32_t m_nNumCullGroups = 0;
    eInfoGroup* m_pCullGroups[kMaxCullGroups] = {};
    eInfoGroup* m_pPreDrawGroups = nullptr;
    int32_t m_nNumPrimaryCulls = 0;
    ePrimaryCull* m_pPrimaryCulls = nullptr;
    int32_t m_nPrimaryCullCapacity = 0; // of m_pPrimaryCulls
    int32_t m_nCurScissorIndex = -1;
    int32_t m_nNumScissors = 0;
    eViewport m_scissors[kMaxScissors];
    int32_t m_nNumSubCulls = 0;
    eSubCullObject m_subCulls[kMaxSubCulls];
    eOcclusionBuffer* m_pOcclusionBuffer = nullptr;
    bool m_bWorldCullBytes[2] = {false, false};
    bool m_bSunMask = true;

    eViewport m_mainViewport;
    // What was last sent to the pipe. Start unlike any real rectangle, so the
    // first set always sends.
    eViewport m_curViewport{-1, -1, -1, -1};
    eViewport m_curScissor{-1, -1, -1, -1};
    eViewport m_targetViewport;

    // The material state last applied.
    const eMaterial* m_pCachedMaterial = nullptr;
    const eMaterialTemplate* m_pCachedTemplate = nullptr;
    const eMaterialLayer* m_pCachedLayer = nullptr;
    int32_t m_nCachedPass = -1;
    int32_t m_nCachedVertexFormat = -1;
    int32_t m_nCachedVertexType = -1;
    int32_t m_nCachedPixelFormat = -1;

    // Settings.
    int32_t m_nSpriteRenderPass;
    uint32_t m_nSpriteLayerOverride = 0;
    unsigned m_nRenderFlags = 0xFFFD9FFFu;
    eColor m_backgroundColor{0u};
    bool m_bFullscreenLights = false;
    bool m_bPreviewBakedLighting = false;
    bool m_bWireframe = false;
    bool m_bLowLODShadows = true;
    bool m_bEnableForceLOD = false;
    int m_nForceLOD = 0;
};

// The order in which one view's records of a bin are drawn.
struct eDrawContextInfoCompare
{
    bool operator()(const eDrawContext::eInfo& x, const eDrawContext::eInfo& y) const;
};
