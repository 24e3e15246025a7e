#pragma once
// The shader records of material templates: per render pass, two sets of
// nine programs indexed [vertex format 0-2][pixel format 0-2]. This console
// draws with fixed-function state, so a program carries nothing but a
// one-byte buffer that marks it present; a draw record is queued for a pass
// only when the programs of its formats carry theirs.
#include "core/cArray.h"

#include <cstdint>

// One shader constant: two buffers it owns.
struct eConstantEntry
{
    void* m_pBuffers[2] = {nullptr, nullptr};
};

class eShaderProgram
{
public:
    static constexpr int kNumConstantArrays = 4;

    eShaderProgram() = default;
    // Frees the further array and the constant arrays, each entry's buffers
    // first. The small buffer is the record owner's to free.
    ~eShaderProgram();
    eShaderProgram(const eShaderProgram&) = delete;
    eShaderProgram& operator=(const eShaderProgram&) = delete;

    cArray<eConstantEntry> m_constants[kNumConstantArrays];
    cArray<uint32_t> m_extra;
    uint8_t* m_pBuffer = nullptr;
    uint8_t m_nFlag = 1;
};

struct eShaderPassRecord
{
    static constexpr int kNumSets = 2;
    static constexpr int kNumVertexFormats = 3;
    static constexpr int kNumPixelFormats = 3;

    // Both sets hold the program of the two formats.
    bool HasPrograms(int vertexFormat, int pixelFormat) const;

    eShaderProgram m_programs[kNumSets][kNumVertexFormats][kNumPixelFormats];
    // Per format pair, the indices of the material properties its programs
    // sample; the draw context references and generates the procedural
    // textures among them.
    cArray<uint16_t> m_propertyRefs[kNumVertexFormats][kNumPixelFormats];
};
