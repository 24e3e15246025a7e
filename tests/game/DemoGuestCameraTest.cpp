// What a guest sees of its own figure: a host and a guest play the demo over
// UDP on 127.0.0.1, the guest's disc drawing the walker's model (which its
// figure wears too) in magenta and purple, colours nothing else in the demo
// has. Once the host has given it its figure the guest's camera follows that
// figure: at the guest's last map frame its eye stands within a few metres of
// the figure (`camera mode 6`), and its last picture shows the figure whole
// in its middle third.
#include "engine/anim/eDynamicMesh.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoJoining.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DemoGuestCameraTestNs
{
namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A game started in the background, its standard output and error in a file.
class Peer
{
public:
    Peer(const std::vector<std::string>& args, const std::string& outputPath) : m_outputPath(outputPath)
    {
        const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "game").string();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out);
    }
    ~Peer()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Started() const { return m_pid > 0; }
    std::string Output() const
    {
        std::ifstream in(m_outputPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits up to the seconds given for the game to end; its exit code, or
    // -1 when it has not ended (128 + the signal when a signal ended it).
    int WaitForExit(int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (m_pid > 0)
        {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
            {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    // The power button: the game shuts down and ends.
    void PressPower() const
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGINT);
    }

private:
    std::string m_outputPath;
    pid_t m_pid = -1;
};

// The figure's colours as the recoloured mesh draws them, lit or in shade:
// red and blue alike and well above green. The rooms' grey, green and tiled
// walls, the floors, the boxes and the sky are none of these.
bool IsFigure(const uint8_t* p)
{
    return p[0] >= 60 && p[2] >= 60 && p[1] * 2 < p[0] && p[1] * 2 < p[2] && std::abs(p[0] - p[2]) < 60;
}

// The figure's pixels in a picture: their count and their middle.
struct FigurePixels
{
    long long count = 0;
    double x = 0.0;
    double y = 0.0;
};

FigurePixels FindFigure(const std::vector<uint8_t>& rgb)
{
    FigurePixels found;
    long long sumX = 0, sumY = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (IsFigure(&rgb[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3]))
            {
                ++found.count;
                sumX += x;
                sumY += y;
            }
    if (found.count)
    {
        found.x = static_cast<double>(sumX) / static_cast<double>(found.count);
        found.y = static_cast<double>(sumY) / static_cast<double>(found.count);
    }
    return found;
}

// The last captured picture that shows the map: the shut-down blacks out
// the run's last shown frames. Empty when there is none.
std::string LastMapPicture(const std::string& folder)
{
    std::vector<std::string> pictures;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            pictures.push_back(entry.path().string());
    std::sort(pictures.begin(), pictures.end());
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it)
    {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb(*it, &w, &h);
        if (std::any_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c != 0; }))
            return *it;
    }
    return {};
}

// Three numbers after ", name " in the summary line.
bool SummaryVector(const std::string& output, const std::string& name, float (&v)[3])
{
    const size_t line = output.find("summary:");
    const size_t at = line == std::string::npos ? line : output.find(", " + name + " ", line);
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at + name.size() + 3, "%f %f %f", &v[0], &v[1], &v[2]) == 3;
}

// The port the host reports it plays on (`network: game port P`); 0 when
// it has not said it yet.
int GamePort(const std::string& output)
{
    const size_t at = output.find("network: game port ");
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + 19);
}
} // namespace

