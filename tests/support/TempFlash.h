#pragma once
// A temporary host folder used as the flash for one test: it becomes the
// flash root (with the stand-in's faults and counts reset) while the object
// lives, and is removed afterwards.
#include <cstdint>
#include <string>
#include <vector>

class TempFlash
{
public:
    TempFlash();
    ~TempFlash();
    TempFlash(const TempFlash&) = delete;
    TempFlash& operator=(const TempFlash&) = delete;

    const std::string& Root() const { return m_root; }
    // The host path of a flash path ("/tmp/a.bin").
    std::string HostPath(const std::string& flashPath) const { return m_root + flashPath; }
    void Write(const std::string& flashPath, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Read(const std::string& flashPath) const;
    bool Exists(const std::string& flashPath) const;

private:
    std::string m_root;
    std::string m_previousRoot;
};
