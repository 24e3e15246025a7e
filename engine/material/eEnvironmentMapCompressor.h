#pragma once
// The worker that turns six captured 128 x 128 faces into an entry's cube
// map: it halves them to 64 x 64, makes the texels along every shared edge
// and corner agree, and writes six levels (64 x 64 down to 2 x 2) of every
// face. Every written texel has alpha 16 x its level.
//
// The command walks idle (0), faces queued (1), faces drawn (2),
// compressing (3) and compressing for nothing (4); its mutex guards the
// state. Run keeps both working buffers on its own stack (kStackSize).
#include "core/cLock.h"
#include "core/cThread.h"
#include "engine/platform/wii/eColor.h"
#include "engine/platform/wii/eEnvironmentMapCachePlatform.h"

#include <cstdint>

class eEnvironmentMapCacheEntry;

class eEnvironmentMapCompressor : public cThread
{
public:
    enum eState : int32_t
    {
        kIdle = 0,
        kQueued = 1,
        kDrawn = 2,
        kCompressing = 3,
        kDiscarding = 4,
    };

    static constexpr int kFaceTexels = 64 * 64; // a face of a working buffer
    static constexpr int kNumFaces = 6;
    // Two working buffers of six 64 x 64 faces and the rest of Run's frame.
    static constexpr unsigned kRunStackBytes = 197712;
    static constexpr unsigned kStackSize = 0x40000;
    static_assert(kStackSize >= kRunStackBytes, "the thread's stack holds Run's buffers");

    struct eCommand
    {
        int32_t m_nState = kIdle;
        eEnvironmentMapCacheEntry* m_pEntry = nullptr;
        eEnvironmentMapCompressorPlatform m_platform;
        cLock m_mutex;
    };

    // A texel position; a face of size n keeps (x, y) at y x n + x.
    struct ePoint
    {
        int32_t x;
        int32_t y;
    };

    // Created suspended, at priority class 1 with a stack of kStackSize.
    eEnvironmentMapCompressor();
    // Waits for a running compression first.
    ~eEnvironmentMapCompressor() override;

    // At a flip: faces queued become drawn; drawn faces start the thread.
    void Update();
    // The thread body: compresses the current command's six faces into its
    // entry when the command is compressing; marks the entry compressed
    // unless it was released meanwhile, and makes the command idle.
    void Run() override;

    // Halves a face of size x size texels into destination (rows of
    // size / 2): each texel's red, green and blue are the truncated means of
    // its four source texels; alpha is 16 x level.
    static void GenerateMip(const eColor* source, eColor* destination, int size, int level);
    // Averages the texels along one shared edge of two faces (faceStride
    // texels apart in faces), between but not including its two corners;
    // each position walks from its start corner towards its end corner.
    static void FixEdge(eColor* faces, int faceStride, int size, int level, int faceA, const ePoint& fromA,
                        const ePoint& toA, int faceB, const ePoint& fromB, const ePoint& toB);

    eCommand& GetCommand() { return m_commands[m_nCurrentCommand]; }

    eCommand m_commands[1];
    int32_t m_nCurrentCommand = 0; // always 0: there is one command

private:
    // With the command's mutex held: the entry is compressed unless the
    // result is discarded, and the command is idle again.
    static void Finish(eCommand& command);
};
