#pragma once
// The script value that tests the disc drive: 1.0 when the file status the
// drive reports now equals the status to test (0 unreadable, retrying; 1 no
// disc; 2 cover open; 3 wrong disc; 4 fatal error; 5 no error), else 0.0.
// Every evaluation polls the drive anew. A status to test outside 0 to 5
// never matches.
//
// Stored form: class-block version 1 only; the status to test.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValDriveStatus : public gcValue
{
    C_REFLECTED_CLASS(gcValDriveStatus, gcValue)
    GC_NODE_FRAME(gcValDriveStatus)
public:
    explicit gcValDriveStatus(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    int GetStatus() const { return m_nStatus; }
    void SetStatus(int status) { m_nStatus = status; }

private:
    // No error.
    int32_t m_nStatus = 5;
};
