#pragma once
// Calendar time.

class cDateTime
{
public:
    // The current calendar time in seconds, as the C library's time() gives it.
    static unsigned Now();
};
