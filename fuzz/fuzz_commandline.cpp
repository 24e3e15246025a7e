// Command-line option lookup over untrusted text: the input up to its first
// newline is the option name, the rest the command line.
#include "core/cCommandLine.h"
#include "core/cGUID.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string name = newline == std::string::npos ? std::string("map") : input.substr(0, newline);
    const std::string line = newline == std::string::npos ? input : input.substr(newline + 1);
    cSetCommandLine(line.c_str());
    cStr value;
    cGetCommandLineValue(name.c_str(), &value);
    cGetCommandLineValue("language", &value);
    // The streamed cinematic named at start-up: its GUID parsed from the
    // bounded value.
    cGUID cinematic;
    if (cGetCommandLineValue("cinematic", &value))
        cinematic.Set(value.Get());
    cGetCommandLineValue("", nullptr);
    cSetCommandLine(nullptr);
    return 0;
}
