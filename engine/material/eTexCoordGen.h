#pragma once
// Turns a time into a texture matrix: either a transform that scrolls,
// scales and rotates the coordinates about the texture centre, each of the
// five quantities driven by a small wave or a data graph, or a flip-book
// that shows one cell of a grid of frames at a fixed rate.
//
// A generator is a sub-object of the material that owns it and is read with
// it. The matrix is a pure function of the fields, the referenced graphs and
// the time. Matrices use row vectors: (u, v, 0, 1) times the matrix, the
// translation in row 3.
//
// A flip-book of 0 columns or rows counts as 1 column or row (the cell
// size and cell index would divide by zero).
#include "core/cBase.h"
#include "core/cHandle.h"
#include "engine/graph/eDataGraphObject.h"
#include "math/mMatrix4.h"

#include <cstdint>

class eTexCoordGen : public cBase
{
    C_REFLECTED_CLASS(eTexCoordGen, cBase)
public:
    enum eMode : uint32_t
    {
        kModeTransform = 0,
        kModeFlipBook = 1,
    };
    // How a channel follows time.
    enum eWaveGen : uint32_t
    {
        kWaveConstant = 0, // the value
        kWaveSawtooth = 1, // the fractional part of time x value, toward zero
        kWaveGraph = 2,    // the graph, looped over its last key's time
    };
    enum eChannelId : int
    {
        kOffsetU,
        kOffsetV,
        kScaleU,
        kScaleV,
        kRotation, // in turns
        kNumChannels
    };

    struct eChannel
    {
        eWaveGen m_eWave = kWaveConstant;
        float m_fValue = 0.0f;
        cHandleT<eDataGraphObject> m_graph;
    };

    explicit eTexCoordGen(cBase* owner = nullptr);
    ~eTexCoordGen() override;

    // Version 1 only: mode, columns, rows, first and last frame, rate, then
    // the five channels (wave, value, graph). Another version, or a block
    // too short for its fields, is skipped and leaves the generator as it
    // was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The five graphs in channel order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void AssignCopy(const cBase* source) override;

    // The matrix at a time in seconds; a mode other than transform or
    // flip-book leaves out as it was.
    void GetTextureMatrix(float time, mMatrix4* out) const;
    // One channel's value at a time.
    float Evaluate(float time, eWaveGen wave, float value, const cHandleT<eDataGraphObject>& graph) const;
    float Evaluate(float time, const eChannel& c) const { return Evaluate(time, c.m_eWave, c.m_fValue, c.m_graph); }

    eMode m_eMode = kModeTransform;
    eChannel m_channels[kNumChannels];
    uint8_t m_nColumns = 1;
    uint8_t m_nRows = 1;
    uint8_t m_nFirstFrame = 0;
    uint8_t m_nLastFrame = 0;
    uint8_t m_nFrameRate = 1; // frames a second

private:
    void GetTransformMatrix(float time, mMatrix4* out) const;
    void GetFlipBookMatrix(float time, mMatrix4* out) const;
};
