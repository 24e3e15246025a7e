#pragma once
// The HOME-button menu (console half). The frame start and end give it a
// chance to update and to draw its not-available icon.
class eHomeButton
{
public:
    // The menu's state; 3 while the menu itself is drawing the frame.
    static int s_state;

    static void Update();
    static void Draw();
};
