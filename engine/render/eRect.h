#pragma once
// A rectangle in screen units: x, y (the bottom edge, Y up), width, height.
struct eRect
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const eRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
