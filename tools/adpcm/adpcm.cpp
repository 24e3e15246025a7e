// adpcm: sounds to and from the console's DSP-ADPCM stream files.
//   adpcm encode IN.wav OUT.str   a 32 kHz mono or stereo 16-bit WAV to a stream
//   adpcm decode IN.str OUT.wav   a stream back to a WAV (channels from the file size)
#include "tools/adpcm/AudioFiles.h"
#include "tools/hostfile/HostFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int Fail(const char* path, const std::string& message)
{
    std::fprintf(stderr, "adpcm: %s: %s\n", path, message.c_str());
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "adpcm: %s\n", message.c_str());
    return 1;
}

int Encode(const char* in, const char* out)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!LoadHostFile(in, &file, &error))
        return Fail(error);
    PcmSound sound;
    if (!ReadWave(file, &sound, &error))
        return Fail(in, error);
    if (sound.rate != 32000)
        return Fail(in, "streams play at 32000 Hz; the file has " + std::to_string(sound.rate) + " Hz");
    std::vector<AdpcmChannel> channels;
    const size_t frames = sound.samples.size() / sound.channels;
    for (uint32_t k = 0; k < sound.channels; ++k)
    {
        std::vector<int16_t> one(frames);
        for (size_t i = 0; i < frames; ++i)
            one[i] = sound.samples[i * sound.channels + k];
        channels.push_back(AdpcmEncode(one.data(), one.size()));
    }
    if (!SaveHostFile(out, BuildStream(channels), &error))
        return Fail(error);
    return 0;
}

int Decode(const char* in, const char* out)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!LoadHostFile(in, &file, &error))
        return Fail(error);
    std::vector<AdpcmChannel> channels;
    if (!ParseStream(file, &channels, &error))
        return Fail(in, error);
    if (!SaveHostFile(out, WriteWave(DecodeStream(channels)), &error))
        return Fail(error);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "encode") == 0)
        return Encode(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argv[2], argv[3]);
    std::fprintf(stderr, "usage: adpcm encode IN.wav OUT.str\n       adpcm decode IN.str OUT.wav\n");
    return 2;
}
