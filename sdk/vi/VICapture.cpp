// Shown frames to PNG files: the 4:2:2 frame buffer (Y, Cb, Y, Cr per pixel
// pair, BT.601 studio range) turned back into RGB.
#include "sdk/vi/VICapture.h"

#include "sdk/os/OSInterrupt.h"
#include "sdk/vi/VIHost.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vi
{
namespace
{
// Settings and results of capturing, shared by the host calls and the retrace. An empty dir means
// capturing is off.
struct Capture
{
    std::string dir;
    uint32_t every = 1;
    uint32_t written = 0;
    // Why capturing stopped on its own; empty while it has not.
    std::string error;
    // Kept between frames to reuse their storage. The rows point into rgb, so they are set again
    // after each time rgb is assigned.
    std::vector<uint8_t> rgb;
    std::vector<png_bytep> rows;
};

Capture& C()
{
    static Capture c;
    return c;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void ToRgb(int y, int cb, int cr, uint8_t* out)
{
    // Fixed point with 8 fractional bits; adding 128 before the shift rounds to nearest. White, y
    // 235 with both chroma values 128, gives 298 * 219 = 65262 and ends as 255.
    const int c = 298 * (y - 16), d = cb - 128, e = cr - 128;
    out[0] = Clamp((c + 409 * e + 128) >> 8);
    out[1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp((c + 516 * d + 128) >> 8);
}

// False with the reason in *why when the picture could not be written whole.
bool WritePng(const char* path, uint32_t w, uint32_t h, std::vector<png_bytep>& rows, std::string* why)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        *why = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back here with a non-zero result, which skips the block.
    // ok is set after the last call that can jump, so it is still false then.
    if (info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // A write the stream buffered fails at the latest when it is closed.
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    // Saved now because fclose may change errno; a failed flush is reported from this copy, a
    // failed close from errno itself.
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (ok && flushed && closed)
        return true;
    *why = !ok ? "the picture could not be encoded" : std::strerror(flushed ? errno : error);
    return false;
}
} // namespace

void CaptureShownFrame(uint32_t shown, const void* frameBuffer, bool black, const GXRenderModeObj* mode)
{
    Capture& c = C();
    // With every at 3, frames 3, 6 and 9 are written. every is at least 1, so the remainder is
    // defined.
    if (c.dir.empty() || shown % c.every != 0)
        return;
    const uint32_t w = mode ? mode->fbWidth : 640;
    const uint32_t h = mode ? mode->xfbHeight : 480;
    // Buffer rows are padded to a multiple of 16 pixels at 2 bytes each: a width of 650 takes 656
    // pixels, or 1312 bytes.
    const uint32_t stride = (w + 15) / 16 * 16 * 2;
    // The zero fill is the whole picture when the screen is black or there is no buffer.
    c.rgb.assign(size_t(w) * h * 3, 0);
    c.rows.resize(h);
    const uint8_t* fb = static_cast<const uint8_t*>(frameBuffer);
    for (uint32_t y = 0; y < h; ++y)
    {
        uint8_t* out = c.rgb.data() + size_t(y) * w * 3;
        c.rows[y] = out;
        if (!fb || black)
            continue;
        const uint8_t* line = fb + size_t(y) * stride;
        for (uint32_t x = 0; x < w; ++x)
        {
            // Both pixels of a pair share its chroma: x = 5 takes luma from byte 10 of the line
            // and Cb and Cr from bytes 9 and 11.
            const uint8_t* pair = line + (x & ~1u) * 2;
            ToRgb(pair[(x & 1) * 2], pair[1], pair[3], out + size_t(x) * 3);
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06u.png", shown);
    const std::string path = c.dir + name;
    std::string why;
    if (WritePng(path.c_str(), w, h, c.rows, &why))
    {
        ++c.written;
        return;
    }
    // Capturing stops at the first picture that cannot be written.
    c.error = "cannot write " + path + ": " + why;
    // An empty dir turns capturing off, while error and written stay readable until the next
    // VIHostSetCapture.
    c.dir.clear();
}
} // namespace vi

bool VIHostSetCapture(const char* dir, uint32_t every)
{
    // Retraces capture under this same lock, so the settings cannot change in the middle of a
    // picture.
    OSHostInterruptScope interrupts;
    vi::Capture& c = vi::C();
    // Cleared before the directory is checked, so a call that returns false leaves capturing off.
    c.dir.clear();
    c.error.clear();
    c.written = 0;
    c.every = every ? every : 1;
    if (!dir || !*dir)
        return true;
    // Makes only the last part of the path; its parents must exist. EEXIST also covers a plain
    // file, which the S_ISDIR test below refuses.
    if (mkdir(dir, 0777) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || access(dir, W_OK | X_OK) != 0)
        return false;
    c.dir = dir;
    return true;
}

uint32_t VIHostGetCapturedFrames()
{
    OSHostInterruptScope interrupts;
    return vi::C().written;
}

std::string VIHostGetCaptureError()
{
    OSHostInterruptScope interrupts;
    return vi::C().error;
}
