/*
 * Releases what a shader program owns and tells whether a pass has its programs for a format pair.
 */
#include "engine/platform/wii/eShaderProgram.h"

#include "core/cMemPool.h"

eShaderProgram::~eShaderProgram()
{
    m_extra.RemoveAll();
    for (cArray<eConstantEntry>& constants : m_constants)
    {
        // Entries hold bare pointers, so their buffers must go before the array does.
        for (int i = 0; i < constants.GetSize(); ++i)
            for (void* buffer : constants[i].m_pBuffers)
                if (buffer)
                    cMemPool::FreePtr(buffer);
        constants.RemoveAll();
    }
}

bool eShaderPassRecord::HasPrograms(int vertexFormat, int pixelFormat) const
{
    // Formats outside the table count as missing and never reach the indexing.
    if (vertexFormat < 0 || vertexFormat >= kNumVertexFormats || pixelFormat < 0 || pixelFormat >= kNumPixelFormats)
        return false;
    for (const auto& set : m_programs)
        if (!set[vertexFormat][pixelFormat].m_pBuffer)
            return false;
    return true;
}
