// adpcm: sounds to and from the console's DSP-ADPCM stream files.
//   adpcm encode IN.wav OUT.str   a 32 kHz mono or stereo 16-bit WAV to a stream
//   adpcm decode IN.str OUT.wav   a stream back to a WAV (channels from the file size)
#include "tools/adpcm/AudioFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
bool Load(const char* path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Save(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Fail(const char* path, const std::string& message)
{
    std::fprintf(stderr, "adpcm: %s: %s\n", path, message.c_str());
    return 1;
}

int Encode(const char* in, const char* out)
{
    std::vector<uint8_t> file;
    if (!Load(in, &file))
        return Fail(in, "cannot read the file");
    PcmSound sound;
    std::string error;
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
    if (!Save(out, BuildStream(channels)))
        return Fail(out, "cannot write the file");
    return 0;
}

int Decode(const char* in, const char* out)
{
    std::vector<uint8_t> file;
    if (!Load(in, &file))
        return Fail(in, "cannot read the file");
    std::vector<AdpcmChannel> channels;
    std::string error;
    if (!ParseStream(file, &channels, &error))
        return Fail(in, error);
    if (!Save(out, WriteWave(DecodeStream(channels))))
        return Fail(out, "cannot write the file");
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
