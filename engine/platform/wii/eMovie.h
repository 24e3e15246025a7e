#pragma once
// Full-screen movies: eMovie opens a movie from the disc folder "Movies",
// shows one decoded frame per Update with its own render state (the game
// may draw overlays through the draw callback), mixes the movie's sound
// over the engine's, keeps a movie clock that pauses with the game and
// closes the movie. One movie is live at a time (s_pCurMovie). Main thread.
#include "core/cTimeValue.h"

#include <cstdint>

class eDrawContext;
struct THPTextureSet;

class eMovie
{
public:
    using DrawCallback = void (*)(eDrawContext& dc, void* context);

    // Becomes the live movie.
    eMovie();
    // Closes the movie; no movie is live and no pause is outstanding after.
    ~eMovie();
    eMovie(const eMovie&) = delete;
    eMovie& operator=(const eMovie&) = delete;

    // The engine's start-up, shutdown and pause hooks: nothing on this console.
    static bool Initialize() { return true; }
    static void Uninitialize() {}
    static void PlatformPause() {}
    static void PlatformResume() {}

    // Opens "Movies/<name>.thp" and starts reading it and playing its sound.
    // A failed open undoes its own steps (the HOME menu is enabled again).
    bool Open(const char* name);
    // Shows the next frame: true while frames remain; elapsed, when given,
    // receives the movie time since the last call.
    bool Update(cTimeValue* elapsed);
    // Stops and releases the movie (nothing when none is open).
    void Close();

    static void SetDrawCallback(DrawCallback callback, void* context);
    // The overlay: the callback with its context, if set.
    void OnDraw(eDrawContext& dc);

    // The movie clock: the ticks (1/600 s) since the last call.
    cTimeValue UpdateTime();
    // Nested while a movie is live; the last Resume re-bases the clock so
    // the paused time is not reported.
    static void Pause();
    static void Resume();

    // While the player waits for the disc: a disc problem goes to the file
    // system's error notification.
    static void eMovieReadCallback();

    // The movie quad's render state: the three planes as 8-bit intensity
    // textures converted to RGB by four texture stages.
    static void SetMovieRenderState(eDrawContext& dc, THPTextureSet* set, int width, int height);
    static void MovieSetOrtho(eDrawContext& dc, float top, float bottom, float left, float right);
    static void RestoreMovieRenderState(eDrawContext& dc);
    // The horizontal texture range of the quad: the whole frame, or with
    // crop the part a 4:3 screen shows of a 16:9 one.
    static void GetTextureRange(bool crop, int outputWidth, float* u0, float* u1);

    // The planes on screen (after Update, the frame just shown); null
    // without an open movie.
    static const THPTextureSet* GetDisplayTextureSet();

    int64_t m_nStartTime = 0;
    cTimeValue m_movieTime = 0;

    static eMovie* s_pCurMovie;
    static DrawCallback s_pDrawCallback;
    static void* s_pDrawCallbackContext;
    static int32_t s_nPauseCount;
    static float s_fVolume;

private:
    // The movie time now (ticks since the clock's start).
    cTimeValue ClockNow();
};
