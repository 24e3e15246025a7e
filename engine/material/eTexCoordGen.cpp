/*
 * Builds a 4 x 4 texture matrix from a time. Read gathers the block into locals and assigns the
 * fields only after the last channel has been read. GetTextureMatrix chooses by mode: the
 * transform path evaluates the five channels and combines scale, rotation and offset about the
 * texture centre, while the flip-book path ignores the channels and turns the time into a cell of
 * the grid. Neither path stores anything in the generator, so times may be asked for in any order.
 */
#include "engine/material/eTexCoordGen.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "math/mBasis.h"

#include <cmath>

C_REFLECTED_TYPE(eTexCoordGen, "Texture Coordinate Generator", 0xBF0CB776, &eTexCoordGen::New, nullptr, nullptr, 0)

namespace
{
// Mode, five bytes, five channels of wave and value; the five handles take
// at least 4 bytes each.
constexpr unsigned kFixedSize = 4 + 5 + eTexCoordGen::kNumChannels * (4 + 4);
// With handles of 4 bytes this is 49 + 5 x 4 = 69 bytes.
constexpr unsigned kMinSize = kFixedSize + eTexCoordGen::kNumChannels * cStoredSize<cHandleT<eDataGraphObject>>::kMin;
} // namespace

eTexCoordGen::eTexCoordGen(cBase* owner) : cBase(owner)
{
    // Channels start as a constant 0, which as a scale would collapse the coordinates to one
    // point. With 1 here the default transform leaves u and v unchanged.
    m_channels[kScaleU].m_fValue = 1.0f;
    m_channels[kScaleV].m_fValue = 1.0f;
}

eTexCoordGen::~eTexCoordGen() = default;

bool eTexCoordGen::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // This covers only the smallest possible block. A graph reference may take more, so the result
    // of each one's read is still checked below.
    if (block.GetVersion() != 1 || block.GetRemaining() < kMinSize)
    {
        block.Skip();
        return false;
    }
    uint32_t mode = 0;
    uint8_t bytes[5] = {};
    block.Read(mode);
    block.Read(5, bytes);
    eChannel channels[kNumChannels];
    for (eChannel& c : channels)
    {
        block.ReadEnum(c.m_eWave);
        block.Read(c.m_fValue);
        if (!c.m_graph.Read(block, pool))
        {
            block.Skip();
            return false;
        }
    }
    m_eMode = static_cast<eMode>(mode);
    m_nColumns = bytes[0];
    m_nRows = bytes[1];
    m_nFirstFrame = bytes[2];
    m_nLastFrame = bytes[3];
    m_nFrameRate = bytes[4];
    for (int i = 0; i < kNumChannels; ++i)
        m_channels[i] = channels[i];
    return true;
}

void eTexCoordGen::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (const eChannel& c : m_channels)
    {
        eDataGraphObject* graph = c.m_graph.Get();
        if (!graph)
            continue;
        // A graph already visited under this mark isn't entered again, but the callback still
        // hears of this further reference to it.
        if (!graph->WasReferenceVisited(mark))
            graph->VisitReferences(mark, this, callback, user, pass);
        else if (callback)
            callback(this, graph, user);
    }
}

void eTexCoordGen::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* from = static_cast<const eTexCoordGen*>(source);
    m_eMode = from->m_eMode;
    for (int i = 0; i < kNumChannels; ++i)
        m_channels[i] = from->m_channels[i];
    m_nColumns = from->m_nColumns;
    m_nRows = from->m_nRows;
    m_nFirstFrame = from->m_nFirstFrame;
    m_nLastFrame = from->m_nLastFrame;
    m_nFrameRate = from->m_nFrameRate;
}

