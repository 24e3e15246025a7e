#pragma once
// One view of the scene: where the eye is and how it is turned (its
// camera-to-world frame), what it sees (a perspective or orthographic
// frustum in camera space, carried into the world for culling), which part
// of the frame buffer it fills (its viewport), and the per-view environment
// that lighting and fog read: fog range and colour, three ambient colours,
// the sun and renderer-variable overrides. It also carries the view's
// camera-effect slots.
//
// A camera is a plain value: copied whole into every view of a draw context
// and made on the stack for temporary views. Camera space follows the
// engine's axes: +X right, +Y forward, +Z up; angles are in degrees.
//
// Whether a camera is orthographic is decided by its frustum alone: the
// normals of the left and right planes are opposite, within 1e-5 (IsOrtho);
// a frustum with no horizontal angle counts. There is no flag.
//
// The matrices are a cache that the frustum and frame setters mark stale
// (kFlagStale) and the matrix queries refresh, const as they are: the
// matrices and the flag word are mutable. One camera object must therefore
// never be queried from two threads at once; the drawing thread works on
// its own copies.
//
// The projection matrices (the console half, eCamera.cpp under platform)
// are row-vector matrices with clip depth from -w at the near plane to +w at
// the far plane.
#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "core/cTimeValue.h"
#include "engine/material/eEnvironment.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eCameraEffectMgr.h"
#include "engine/render/eRect.h"
#include "engine/render/eViewport.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mVec2.h"

#include <cstddef>
#include <cstdint>

class eRoom;
class eWorld;

class eCamera
{
public:
    // Flag bits. Bits the camera does not define are kept as they are set.
    static constexpr uint32_t kFlagPixelOrtho = 0x1;    // SetOrtho and MakeOrtho span the viewport in pixels
    static constexpr uint32_t kFlagFog = 0x2;           // linear fog from the fog range and colour
    static constexpr uint32_t kFlagStale = 0x4;         // the cached matrices are out of date
    static constexpr uint32_t kFlagNoParticleNearCull = 0x10; // particle systems ignore their near cull distance
    static constexpr uint32_t kFlagJump = 0x20;         // the last move was a jump
    static constexpr uint32_t kFlagOutputPixels = 0x40; // the viewport is converted to display pixels for aspects

    // Camera-to-world identity and no sky, every effect slot empty, then
    // Reset.
    eCamera();
    eCamera(const eCamera&) = default;
    // Every field: cached matrices, effect slots, sky and flags included.
    eCamera& operator=(const eCamera&) = default;
    ~eCamera() = default;
    // A camera made in a pool goes back to it.
    static void operator delete(void* p) { cMemPool::FreePtr(p); }

    // The defaults: flags 4, cull type 0, scales 1, white fog from 0 to
    // 1000, no world, room or renderer variables, ambient (0.2, 0.2, 0.2),
    // (0.2, 0.2, 0.2) and black, a white sun of type 0 and intensity 0 at
    // heading 0 and pitch -90; then the whole render buffer as viewport,
    // the configured field of view and depth range (75, 0.05 and 600
    // without a configuration), the identity frame as a jump, and every
    // effect slot inactive. The sky stays.
    void Reset();

    // Setters of the frustum; each carries it into the world, marks the
    // matrices stale and recomputes the LOD distance scale.
    // A perspective frustum whose given angle applies to the viewport's
    // longer side (GetAdjustedFOV).
    void SetFOV(float fov, float nearDist, float farDist);
    void SetFrustum(const mFrustum& frustum);
    void SetNearFar(float nearDist, float farDist);
    // An orthographic frustum `size` across the viewport's longer side
    // (with kFlagPixelOrtho, the viewport's size in pixels), keeping the
    // depth range.
    void SetOrtho(float size);
    // Makes this camera the 2-D screen camera of a view (source, or this
    // camera when null): an orthographic frustum as wide and high as the
    // view in display pixels, or as the configured virtual resolution,
    // from -1000 to 1000 deep, the identity frame and no fog. Screen x runs
    // along +X and y along +Z, centred.
    void MakeOrtho(const eCamera* source);
    // Null means the whole render buffer. With refit the frustum is rebuilt
    // for the new shape: it keeps the angle (perspective) or the size
    // (orthographic) of its longer side.
    void SetViewport(const eViewport* viewport, bool refit);
    // Moves the eye; the LOD distance scale stays. With findRoom and a
    // world, the room is looked up from the current one.
    void SetCameraToWorld(const mOCS& frame, bool jump, bool findRoom);
    // flags = (flags & ~clear) | set.
    void SetFlags(uint32_t set, uint32_t clear) { m_nFlags = (m_nFlags & ~clear) | set; }
    // Colours become red, green and blue fractions of 255; alpha is dropped.
    // None of these marks the matrices stale.
    void SetFogInfo(float fogNear, float fogFar, eColor color);
    void SetAmbient(eColor first, eColor second, eColor third);
    void SetSun(eEnvironment::eSunType type, float intensity, float heading, float pitch, eColor color);
    // Per-camera values of the renderer variables, indexed by variable; the
    // camera holds count of them (none for null).
    void SetRendererVariables(const float* values, int count)
    {
        m_pRendererVariables = values;
        m_nRendererVariables = values && count > 0 ? count : 0;
    }
    template <int N>
    void SetRendererVariables(const float (&values)[N])
    {
        SetRendererVariables(values, N);
    }
    void SetRendererVariables(std::nullptr_t) { SetRendererVariables(nullptr, 0); }
    void SetCullType(uint32_t cullType) { m_nCullType = cullType; }
    void SetWorld(eWorld* world) { m_pWorld = world; }
    void SetRoom(eRoom* room) { m_pRoom = room; }
    void SetSky(cHandle sky) { m_sky = sky; }

