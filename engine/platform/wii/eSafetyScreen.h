#pragma once
// The health-and-safety screen shown once at start-up, in its own frame loop
// until it is dismissed. Not built yet: Show returns at once.
class eSafetyScreen
{
public:
    static void Show();

    // Set by the disc-error screen: the screen's files were being read when
    // the disc failed and are loaded again.
    static bool s_bLoad;
};
