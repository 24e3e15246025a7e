/*
 * Schedules the capture of cube maps for a fixed set of entries and hands each full set of faces
 * to a single compressor command. Cull claims one face per call while the command is idle and
 * queues the command with the last face. Flip applies a due invalidation, raises the weights of
 * compressed entries and then advances the compressor. Releases go through ReleaseIf, which
 * settles the command and the entry together under both mutexes.
 */
#include "engine/material/eEnvironmentMapCache.h"

#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eTextureCube.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "engine/world/eRoom.h"
#include "math/mFrustum.h"
#include "math/mOCS.h"

#include <algorithm>

// The entries outlive the compressor, which waits for a running compression
// when it is destroyed.
cLock eEnvironmentMapCache::s_invalidateLock;
eEnvironmentMapCacheEntry eEnvironmentMapCache::s_entries[kNumEntries];
eEnvironmentMapCompressor eEnvironmentMapCache::s_compressor;
bool eEnvironmentMapCache::s_bInvalidateAll = false;
cTimeValue eEnvironmentMapCache::s_invalidateTime;

bool eEnvironmentMapCache::Initialize()
{
    if (!s_compressor.GetCommand().m_platform.Initialize())
        return false;
    for (eEnvironmentMapCacheEntry& entry : s_entries)
        if (!entry.m_platform.Initialize())
            return false;
    return true;
}

void eEnvironmentMapCache::Uninitialize()
{
    // The compressor thread uses the platform halves of the command and the entries, so it must be
    // finished before they are torn down.
    s_compressor.WaitForFinish();
    s_compressor.GetCommand().m_platform.Uninitialize();
    for (eEnvironmentMapCacheEntry& entry : s_entries)
    {
        entry.m_platform.Uninitialize();
        entry.Empty();
    }
}

void eEnvironmentMapCache::InvalidateAll(cTimeValue delay)
{
    cLockRef hold(s_invalidateLock, true);
    s_bInvalidateAll = true;
    // A second call before the first is due replaces the remaining delay instead of adding to it.
    s_invalidateTime = delay;
}

void eEnvironmentMapCache::Update(cTimeValue step)
{
    cLockRef hold(s_invalidateLock, true);
    if (s_bInvalidateAll)
        s_invalidateTime -= step;
}

bool eEnvironmentMapCache::TakeDueInvalidation()
{
    cLockRef hold(s_invalidateLock, true);
    // With a delay of 3 and steps of 1, the invalidation becomes due at the third update, when
    // exactly 0 remains.
    if (!s_bInvalidateAll || s_invalidateTime > 0)
        return false;
    s_bInvalidateAll = false;
    s_invalidateTime = cTimeValue();
    return true;
}

void eEnvironmentMapCache::Flip()
{
    if (TakeDueInvalidation())
    {
        for (int i = 0; i < kNumEntries; ++i)
        {
            eEnvironmentMapCacheEntry& entry = s_entries[i];
            // The map is copied out and the entry's mutex let go before ReleaseIf, which must take
            // the command's mutex first; ReleaseIf then checks again that the entry still names
            // this map.
            const eEnvironmentMap* map = nullptr;
            {
                cLockRef hold(entry.m_mutex, true);
                map = entry.m_map.Get();
            }
            if (map && map->m_nCacheEntry == i)
                ReleaseIf(entry, map);
        }
    }
    for (eEnvironmentMapCacheEntry& entry : s_entries)
    {
        cLockRef hold(entry.m_mutex, true);
        // Four flips take a finished entry from 0 to 1, and min keeps it there.
        if (entry.m_map.Get() && entry.m_nCompressedState == eEnvironmentMapCacheEntry::kCompressed)
            entry.m_fWeight = std::min(entry.m_fWeight + 0.25f, 1.0f);
    }
    s_compressor.Update();
}

