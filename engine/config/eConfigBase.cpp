/*
 * Holds the engine's start-up settings: pool sizes, screen, camera, audio, solver, decal,
 * level-of-detail and navigation values. The constructor fills in defaults, some of them chosen by
 * platform, and registers the object as the current instance. Read then replaces them from a
 * versioned block, where the version decides which fields are present, and ends in Reset, which
 * turns the update rate into the two static frame times. Those statics are shared by the whole
 * program, so they change only after a complete read or a direct call of Reset.
 */
#include "engine/config/eConfigBase.h"

#include "core/cReadBlock.h"
#include "core/cUpdateOS.h"

C_REFLECTED_TYPE(eConfigBase, "Engine Config", 0x0000028B, &eConfigBase::New, nullptr, nullptr, 0)

eConfigBase* eConfigBase::s_pInstance = nullptr;
// Both frame times start with the values Reset sets for any rate other than 60, so they can be
// used before a configuration is read.
cTimeValue eConfigBase::s_updateTime = cTimeValue(cTimeValue::TICKS_PER_SECOND / 30);
double eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
// The two tables run in parallel and are indexed by eResolution, so their order must match the
// enum: index 7 is 1280x720 and index 8 is 480x272.
const int32_t eConfigBase::s_nResolutionX[kNumResolutions] = {640, 800, 1024, 1280, 640, 800, 1024, 1280, 480, 1920, 1600};
const int32_t eConfigBase::s_nResolutionY[kNumResolutions] = {480, 600, 768, 1024, 360, 450, 576, 720, 272, 1080, 1200};

namespace
{
// Every field of the configuration that copies as a plain value.
#define E_CONFIG_PLAIN_FIELDS(X)                                                                             \
    X(m_nRendererConfigMemPoolSize) X(m_nRendererConfigVideoMemPoolSize) X(m_nGeomMemPoolSize)                \
    X(m_eUpdateRate) X(m_nDisplayListSize) X(m_nSkinnedVertexCacheSize) X(m_nReserved1) X(m_nReserved2)       \
    X(m_bReserved1) X(m_eResolution) X(m_vSafeFrame) X(m_fReserved1) X(m_fReserved2) X(m_eImageFileFormat)    \
    X(m_bReserved2) X(m_bUseVirtualResolution) X(m_bVirtualResolutionKeepsAspect)                             \
    X(m_bScreenRectIsVirtualResolution) X(m_nVirtualWidth) X(m_nVirtualHeight) X(m_fReserved3)                \
    X(m_fCameraFOV) X(m_fCameraNear) X(m_fCameraFar) X(m_fCameraFarAlternate) X(m_nMaxDrawInfos)              \
    X(m_nMaxPrimaryCulls) X(m_nStickDeadZone) X(m_nButtonDeadZone) X(m_fSimulatedPointerSpeed)                \
    X(m_fLowBatteryWarningTime) X(m_nAudioStreamerCount) X(m_nAudioMemPoolSize) X(m_nSoundOcclusionBitmask)   \
    X(m_eAudioDopplerPref) X(m_nPhysicsMemPoolBaseSize) X(m_nMaxSolverRows) X(m_nMaxSolverBodies)             \
    X(m_nMaxSolverIslands) X(m_nReserved3) X(m_nAnimationMemPoolSize) X(m_nMaxParticles) X(m_nReserved4)      \
    X(m_nMaxDecals) X(m_nMaxDecalTriangles) X(m_nMaxTrianglesPerDecal) X(m_maxDecalLife) X(m_nReserved5)      \
    X(m_fReserved4) X(m_fReserved5) X(m_fReserved6) X(m_fLodDistanceScale) X(m_fLodMinDistance)               \
    X(m_bReserved3) X(m_fReserved7) X(m_nNavMeshMemPoolSize) X(m_nNavMeshWalkableMask)                        \
    X(m_nNavMeshColliderMask) X(m_fNavMeshProjectDistance) X(m_fNavMeshPadding) X(m_eStaticMeshBakeMode)      \
    X(m_eDynamicMeshBakeMode) X(m_bReserved4)

// The size is checked again after SetSize, so an array that could not grow is not written past its
// end.
void SetFloats(cArray<float>& array, float a, float b, float c)
{
    array.SetSize(3);
    if (array.GetSize() == 3)
    {
        array[0] = a;
        array[1] = b;
        array[2] = c;
    }
}

// A u32 count, then that many f32. The count is checked against what the
// block holds; false (array unchanged) when it cannot be there.
bool ReadFloatArray(cReadBlock& block, cArray<float>& array)
{
    uint32_t count = 0;
    // The upper limit keeps count * 4 within 32 bits: 0x3FFFFFFF gives 0xFFFFFFFC, while one more
    // would wrap to 0. It also keeps the cast to int below from turning negative.
    if (!block.Read(count) || count > 0x3FFFFFFFu || !block.CanHold(count, 4))
        return false;
    array.SetSize(static_cast<int>(count));
    if (array.GetSize() != static_cast<int>(count))
        return false;
    return block.Read(static_cast<int>(count), array.GetData());
}

bool ReadMask(cReadBlock& block, cBitmask& mask)
{
    // Starts from the current bits, so the mask keeps its value if the read leaves the variable
    // untouched.
    uint32_t bits = mask;
    const bool ok = block.Read(bits);
    mask = cBitmask(bits);
    return ok;
}

bool ReadSafeFrame(cReadBlock& block, mVec2& v)
{
    const bool x = block.Read(v.x);
    // The read comes before the && so that y is consumed even when x failed.
    return block.Read(v.y) && x;
}

// Reads and drops n values of 4 bytes.
void Discard(cReadBlock& block, int n)
{
    // The results are not looked at, so a block that ends inside dropped values is not reported
    // from here.
    for (int i = 0; i < n; ++i)
    {
        uint32_t unused = 0;
        block.Read(unused);
    }
}
} // namespace

