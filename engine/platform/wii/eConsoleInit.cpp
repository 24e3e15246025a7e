/*
 * Hooks the display list, the vertex chunks and the skinned vertex cache into the engine's
 * start-up, shut-down and flip.
 */
#include "engine/platform/wii/eConsoleInit.h"

#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eVertChunk.h"

bool eConsoleInit::Run()
{
    // Function-local statics are constructed in this order on the first call and passed over on
    // later ones, so nothing registers twice.
    static eEngine::eInitializer s_displayList(&eDisplayList::Initialize, &eDisplayList::Uninitialize,
                                               &eDisplayList::Flip);
    static eEngine::eInitializer s_vertChunk(&eVertChunk::Initialize, &eVertChunk::Uninitialize, &eVertChunk::Flip);
    static eEngine::eInitializer s_skinnedVertexCache(&eSkinnedVertexCache::Initialize,
                                                      &eSkinnedVertexCache::Uninitialize, &eSkinnedVertexCache::Flip);
    return true;
}

[[maybe_unused]] static const bool s_consoleInitialized = eConsoleInit::Run();