void eEnvironmentMapCache::Cull(eDrawContext& dc, const eCamera& camera)
{
    eEnvironmentMapCompressor::eCommand& command = s_compressor.GetCommand();
    int face = 0;
    mVec3 position;
    eRoom* room = nullptr;
    {
        // Picking the entry and counting its face happen under its mutex,
        // as a release on the update thread may empty it meanwhile.
        cLockRef hold(command.m_mutex, true);
        // Every capture draws into the command's one render target, so no new face may start until
        // the command is idle again.
        if (command.m_nState != eEnvironmentMapCompressor::kIdle)
            return;
        eEnvironmentMapCacheEntry* picked = nullptr;
        for (eEnvironmentMapCacheEntry& entry : s_entries)
        {
            cLockRef holdEntry(entry.m_mutex, true);
            const eEnvironmentMap* map = entry.m_map.Get();
            if (!map || entry.m_nCompressedState == eEnvironmentMapCacheEntry::kCompressed ||
                entry.m_nNextFace == eEnvironmentMapCacheEntry::kNumFaces)
                continue;
            picked = &entry;
            face = entry.m_nNextFace++;
            position = map->GetPosition();
            room = map->GetRoom().Get();
            break;
        }
        if (!picked)
            return;
        if (face == eEnvironmentMapCacheEntry::kNumFaces - 1)
        {
            // The current command stays command 0, the only one: every
            // thread reads the index before it takes the command's mutex.
            command.m_pEntry = picked;
            command.m_nState = eEnvironmentMapCompressor::kQueued;
        }
    }

    // Nothing below touches the entry, as the position, room and face were copied while its mutex
    // was held.
    const eViewport viewport(0, 0, kCaptureSize, kCaptureSize);
    mBasis basis;
    mVec3 offset;
    eTextureCube::GetFaceBasis(face, &basis, &offset, kCaptureSize);
    position.Add(offset);
    mFrustum frustum;
    // A 90 degree view on each of the six faces covers every direction between them.
    frustum.SetFOV(90.0f, 90.0f, 0.01f, 1000.0f);
    eCamera capture(camera);
    capture.SetFrustum(frustum);
    capture.SetViewport(&viewport, false);
    capture.SetRoom(room);
    capture.SetCameraToWorld(mOCS(position, basis), true, false);
    const eDrawContext::ePrimaryCull* view = dc.GetCurPrimaryCull();
    dc.AddPrimaryCull(cHandleT<eRenderer>(view ? view->m_pRenderer : nullptr), capture, viewport,
                      capture.GetWorldFrustum(), capture.GetCameraToWorld().position, true, 1, 2,
                      command.m_platform.m_pRenderTarget, face, nullptr, &eEnvironmentMapCache::PostRender,
                      static_cast<uint32_t>(face), 0);
}

void eEnvironmentMapCache::ReleaseEntryOf(const eEnvironmentMap& map)
{
    // A map without an entry also has index 0 by default, so the entry's own handle decides in
    // ReleaseIf whether anything is emptied.
    const int32_t index = map.m_nCacheEntry;
    if (index >= 0 && index < kNumEntries)
        ReleaseIf(s_entries[index], &map);
}

void eEnvironmentMapCache::Release(eEnvironmentMapCacheEntry& entry)
{
    ReleaseIf(entry, nullptr);
}

void eEnvironmentMapCache::ReleaseIf(eEnvironmentMapCacheEntry& entry, const eEnvironmentMap* map)
{
    eEnvironmentMapCompressor::eCommand& command = s_compressor.GetCommand();
    cLockRef hold(command.m_mutex, true);
    cLockRef holdEntry(entry.m_mutex, true);
    if (map && entry.m_map != map)
        return;
    // The command keeps its entry after finishing, so an idle command can match too and just stays
    // idle.
    if (command.m_pEntry == &entry)
    {
        // A running compression finishes, and its result is dropped.
        const bool running = command.m_nState == eEnvironmentMapCompressor::kCompressing ||
                             command.m_nState == eEnvironmentMapCompressor::kDiscarding;
        command.m_nState = running ? eEnvironmentMapCompressor::kDiscarding : eEnvironmentMapCompressor::kIdle;
    }
    // Empty locks the entry's mutex again while it is held here, so the lock has to allow nesting
    // within one thread.
    entry.Empty();
}
