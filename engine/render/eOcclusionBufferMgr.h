#pragma once
// The occlusion buffers of the views: 16 of them, made in the geom
// management pool at engine start-up. A view takes one for its cull (none
// when all are in use: the view then renders no occlusion) and gives it
// back before it is drawn. The slots take no lock: buffers are taken and
// given back by the drawing thread only.
#include "engine/world/eOcclusionAABBObject.h"

class eCamera;
class eOcclusionBuffer;

class eOcclusionBufferMgr
{
public:
    static constexpr int kNumBuffers = 16;

    static bool Initialize();
    static void Uninitialize();
    // The first free buffer in slot order, marked in use; null when none.
    static eOcclusionBuffer* AllocateBuffer();
    static void FreeBuffer(eOcclusionBuffer* buffer);
    // Fills a buffer with the occluders of the tree seen by the camera and
    // builds its depth pyramid.
    static void RenderOcclusion(const eCamera& camera, eOcclusionBuffer* buffer, eOcclusionAABBTree& tree);

    static eOcclusionBuffer* s_pBuffers[kNumBuffers];
};
