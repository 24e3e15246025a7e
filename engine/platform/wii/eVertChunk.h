#pragma once
// An immediate vertex batch written straight into the frame's display-list
// block (eDisplayList) in the layout the graphics processor reads: begin it
// with a primitive kind and count, add positions, colours and texture
// coordinates, end it, draw it (any number of times in the frame it was
// built in).
//
// Vertices are 24 bytes of vertex format 2: position (three floats), colour
// (bytes red, green, blue, alpha), texture coordinate (two floats), all
// big-endian. Each attribute is a stream of its own that advances by one
// vertex per Add; a vertex is complete once each stream was written. The
// attributes a chunk does not declare read as white and (0, 0). No stream
// writes past the declared vertices. Positions not given by End are the
// origin.
#include "math/mVec2.h"
#include "math/mVec3.h"
#include "math/mVec4.h"

#include <cstdint>

class eDrawContext;

class eVertChunk
{
public:
    enum eVertChunkType : int
    {
        kQuads = 0,         // four vertices each
        kTriangleStrip = 1, // count + 2 vertices
        kTriangleFan = 2,   // count + 2 vertices
        kTriangles = 3,     // three vertices each
        kLines = 4,         // two vertices each
    };

    // Attribute bits of Begin's components word. The console format keeps
    // position, colour and one texture coordinate; normals, tangents and
    // binormals are dropped; custom attributes (0x40 and up) it cannot hold.
    static constexpr unsigned kPosition = 0x1;
    static constexpr unsigned kTexCoord = 0x2;
    static constexpr unsigned kColor = 0x4;
    static constexpr unsigned kNormal = 0x8;
    static constexpr unsigned kTangent = 0x10;
    static constexpr unsigned kBinormal = 0x20;
    static constexpr unsigned kCustomMask = ~0x3Fu;

    // Where a chunk lies in the current list, filled by End on request.
    struct eChunkHandle
    {
        uint32_t m_nOffset; // from the list's base, in 32-byte units
        uint16_t m_nPrimitive;
        uint16_t m_nVertexCount;
        uint16_t m_nUnused;
        uint16_t m_nFrame; // low 16 bits of the frame counter
    };

    eVertChunk() = default;

    // Reserves the chunk for count primitives of the kind. False, with
    // nothing reserved, when the components lack a position or hold a
    // custom attribute, when the kind is unknown or the count negative, or
    // when the current block has no room. The vertex-count and flags
    // arguments are not used.
    bool Begin(eVertChunkType type, int count, int vertexCount, unsigned components, unsigned flags);
    void AddPosition(const mVec3& position);
    // The colour with red in the most significant byte (eColor::GetABGR).
    void AddColor(unsigned int rgba);
    void AddTexCoord(const mVec2& coord);
    // Attributes the console format does not hold: nothing is stored.
    void AddNormal(const mVec3&) {}
    void AddTangent(const mVec3&) {}
    void AddBinormal(const mVec3&) {}
    void AddPosition(int, const mVec3*) {}
    void AddIndex(int, const unsigned short*) {}
    void AddCustom(int, const mVec4&) {}
    // Sets the positions not given to the origin, writes the chunk out of the
    // data cache; fills the handle when given.
    void End(eChunkHandle* handle = nullptr);
    // Vertex format 2, then the chunk as a display list. The caller sets
    // textures, blending and matrices first.
    void Draw(eDrawContext& dc) const;

    bool IsValid() const { return m_pChunk != nullptr; }
    int GetVertexCount() const { return m_nVertexCount; }
    const uint8_t* GetChunk() const { return m_pChunk; }

    // The engine initializer's functions: nothing to do.
    static bool Initialize() { return true; }
    static void Uninitialize() {}
    static void Flip() {}

private:
    uint8_t* m_pChunk = nullptr;
    uint8_t* m_pPositionStart = nullptr;
    uint8_t* m_pTexCoordStart = nullptr;
    uint8_t* m_pColorStart = nullptr;
    uint8_t* m_pPosition = nullptr;
    uint8_t* m_pTexCoord = nullptr;
    uint8_t* m_pColor = nullptr;
    // One past the last declared vertex: every stream stays below it.
    uint8_t* m_pEnd = nullptr;
    int32_t m_nVertexCount = 0;
    uint8_t m_nPrimitive = 0;
    uint16_t m_nFrame = 0;
};
