#pragma once
// The light environment: image-based lighting for dynamic objects. Objects
// culled in a frame ask for a diffuse-environment cell (a 16 x 16 square of
// a 512 x 512 target) at their position; before each view the requested
// cells are drawn from the probe samples around their positions. Requests
// live for one frame. It also turns the samples at a position into one
// ambient colour.
//
// This console makes no light-environment target and its vertex chunks
// refuse the cells' vertex format, so nothing is ever drawn: Render does
// nothing without a target, and requests still hand out cell rectangles.
#include "math/mVec3.h"
#include "math/mVec4.h"

class eCamera;
class eDrawContext;
class eRenderTarget;
class eWorld;

class eLightEnvironment
{
public:
    static constexpr int kTargetSize = 512;
    static constexpr int kCellSize = 16;
    static constexpr int kGridSize = kTargetSize / kCellSize; // cells per row and column
    static constexpr int kNumCells = kGridSize * kGridSize;

    // One cell of the target; cell 0 is the shared default cell.
    struct eIBLInfo
    {
        eIBLInfo() {} // Initialize fills the cells
        mVec3 m_position;   // last requested position
        mVec4 m_rectangle;  // centre u, centre v, half width, half height (texture coordinates)
        mVec3 m_corners[4]; // target pixels in x and z, y = 0
    };

    // Engine initializer: fills the cells and forgets all requests.
    static bool Initialize();
    static void Uninitialize();
    // Forgets the frame's requests.
    static void Flip();

    // Reserves a cell for the position when the caller wants one of its own
    // and the renderer configuration has a light-environment material;
    // otherwise, or with every cell taken, the default cell. Writes the
    // cell's rectangle; always true.
    static bool RequestDiffuseEnv(const mVec3& position, bool wanted, mVec4* rectangle);
    // The ambient colour at a position from the world's probe samples:
    // grey (0.5) without samples.
    static void GetAmbientColor(const eWorld* world, const mVec3& position, mVec3* colour);
    // Draws the requested cells into the target with the view's camera.
    static void Render(eDrawContext& dc, const eCamera& camera, const eWorld* world);

    // The console half of Initialize.
    static bool PlatformInitialize();

    static eIBLInfo s_pEnv[kNumCells];
    static int s_nEnv; // cells in use, counting cell 0
    static eRenderTarget* s_pRenderTarget;
};