mVec2 eGetPlatformDefaultSafeFrame(int platform)
{
    return platform == 5 ? mVec2(99.0f, 99.0f) : mVec2(85.0f, 85.0f);
}

eConfigBase::eConfigBase(cBase* owner)
    : cBase(owner),
      m_nRendererConfigMemPoolSize(kDefaultRendererConfigMemPoolSize),
      m_nRendererConfigVideoMemPoolSize(kDefaultRendererConfigMemPoolSize),
      m_nGeomMemPoolSize(0x200000),
      m_eUpdateRate(kUpdateRate30),
      m_nDisplayListSize(kDefaultDisplayListSize),
      m_nSkinnedVertexCacheSize(0x4800),
      m_nReserved1(0x1400000),
      m_nReserved2(0x1400000),
      m_bReserved1(false),
      m_eResolution(kRes640x480),
      m_vSafeFrame(100.0f, 100.0f),
      m_fReserved1(0.1f),
      m_fReserved2(0.001f),
      m_eImageFileFormat(kImageFileFormat1),
      m_bReserved2(false),
      m_bUseVirtualResolution(false),
      m_bVirtualResolutionKeepsAspect(true),
      m_bScreenRectIsVirtualResolution(true),
      m_nVirtualWidth(640),
      m_nVirtualHeight(480),
      m_fReserved3(7.0f),
      m_fCameraFOV(75.0f),
      m_fCameraNear(0.05f),
      m_fCameraFar(600.0f),
      m_fCameraFarAlternate(1024.0f),
      m_nMaxDrawInfos(5000),
      m_nMaxPrimaryCulls(2),
      m_nStickDeadZone(25),
      m_nButtonDeadZone(10),
      m_fSimulatedPointerSpeed(0.12f),
      m_fLowBatteryWarningTime(300.0f),
      m_nAudioStreamerCount(4),
      m_nAudioMemPoolSize(0x10000),
      m_nSoundOcclusionBitmask(0),
      m_eAudioDopplerPref(kDopplerPrefNone),
      m_nPhysicsMemPoolBaseSize(0x80000),
      m_nMaxSolverRows(5000),
      m_nMaxSolverBodies(2000),
      m_nMaxSolverIslands(1000),
      m_nReserved3(0x40000),
      m_nAnimationMemPoolSize(0x8000),
      m_nMaxParticles(10000),
      m_nReserved4(512),
      m_nMaxDecals(100),
      m_nMaxDecalTriangles(4000),
      m_nMaxTrianglesPerDecal(100),
      m_maxDecalLife(18000),
      m_nReserved5(350),
      m_fReserved4(15.0f),
      m_fReserved5(8.0f),
      m_fReserved6(15.0f),
      m_fLodDistanceScale(1.0f),
      m_fLodMinDistance(1.0f),
      m_bReserved3(true),
      m_fReserved7(15.0f),
      m_nNavMeshMemPoolSize(0x40000),
      m_nNavMeshWalkableMask(0),
      m_nNavMeshColliderMask(0),
      m_fNavMeshProjectDistance(2.0f),
      m_fNavMeshPadding(0.1f),
      m_eStaticMeshBakeMode(2),
      m_eDynamicMeshBakeMode(1),
      m_bReserved4(false)
{
    // The object constructed last becomes the current instance.
    s_pInstance = this;

    // The platform's default resolution, as a table index when it is one.
    const int platform = cGetCurrentPlatform();
    // Platforms 3 and 4 get 640x480, platform 5 gets 480x272 and the rest 1280x720.
    int32_t width = 1280;
    int32_t height = 720;
    if (platform == 3 || platform == 4)
    {
        width = 640;
        height = 480;
    }
    else if (platform == 5)
    {
        width = 480;
        height = 272;
    }
    // The fallback for a size that is not in the table. With the present table each of the three
    // sizes is found: 640x480 at index 0, 1280x720 at 7 and 480x272 at 8.
    m_eResolution = kRes640x480;
    for (int i = 0; i < kNumResolutions; ++i)
    {
        if (s_nResolutionX[i] == width && s_nResolutionY[i] == height)
        {
            m_eResolution = static_cast<eResolution>(i);
            break;
        }
    }
    // These replace the 640x480 and the 100 percent safe frame of the initializer list, so
    // changing those initial values alone has no effect.
    m_nVirtualWidth = width;
    m_nVirtualHeight = height;
    m_vSafeFrame = eGetPlatformDefaultSafeFrame(platform);
}

