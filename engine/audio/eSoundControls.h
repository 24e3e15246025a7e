#pragma once
// The settings of one playing mixer channel: volume, pitch, reverb send, a
// 6 x 6 gain matrix from sample channels to the outputs of a 5.1 layout,
// room routing and the occlusion filter's values. Control blocks are built
// fresh every frame; the platform keeps the last block it applied to a
// channel and asks the Update members what changed, so that only changed
// settings reach the voices.
#include <cstdint>

class eSoundEffect;

class eSoundControls
{
public:
    static constexpr int kMatrixRows = 6;
    // Matrix columns: the outputs.
    enum eOutput : int
    {
        kFrontLeft = 0,
        kFrontRight = 1,
        kCenter = 2,
        kLowFrequency = 3,
        kSurroundLeft = 4,
        kSurroundRight = 5,
        kNumOutputs = 6,
    };

    // The neutral block: volume 1, no pitch shift, pitch ratio 1, the
    // identity matrix, no room, the filter's resting values.
    eSoundControls();
    // The block at the root of a playing effect: the neutral block with the
    // master volume times the volume of the effect's group and, unless the
    // effect bypasses reverb, the group's reverb level as the send.
    static eSoundControls MakeRoot(const eSoundEffect* effect);

    // Copies the volume; true when it differed.
    bool UpdateVolume(const eSoundControls& other);
    // Copies the pitch and the pitch ratio; true when either differed.
    bool UpdatePitch(const eSoundControls& other);
    // Copies every differing gain of the first rows rows (0 to 6); true when
    // any differed.
    bool UpdateMatrix(const eSoundControls& other, int rows);

    float m_fVolume;         // linear gain
    float m_fPitch;          // pitch shift in semitones
    float m_fReverbSend;     // 0 .. 1
    float m_fPitchRatio;     // playback-rate factor
    float m_fPanOffset;      // degrees added to every sample channel's heading
    float m_matrix[kMatrixRows][kNumOutputs]; // row: sample channel, column: output
    int32_t m_nReverbBypass; // 1: the sound sends nothing to reverb
    int32_t m_nRoomBus;      // DSP bus of the nearest listener's room, -1 none
    int32_t m_nNextRoomBus;  // the bus of the room it crossfades to, -1 none
    float m_fRoomFade;       // linear level of that crossfade
    int16_t m_nNearestListener;
    uint8_t m_bPitchRatioSet; // a pitch-ratio curve set the ratio
    uint8_t m_bFilterActive;
    float m_fFilterParam1;
    int32_t m_nFilterParam2;
    float m_fFilterParam3;
    float m_fFilterParam4;
};
