#pragma once
// The cache of environment-map cube maps: ten entries, each holding the
// small cube map of one bound map. While the compressor is idle, each cull
// of a main view adds one extra 128 x 128 view that captures the next face
// of the first entry still missing faces; two flips after the sixth face the
// compressor thread turns the faces into six levels, and a finished entry
// fades in by a quarter a flip.
//
// An entry is bound to a map when its map handle names a live map whose
// cache entry index is the entry's. Nothing binds maps to entries yet, so
// the cache stays idle.
//
// Threads: releases, Update and InvalidateAll run on the update thread,
// Cull on the drawing thread, Flip at the flip, Run on the compressor. The
// command's mutex guards its state and entry, each entry's its map, next
// face and compressed state; who holds both took the command's first. The
// invalidation lock guards the pending flag and its delay, and is never held
// with the others.
#include "core/cLock.h"
#include "core/cTimeValue.h"
#include "engine/material/eEnvironmentMapCacheEntry.h"
#include "engine/material/eEnvironmentMapCompressor.h"
#include "engine/render/eDrawContext.h"

class eCamera;
class eEnvironmentMap;
class eViewport;

class eEnvironmentMapCache
{
public:
    static constexpr int kNumEntries = 10;
    static constexpr int kCaptureSize = 128;

    // Engine initializer: the console halves of the command and of every
    // entry; false at the first that fails.
    static bool Initialize();
    // Waits for the compressor, then empties every entry.
    static void Uninitialize();
    // Carries out a due invalidation, fades ready entries in and advances
    // the compressor.
    static void Flip();

    // Every bound entry is released once that much update time has passed.
    static void InvalidateAll(cTimeValue delay);
    // Once a frame with the scaled step: counts a pending invalidation down.
    static void Update(cTimeValue step);

    // Queues the next face of the first entry that misses faces, as a view
    // of the draw context, while the compressor is idle.
    static void Cull(eDrawContext& dc, const eCamera& camera);
    // After a capture view has drawn: reads the face back; nothing on this
    // console.
    static void PostRender(eDrawContext& dc, eDrawContext::ePrimaryCull* view, const eViewport& viewport,
                           unsigned face, unsigned user);

    // Empties the entry that holds the map's cube map, when one does.
    static void ReleaseEntryOf(const eEnvironmentMap& map);
    // Empties the entry; a compression for it is cancelled (before it
    // started) or its result discarded.
    static void Release(eEnvironmentMapCacheEntry& entry);

    static eEnvironmentMapCacheEntry s_entries[kNumEntries];
    static eEnvironmentMapCompressor s_compressor;
    // A pending invalidation and what remains of its delay (under
    // s_invalidateLock).
    static bool s_bInvalidateAll;
    static cTimeValue s_invalidateTime;

private:
    // Clears a pending invalidation whose delay has passed; true when there
    // was one.
    static bool TakeDueInvalidation();

    static cLock s_invalidateLock;
    // Release when the entry names the map (any map when null).
    static void ReleaseIf(eEnvironmentMapCacheEntry& entry, const eEnvironmentMap* map);
};