TEST(DemoGuestCamera, TheGuestsCameraFollowsItsOwnFigure)
{
    const std::string folder = MakeTempFolder("guest-camera");
    ASSERT_FALSE(folder.empty());
    struct RemoveFolder
    {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    std::string error;
    for (const char* disc : {"/host", "/guest"})
    {
        ASSERT_TRUE(WriteDemoDisc(folder + disc, &error)) << error;
        std::filesystem::remove_all(folder + disc + "/Warning");
    }
    WriteHostFile(folder + "/guest/" + DiscPath(eDynamicMesh::Type(), kDemoWalkerMesh),
                  ObjectFile(kDemoWalkerMesh.m_high, kDemoWalkerMesh.m_low, eDynamicMesh::Type()->GetTypeId(),
                             [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoWalkerMesh(0xF81F, 0x8010)); }));
    // The guest's stick walks its figure ahead for a second, some seconds
    // after the guest starts; the host's player stands.
    const std::string hostInput = "0 0 connect nunchuk\n";
    const std::string guestInput = "0 0 connect nunchuk\n6000 0 stick left 0 1\n7000 0 stick left 0 0\n";
    WriteHostFile(folder + "/host-input.txt", std::vector<uint8_t>(hostInput.begin(), hostInput.end()));
    WriteHostFile(folder + "/guest-input.txt", std::vector<uint8_t>(guestInput.begin(), guestInput.end()));

    Peer host({"--disc", folder + "/host", "--flash", folder + "/host-flash", "--retrace", "real", "--input",
               folder + "/host-input.txt", "--net-port", "0", "/server"},
              folder + "/host.txt");
    ASSERT_TRUE(host.Started());
    int port = 0;
    for (int tenth = 0; tenth < 600 && !port; ++tenth)
    {
        port = GamePort(host.Output());
        if (!port)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(port, 0) << "the host reported no port within a minute: " << host.Output();

    // The guest ends by itself after its map frames (five seconds of them).
    Peer guest({"--disc", folder + "/guest", "--flash", folder + "/guest-flash", "--retrace", "real", "--input",
                folder + "/guest-input.txt", "--frames", "300", "--capture", folder + "/guest-frames",
                "--capture-every", "10", "--net-port", std::to_string(port), "/connect=127.0.0.1"},
               folder + "/guest.txt");
    ASSERT_TRUE(guest.Started());
    const int guestCode = guest.WaitForExit(240);
    host.PressPower();
    const int hostCode = host.WaitForExit(60);
    const std::string guestOutput = guest.Output();
    ASSERT_EQ(guestCode, 0) << guestOutput;
    EXPECT_EQ(hostCode, 0) << host.Output();
    ASSERT_NE(guestOutput.find("network: connected as client 1"), std::string::npos) << guestOutput;

    // The guest's figure: where it joined, moved by its walk.
    float walked[3] = {};
    const size_t by = guestOutput.find(", guest walked ");
    ASSERT_NE(by, std::string::npos) << guestOutput;
    ASSERT_EQ(std::sscanf(guestOutput.c_str() + by, ", guest walked %*f by %f %f %f", &walked[0], &walked[1],
                          &walked[2]),
              3)
        << guestOutput;
    const float figure[3] = {kDemoJoinPosition[0] + walked[0], kDemoJoinPosition[1] + walked[1],
                             kDemoJoinPosition[2] + walked[2]};
    float eye[3] = {};
    ASSERT_TRUE(SummaryVector(guestOutput, "listener at", eye)) << guestOutput;
    EXPECT_EQ(SummaryField(guestOutput, "camera mode"), 6) << guestOutput;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i)
        d2 += (eye[i] - figure[i]) * (eye[i] - figure[i]);
    EXPECT_LT(d2, 4.0f * 4.0f) << "the eye at " << eye[0] << " " << eye[1] << " " << eye[2] << ", the figure at "
                               << figure[0] << " " << figure[1] << " " << figure[2];

    const std::string picture = LastMapPicture(folder + "/guest-frames");
    ASSERT_FALSE(picture.empty()) << "the guest captured no picture of the map: " << guestOutput;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> rgb = ReadPngRgb(picture, &w, &h);
    ASSERT_EQ(w, uint32_t{kWidth});
    ASSERT_EQ(h, uint32_t{kHeight});
    const FigurePixels seen = FindFigure(rgb);
    // The figure, 0.5 m across and 1 m high, seen from a few metres covers
    // thousands of pixels.
    EXPECT_GE(seen.count, 2000) << picture;
    EXPECT_GT(seen.x, kWidth / 3.0) << picture;
    EXPECT_LT(seen.x, 2.0 * kWidth / 3.0) << picture;
    EXPECT_GT(seen.y, kHeight / 3.0) << picture;
    EXPECT_LT(seen.y, 2.0 * kHeight / 3.0) << picture;
}
} // namespace DemoGuestCameraTestNs