eConfigBase::~eConfigBase()
{
    s_pInstance = nullptr;
}

bool eConfigBase::Read(cFile& file, cMemPool* pool)
{
    // The sequence of reads below is the file format, and it differs from the order of the
    // members. A field that the block's version lacks mostly keeps its present value, normally the
    // constructor's default; a few are set explicitly. Reads joined with &= go on after a failure,
    // and the result is judged once at the end.
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t v = block.GetVersion();
    if (!block.IsVersionKnown(kNewestVersion) || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    bool ok = true;
    if (v >= 21)
    {
        ok &= block.Read(m_nRendererConfigMemPoolSize);
        ok &= block.Read(m_nRendererConfigVideoMemPoolSize);
    }
    if (v >= 36)
        ok &= block.Read(m_nGeomMemPoolSize);
    ok &= block.ReadEnum(m_eUpdateRate);
    ok &= block.Read(m_nDisplayListSize);
    ok &= block.Read(m_nSkinnedVertexCacheSize);
    // Versions 12 and 13 carry one more value after m_nReserved1, which is dropped. m_nReserved2
    // appears from version 28, so the two cases cannot meet.
    if (v >= 12)
    {
        ok &= block.Read(m_nReserved1);
        if (v >= 28)
            ok &= block.Read(m_nReserved2);
        if (v <= 13)
            Discard(block, 1);
    }
    ok &= block.Read(m_bReserved1);
    ok &= block.ReadEnum(m_eResolution);
    ok &= ReadSafeFrame(block, m_vSafeFrame);
    // The stored pair had to be read anyway to move past it; below version 23 the platform's
    // default then takes its place.
    if (v < 23)
        m_vSafeFrame = eGetPlatformDefaultSafeFrame(cGetCurrentPlatform());
    // Versions 13 to 19 hold one obsolete bool here and versions 20 to 26 hold two.
    if (v < 27)
    {
        bool unused = false;
        if (v >= 13)
            block.Read(unused);
        if (v >= 20)
            block.Read(unused);
    }
    if (v >= 9)
        ok &= block.ReadEnum(m_eImageFileFormat);
    if (v >= 38)
        ok &= block.Read(m_bReserved2);
    if (v >= 6)
    {
        ok &= block.Read(m_bUseVirtualResolution);
        ok &= block.Read(m_bVirtualResolutionKeepsAspect);
        ok &= block.Read(m_bScreenRectIsVirtualResolution);
        if (v >= 24)
        {
            ok &= block.Read(m_nVirtualWidth);
            ok &= block.Read(m_nVirtualHeight);
        }
        else
        {
            // Versions 6 to 23 store a table index instead of a size: 7 becomes 1280x720. An index
            // outside the table leaves the virtual size as it was.
            eResolution resolution = kRes640x480;
            ok &= block.ReadEnum(resolution);
            GetResolution(resolution, &m_nVirtualWidth, &m_nVirtualHeight);
        }
    }
    ok &= block.Read(m_fReserved3);
    ok &= block.Read(m_fCameraFOV);
    ok &= block.Read(m_fCameraNear);
    ok &= block.Read(m_fCameraFar);
    ok &= block.Read(m_fCameraFarAlternate);
    if (v >= 8)
    {
        ok &= block.Read(m_nMaxDrawInfos);
        ok &= block.Read(m_nMaxPrimaryCulls);
    }
    ok &= block.Read(m_nStickDeadZone);
    ok &= block.Read(m_nButtonDeadZone);
    if (v >= 6)
        ok &= block.Read(m_fSimulatedPointerSpeed);
    if (v >= 19)
        ok &= block.Read(m_fLowBatteryWarningTime);
    // The audio group.
    if (v >= 2 && v <= 6)
    {
        Discard(block, 3);
    }
    else if (v >= 7)
    {
        ok &= block.Read(m_nAudioStreamerCount);
        if (v <= 28)
            Discard(block, 1);
        if (v >= 15)
        {
            ok &= block.Read(m_nAudioMemPoolSize);
            ok &= ReadMask(block, m_nSoundOcclusionBitmask);
        }
        if (v >= 30)
            ok &= block.ReadEnum(m_eAudioDopplerPref);
        else
            m_eAudioDopplerPref = kDopplerPrefNone;
        // Both element types are 4 bytes wide, so one call drops 128 bytes for either.
        if (v >= 8 && v <= 28)
            Discard(block, 32); // thirty-two f32 (version 8: s32)
    }
    // Version 3 alone has this group. Together with the three audio values above, it drops 24
    // bytes in a row.
    if (v == 3)
        Discard(block, 3);
    if (v >= 4)
        ok &= block.Read(m_nPhysicsMemPoolBaseSize);
    if (v >= 37)
    {
        ok &= block.Read(m_nMaxSolverRows);
        ok &= block.Read(m_nMaxSolverBodies);
        ok &= block.Read(m_nMaxSolverIslands);
    }
    if (v >= 25)
        ok &= block.Read(m_nReserved3);
    if (v >= 5)
        ok &= block.Read(m_nAnimationMemPoolSize);
    if (v >= 10)
        ok &= block.Read(m_nMaxParticles);
    if (v >= 11)
        ok &= block.Read(m_nReserved4);
    if (v >= 16)
    {
        ok &= block.Read(m_nMaxDecals);
        ok &= block.Read(m_nMaxDecalTriangles);
    }
    if (v >= 31)
    {
        ok &= block.Read(m_nMaxTrianglesPerDecal);
        ok &= block.Read(m_maxDecalLife);
    }
    if (v >= 17)
    {
        ok &= block.Read(m_nReserved5);
        ok &= block.Read(m_fReserved4);
        ok &= block.Read(m_fReserved5);
        ok &= block.Read(m_fReserved6);
        // Unlike the plain reads, the array reads are skipped once something has failed, because a
        // count taken from the wrong place would resize the array to a meaningless length.
        ok = ok && ReadFloatArray(block, m_reservedList1);
        ok &= block.Read(m_fLodDistanceScale);
        ok &= block.Read(m_fLodMinDistance);
        ok = ok && ReadFloatArray(block, m_lodDistances);
        // For versions 17 to 25 the stored scale is consumed to keep the position right, then
        // replaced by 1.
        if (v <= 25)
            m_fLodDistanceScale = 1.0f;
    }
    else
    {
        // Blocks older than version 17 have neither list, so both get three fixed entries in place
        // of whatever they held.
        SetFloats(m_reservedList1, 75.0f, 50.0f, 25.0f);
        SetFloats(m_lodDistances, 2.0f, 4.0f, 9.0f);
    }
    if (v >= 22)
    {
        ok &= block.Read(m_fReserved1);
        ok &= block.Read(m_fReserved2);
    }
    if (v >= 32)
    {
        ok &= block.Read(m_bReserved3);
        ok = ok && ReadFloatArray(block, m_reservedList2);
    }
    else
    {
        SetFloats(m_reservedList2, 0.01f, 0.018f, 0.035f);
    }
    if (v >= 33)
    {
        ok &= block.Read(m_nNavMeshMemPoolSize);
        ok &= ReadMask(block, m_nNavMeshWalkableMask);
        ok &= ReadMask(block, m_nNavMeshColliderMask);
        ok &= block.Read(m_fNavMeshProjectDistance);
        ok &= block.Read(m_fNavMeshPadding);
    }
    if (v >= 34)
    {
        ok &= block.ReadEnum(m_eStaticMeshBakeMode);
        ok &= block.ReadEnum(m_eDynamicMeshBakeMode);
    }
    if (v >= 35)
        ok &= block.Read(m_bReserved4);
    if (v >= 39)
        ok &= block.Read(m_fReserved7);
    if (!ok)
    {
        // Cut off or inconsistent: what was read stays, the statics do not
        // change.
        block.Skip();
        return false;
    }
    // Reached only when every checked read succeeded; this is what makes the new update rate take
    // effect.
    Reset(pool, false);
    return true;
}

void eConfigBase::Reset(cMemPool*, bool)
{
    // Both parameters are unused. Any rate other than kUpdateRate60 is treated as 30 updates per
    // second. The two values must change together: the update time is an exact fraction of a
    // second in ticks, the maximum frame time is slightly longer.
    if (m_eUpdateRate == kUpdateRate60)
    {
        s_fMaxFrameTime = 0.016683350016683352;
        s_updateTime = cTimeValue(cTimeValue::TICKS_PER_SECOND / 60);
    }
    else
    {
        s_fMaxFrameTime = 0.033366700033366704;
        s_updateTime = cTimeValue(cTimeValue::TICKS_PER_SECOND / 30);
    }
}

void eConfigBase::AssignCopy(const cBase* source)
{
    // The type check is what makes the static_cast below valid. Reset is not called here, so the
    // static frame times keep their values even when the copied update rate differs.
    if (!source || !source->IsA(eConfigBase::Type()))
        return;
    cBase::AssignCopy(source);
    const eConfigBase* s = static_cast<const eConfigBase*>(source);
#define E_CONFIG_COPY(field) field = s->field;
    // Expands to one assignment for each listed field. A new plain field must be added to the
    // list, or copies silently keep the old value.
    E_CONFIG_PLAIN_FIELDS(E_CONFIG_COPY)
#undef E_CONFIG_COPY
    m_reservedList1 = s->m_reservedList1;
    // The arrays are not in the macro list and are assigned one by one.
    m_lodDistances = s->m_lodDistances;
    m_reservedList2 = s->m_reservedList2;
}

int eConfigBase::GetAudioFrequency(bool) const
{
    // Depends on the running platform, while GetAudioBytesPerSecond takes the platform from its
    // caller. Platforms 4 and 5 fall under the default of 44100.
    switch (cGetCurrentPlatform())
    {
    case 1:
    case 2:
        return 48000;
    case 3:
        return 32000;
    default:
        return 44100;
    }
}

int eConfigBase::GetAudioBytesPerSecond(unsigned int platform) const
{
    switch (platform)
    {
    case 1:
        return 12000;
    case 2:
        return 19000;
    case 3:
        return 20672;
    case 4:
        return 25296;
    case 5:
        return 25200;
    default:
        return 88200;
    }
}

void eConfigBase::GetResolution(eResolution resolution, int32_t* width, int32_t* height)
{
    // An index outside the tables leaves both outputs alone, so callers should set them
    // beforehand. Either pointer may be null when only one dimension is wanted.
    if (resolution < 0 || resolution >= kNumResolutions)
        return;
    if (width)
        *width = s_nResolutionX[resolution];
    if (height)
        *height = s_nResolutionY[resolution];
}

const char* eConfigBase::GetImageFileFormatName()
{
    return "???";
}

int32_t eConfigBase::GetPhysicsMemPoolSize() const
{
    // The base size plus a fixed number of bytes for each solver row, body and island. With the
    // constructor's defaults: 524288 + 1280000 + 192000 + 16000 = 2012288 bytes.
    return m_nPhysicsMemPoolBaseSize + 256 * m_nMaxSolverRows + 96 * m_nMaxSolverBodies + 16 * m_nMaxSolverIslands;
}