    // Queries.
    uint32_t GetFlags() const { return m_nFlags; }
    uint32_t GetCullType() const { return m_nCullType; }
    const eViewport& GetViewport() const { return m_viewport; }
    // The frustum in camera space, and carried into the world (what
    // culling tests against).
    const mFrustum& GetFrustum() const { return m_frustum; }
    const mFrustum& GetWorldFrustum() const { return m_worldFrustum; }
    const mOCS& GetCameraToWorld() const { return m_cameraToWorld; }
    float GetNear() const { return m_frustum.planes[mFrustum::kNear].offset; }
    float GetFar() const { return -m_frustum.planes[mFrustum::kFar].offset; }
    void GetNearFar(float* nearDist, float* farDist) const
    {
        *nearDist = GetNear();
        *farDist = GetFar();
    }
    float GetLODDistanceScale() const { return m_fLODDistanceScale; }
    eColor GetFogColor() const { return m_fogColor; }
    float GetFogNear() const { return m_fFogNear; }
    float GetFogFar() const { return m_fFogFar; }
    const mVec3& GetAmbient(int i) const { return i == 0 ? m_ambient1 : (i == 1 ? m_ambient2 : m_ambient3); }
    eEnvironment::eSunType GetSunType() const { return m_eSunType; }
    float GetSunHeading() const { return m_fSunHeading; }
    float GetSunPitch() const { return m_fSunPitch; }
    float GetSunIntensity() const { return m_fSunIntensity; }
    mVec3 GetSunColor() const { return m_sunColor; }
    const float* GetRendererVariables() const { return m_pRendererVariables; }
    int GetRendererVariableCount() const { return m_nRendererVariables; }
    cHandle GetSky() const { return m_sky; }
    eWorld* GetWorld() const { return m_pWorld; }
    eRoom* GetRoom() const { return m_pRoom; }
    eCameraEffectMgr& GetEffects() { return m_effects; }
    const eCameraEffectMgr& GetEffects() const { return m_effects; }

    static bool IsOrtho(const mFrustum& frustum);
    bool IsOrtho() const { return IsOrtho(m_frustum); }

    // The cached matrices, refreshed first when they are stale.
    const mMatrix4& GetWorldToProjection() const;
    const mMatrix4& GetWorldToCamera() const;
    const mMatrix4& GetCameraToProjection() const;
    // Refreshes the cache whether stale or not.
    void UpdateWorldToProj() const;

    // The horizontal and vertical angles of a view whose longer side spans
    // fov degrees, from the viewport's shape (in display pixels with
    // kFlagOutputPixels). The near distance does not change them.
    void GetAdjustedFOV(float fov, float* horizontal, float* vertical, float nearDist) const;
    // (-width/2, -height/2, width, height) of the orthographic frustum, or
    // the virtual resolution when the configuration makes screen rectangles
    // virtual.
    void GetOrthoRect(eRect* rect) const;
    // The point on the near plane under a position of the view's 2-D screen
    // camera (centred, x right, y up).
    void XformScreenToWorld(const mVec2& screen, mVec3* world) const;

    // Level-of-detail distances; 0 for an orthographic camera. The FOV form
    // is scaled by the LOD distance scale, so a view zoomed in selects finer
    // detail at the same range.
    float GetDistanceTo(const mVec3& point) const;
    float GetFOVDistanceTo(const mVec3& point) const;

