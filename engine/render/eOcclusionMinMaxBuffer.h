#pragma once
// One level of an occlusion buffer's depth pyramid: the nearest and the
// farthest depth under each of its texels, row-major, top row first. The
// arrays come from the geom management pool, 16-byte aligned, and are owned.
class eOcclusionMinMaxBuffer
{
public:
    eOcclusionMinMaxBuffer() = default;
    // A copy holds arrays of its own.
    eOcclusionMinMaxBuffer(const eOcclusionMinMaxBuffer& source);
    eOcclusionMinMaxBuffer(eOcclusionMinMaxBuffer&& source) noexcept;
    eOcclusionMinMaxBuffer& operator=(const eOcclusionMinMaxBuffer&) = delete;
    ~eOcclusionMinMaxBuffer() { Free(); }

    // Arrays for width x height texels (none for an empty size); false, with
    // no arrays and size 0, when the pool cannot give them.
    bool Allocate(int width, int height);
    void Free();

    int m_nWidth = 0;
    int m_nHeight = 0;
    float* m_pMin = nullptr;
    float* m_pMax = nullptr;
};