float eTexCoordGen::Evaluate(float time, eWaveGen wave, float value, const cHandleT<eDataGraphObject>& graph) const
{
    switch (wave)
    {
    case kWaveConstant:
        return value;
    case kWaveSawtooth:
    {
        const float x = time * value;
        // The result keeps the sign of x: 2.75 gives 0.75 and -2.75 gives -0.75.
        return x - std::trunc(x);
    }
    case kWaveGraph:
    {
        const eDataGraphObject* object = graph.Get();
        // Without a graph the channel acts like a constant one.
        if (!object)
            return value;
        return object->m_graph.EvaluateLooped(time);
    }
    default:
        return 0.0f;
    }
}

void eTexCoordGen::GetTextureMatrix(float time, mMatrix4* out) const
{
    if (m_eMode == kModeTransform)
        GetTransformMatrix(time, out);
    else if (m_eMode == kModeFlipBook)
        GetFlipBookMatrix(time, out);
}

void eTexCoordGen::GetTransformMatrix(float time, mMatrix4* out) const
{
    const float su = Evaluate(time, m_channels[kScaleU]);
    const float sv = Evaluate(time, m_channels[kScaleV]);
    const float ou = Evaluate(time, m_channels[kOffsetU]);
    const float ov = Evaluate(time, m_channels[kOffsetV]);
    // The channel counts turns, so 0.25 becomes 90 degrees.
    const float degrees = 360.0f * Evaluate(time, m_channels[kRotation]);
    mBasis b;
    b.SetH(degrees);
    // The corner (-su/2, -sv/2) turned about the centre, then moved to it.
    mVec3 p;
    p.Xform(mVec3(-0.5f * su, -0.5f * sv, 0.0f), b);
    // Scaling by 2 with no rotation or offset puts the corner at (-1, -1) and the translation at
    // (-0.5, -0.5). Then u = 0.5 maps to 2 x 0.5 - 0.5 = 0.5, so the centre stays in place.
    const float tx = p.x + (0.5f + ou);
    const float ty = p.y + (0.5f + ov);
    // The axes are scaled only now because the corner above already includes su and sv; scaling
    // them earlier would apply the scale to it twice.
    b.right.Scale(su);
    b.forward.Scale(sv);
    mMatrix4& m = *out;
    m[0].Set(b.right.x, b.right.y, 0.0f, 0.0f);
    m[1].Set(b.forward.x, b.forward.y, 0.0f, 0.0f);
    m[2].Set(b.up.x, b.up.y, 0.0f, 0.0f);
    m[3].Set(tx, ty, 1.0f, 1.0f);
}

void eTexCoordGen::GetFlipBookMatrix(float time, mMatrix4* out) const
{
    // The two frames may be stored in either order. Sorting them keeps count at 1 or more, so the
    // remainder below never divides by zero.
    const int lo = m_nFirstFrame < m_nLastFrame ? m_nFirstFrame : m_nLastFrame;
    const int hi = m_nFirstFrame < m_nLastFrame ? m_nLastFrame : m_nFirstFrame;
    const int64_t count = hi - lo + 1;
    // Frames 2 to 5 make a count of 4: k = 9 gives 2 + 7 % 4 = 5, and k = 10 wraps to 2.
    const int64_t k = cFloatToInt(time * static_cast<float>(m_nFrameRate));
    // The remainder of truncating division: below the range while k is.
    const int64_t frame = lo + (k - lo) % count;
    const int64_t columns = m_nColumns ? m_nColumns : 1;
    const int64_t rows = m_nRows ? m_nRows : 1;
    mMatrix4& m = *out;
    m.MakeIdentity();
    m[0][0] = 1.0f / static_cast<float>(columns);
    m[1][1] = 1.0f / static_cast<float>(rows);
    m[2][2] = 0.0f;
    // Frames fill a row before moving to the next. In a grid of 4 columns and 2 rows, frame 6 is
    // column 2 of row 1, an offset of (0.5, 0.5).
    m[3][0] = static_cast<float>(frame % columns) / static_cast<float>(columns);
    m[3][1] = static_cast<float>(frame / columns) / static_cast<float>(rows);
    m[3][2] = 1.0f;
}
