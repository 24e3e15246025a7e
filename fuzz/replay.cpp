// Runs a fuzz target over files (or every file of the folders) named on the
// command line, for builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The result only says whether the file could be opened (1 when not), and main adds it up. What
// the target returns is dropped.
static int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives size 0.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char** argv)
{
    int failures = 0;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                {
                    failures += RunFile(entry.path());
                    ++runs;
                }
        }
        else
        {
            // A path that does not exist is no folder either, so it lands here and counts as a
            // failure when the open fails.
            failures += RunFile(arg);
            ++runs;
        }
    }
    std::printf("%d inputs replayed\n", runs);
    // The count is folded to 0 or 1 because an exit status usually keeps only its low eight bits:
    // 256 failures would read as success.
    return failures ? 1 : 0;
}
