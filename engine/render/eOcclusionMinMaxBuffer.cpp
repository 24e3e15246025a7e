/*
 * Owns the two depth arrays of a pyramid level and allocates, copies, moves and frees them as a
 * pair, so that either both exist or neither does.
 */
#include "engine/render/eOcclusionMinMaxBuffer.h"

#include "core/cMemPool.h"
#include "engine/render/eOcclusionBuffer.h"

#include <algorithm>

eOcclusionMinMaxBuffer::eOcclusionMinMaxBuffer(const eOcclusionMinMaxBuffer& source)
{
    // An empty source succeeds without arrays, hence the second test.
    if (Allocate(source.m_nWidth, source.m_nHeight) && m_pMin)
    {
        const int n = m_nWidth * m_nHeight;
        std::copy_n(source.m_pMin, n, m_pMin);
        std::copy_n(source.m_pMax, n, m_pMax);
    }
}

eOcclusionMinMaxBuffer::eOcclusionMinMaxBuffer(eOcclusionMinMaxBuffer&& source) noexcept
    : m_nWidth(source.m_nWidth), m_nHeight(source.m_nHeight), m_pMin(source.m_pMin), m_pMax(source.m_pMax)
{
    // Emptying the source keeps its destructor from freeing the same arrays again.
    source.m_nWidth = source.m_nHeight = 0;
    source.m_pMin = source.m_pMax = nullptr;
}

bool eOcclusionMinMaxBuffer::Allocate(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0)
        return true;
    const unsigned n = static_cast<unsigned>(width) * static_cast<unsigned>(height);
    m_pMin = eOcclusionBuffer::AllocDepth(n);
    m_pMax = eOcclusionBuffer::AllocDepth(n);
    // One of the two may have been had, so Free gives it back; the size is set once both exist.
    if (!m_pMin || !m_pMax)
    {
        Free();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void eOcclusionMinMaxBuffer::Free()
{
    cMemPool::FreePtr(m_pMin);
    cMemPool::FreePtr(m_pMax);
    m_pMin = m_pMax = nullptr;
    m_nWidth = m_nHeight = 0;
}