    void Update(cTimeValue) {}

    // Console half.
    // Camera-local axes to the graphics interface's view axes: (x, y, z)
    // becomes (x, z, -y); the view looks down -Z with +Y up.
    static const mOCS s_cameraToAPI;
    // worldToView = inverse(cameraToWorld) then the axis change;
    // worldToProj = worldToView * projection; cameraToProj = cameraToWorld *
    // worldToProj.
    static void CalculateWorldToCamera(const mOCS& cameraToWorld, const mMatrix4& projection, mMatrix4* worldToProj,
                                       mMatrix4* worldToView, mMatrix4* cameraToProj);
    // The clip matrix of a frustum (orthographic or perspective): view depth
    // -near maps to -1 and -far to +1 after the divide.
    static void GetProjection(const mFrustum& frustum, mMatrix4* out);
    // Turns stored depth (0 at near, 1 at far) back into view space: the
    // inverse of the depth mapping, its fourth column scaled by near - far.
    // Far equal to near has no such mapping and gives the identity.
    static void GetInvZProjection(float nearDist, float farDist, bool ortho, mMatrix4* out);
    // A projector's texture projection: the side extents, no depth range,
    // and -z as the projective divisor q in column 2.
    static mMatrix4* MakeTextureProjection(const mFrustum& frustum, bool ortho, mMatrix4* out);
    // View points of the viewer (as the graphics pipeline has them) to the
    // projector's texture coordinates (s, t, q) in columns 0-2; q is 1 for an
    // orthographic projector. proj receives the projector's texture
    // projection.
    static mMatrix4* MakeTextureProjectionMatrix(mMatrix4* tex, mMatrix4* proj, const mOCS& viewerToWorld,
                                                 const mOCS& projectorToWorld, const mFrustum& frustum, bool ortho,
                                                 const mVec2& scale, const mVec2& offset);
    // Screen position of a world point, centred with +y up, on a screen
    // width x height (with a negative size: the view's 2-D screen camera's
    // extents); screen z is the undivided clip depth. True when the point
    // is in front of the eye and on the screen. A clip w of 0 has no screen
    // position: (0, 0), off screen.
    bool XformWorldToScreen(const mVec3& point, mVec3* screen, int width, int height) const;
    // The same on a screen of extents found once beforehand (for many
    // points: GetScreenExtents gives what a negative size stands for).
    bool XformWorldToScreenExtents(const mVec3& point, mVec3* screen, float width, float height) const;
    // The extents of the view's 2-D screen camera.
    void GetScreenExtents(float* width, float* height) const;

private:
    // The world frustum, the stale bit and the LOD distance scale after a
    // new local frustum.
    void OnFrustumChanged();

    mutable uint32_t m_nFlags = 0;
    uint32_t m_nCullType = 0;
    eViewport m_viewport;
    mFrustum m_frustum;
    mFrustum m_worldFrustum;
    float m_fLODDistanceScale = 1.0f;
    float m_fSecondScale = 1.0f; // kept and copied, never interpreted here
    mOCS m_cameraToWorld;
    mutable mMatrix4 m_projection;
    mutable mMatrix4 m_cameraToProjection;
    mutable mMatrix4 m_worldToProjection;
    mutable mMatrix4 m_worldToCamera;
    eColor m_fogColor;
    float m_fFogNear = 0.0f;
    float m_fFogFar = 0.0f;
    eEnvironment::eSunType m_eSunType = eEnvironment::kSunNone;
    float m_fSunIntensity = 0.0f;
    float m_fSunHeading = 0.0f;
    float m_fSunPitch = 0.0f;
    mVec3 m_ambient1;
    mVec3 m_ambient2;
    mVec3 m_ambient3;
    mVec3 m_sunColor;
    cHandle m_sky;
    eWorld* m_pWorld = nullptr;
    eRoom* m_pRoom = nullptr;
    eCameraEffectMgr m_effects;
    const float* m_pRendererVariables = nullptr;
    int m_nRendererVariables = 0;
};

// The texture matrix that maps clip x and y in [-1, 1] to texture
// coordinates in [0, 1] with t flipped, scale and offset added to its half
// scale and half offset: diag(0.5 + scale.x, -(0.5 + scale.y), 1, 1) with
// (0.5 + offset.x, 0.5 + offset.y) in row 3.
mMatrix4* MakeTextureScaleOffset(mMatrix4* out, const mVec2& scale, const mVec2& offset);
