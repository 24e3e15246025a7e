#pragma once
// The engine configuration: memory budgets, fixed capacities, the update
// rate, display settings, camera defaults, input dead zones, audio, physics,
// particle and decal limits, level-of-detail distances, navigation-mesh
// settings and default bake modes. One object, read as a member of the game's
// configuration; every engine service reads it through s_pInstance.
//
// The class also owns the program's fixed update step (s_updateTime) and the
// nominal frame time (s_fMaxFrameTime), both set by Reset from the update
// rate.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBitmask.h"
#include "core/cTimeValue.h"
#include "math/mVec2.h"

#include <cstdint>

// Default title-safe area of a platform, as percentages of width and height.
mVec2 eGetPlatformDefaultSafeFrame(int platform);

class eConfigBase : public cBase
{
    C_REFLECTED_CLASS(eConfigBase, cBase)
public:
    enum eUpdateRate : int32_t
    {
        kUpdateRate30 = 0, // any value other than 1 behaves as this
        kUpdateRate60 = 1,
    };
    // An index into the resolution table.
    enum eResolution : int32_t
    {
        kRes640x480, kRes800x600, kRes1024x768, kRes1280x1024, kRes640x360, kRes800x450,
        kRes1024x576, kRes1280x720, kRes480x272, kRes1920x1080, kRes1600x1200,
        kNumResolutions
    };
    // Kept, never interpreted.
    enum eImageFileFormat : int32_t
    {
        kImageFileFormat0 = 0,
        kImageFileFormat1 = 1,
    };
    // Audio gives a sound a Doppler shift only when its preference is
    // greater than this threshold.
    enum eAudioDopplerPref : int32_t
    {
        kDopplerPrefNone = 0,
    };
    // The mesh bake mode (scene geometry); passed through as defaults.
    using eMeshBakeMode = int32_t;

    static constexpr int kNewestVersion = 39;
    static constexpr int32_t kDefaultRendererConfigMemPoolSize = 0x100000;
    // Vertices each per-frame display-list block holds.
    static constexpr int32_t kDefaultDisplayListSize = 0x6000;

    explicit eConfigBase(cBase* owner = nullptr);
    ~eConfigBase() override;

    bool Read(cFile& file, cMemPool* pool) override;
    // Recomputes the update step and the frame time from the update rate.
    void Reset(cMemPool* pool, bool) override;
    void AssignCopy(const cBase* source) override;
    virtual int GetAudioFrequency(bool) const;
    virtual int GetAudioBytesPerSecond(unsigned int platform) const;

    static cTimeValue GetUpdateTime() { return s_updateTime; }
    // Width and height of a resolution-table entry (unchanged for an index
    // outside the table).
    static void GetResolution(eResolution resolution, int32_t* width, int32_t* height);
    static const char* GetImageFileFormatName();

    int32_t GetPhysicsMemPoolSize() const;
    int32_t GetRendererConfigMemPoolSize() const { return m_nRendererConfigMemPoolSize; }
    int32_t GetRendererConfigVideoMemPoolSize() const { return m_nRendererConfigVideoMemPoolSize; }
    int32_t GetAnimationMemPoolSize() const { return m_nAnimationMemPoolSize; }

    static eConfigBase* s_pInstance;
    static cTimeValue s_updateTime;
    static double s_fMaxFrameTime;
    static const int32_t s_nResolutionX[kNumResolutions];
    static const int32_t s_nResolutionY[kNumResolutions];

    int32_t m_nRendererConfigMemPoolSize;
    int32_t m_nRendererConfigVideoMemPoolSize;
    int32_t m_nGeomMemPoolSize;
    eUpdateRate m_eUpdateRate;
    int32_t m_nDisplayListSize;
    int32_t m_nSkinnedVertexCacheSize;
    int32_t m_nReserved1;
    int32_t m_nReserved2;
    bool m_bReserved1;
    eResolution m_eResolution;
    mVec2 m_vSafeFrame;
    float m_fReserved1;
    float m_fReserved2;
    eImageFileFormat m_eImageFileFormat;
    bool m_bReserved2;
    bool m_bUseVirtualResolution;
    bool m_bVirtualResolutionKeepsAspect;
    bool m_bScreenRectIsVirtualResolution;
    int32_t m_nVirtualWidth;
    int32_t m_nVirtualHeight;
    float m_fReserved3;
    float m_fCameraFOV;
    float m_fCameraNear;
    float m_fCameraFar;
    float m_fCameraFarAlternate;
    int32_t m_nMaxDrawInfos;
    int32_t m_nMaxPrimaryCulls;
    uint8_t m_nStickDeadZone;
    uint8_t m_nButtonDeadZone;
    float m_fSimulatedPointerSpeed;
    float m_fLowBatteryWarningTime;
    int32_t m_nAudioStreamerCount;
    int32_t m_nAudioMemPoolSize;
    cBitmask m_nSoundOcclusionBitmask;
    eAudioDopplerPref m_eAudioDopplerPref;
    int32_t m_nPhysicsMemPoolBaseSize;
    int32_t m_nMaxSolverRows;
    int32_t m_nMaxSolverBodies;
    int32_t m_nMaxSolverIslands;
    int32_t m_nReserved3;
    int32_t m_nAnimationMemPoolSize;
    int32_t m_nMaxParticles;
    int32_t m_nReserved4;
    int32_t m_nMaxDecals;
    int32_t m_nMaxDecalTriangles;
    int32_t m_nMaxTrianglesPerDecal;
    cTimeValue m_maxDecalLife;
    int32_t m_nReserved5;
    float m_fReserved4;
    float m_fReserved5;
    float m_fReserved6;
    cArray<float> m_reservedList1;
    float m_fLodDistanceScale;
    float m_fLodMinDistance;
    cArray<float> m_lodDistances;
    cArray<float> m_reservedList2;
    bool m_bReserved3;
    float m_fReserved7;
    int32_t m_nNavMeshMemPoolSize;
    cBitmask m_nNavMeshWalkableMask;
    cBitmask m_nNavMeshColliderMask;
    float m_fNavMeshProjectDistance;
    float m_fNavMeshPadding;
    eMeshBakeMode m_eStaticMeshBakeMode;
    eMeshBakeMode m_eDynamicMeshBakeMode;
    bool m_bReserved4;
};
