#pragma once
// Small UI templates for tests, fuzz seeds and benchmarks, made with the
// template writers of tools/objectfile: a grid of cells, a chain of anchored
// siblings and a deep tree. Widget i of a template has the sub-handle
// Sub(i) (index i, serial 1) and the widget count covers them all.
#include "tools/objectfile/UIFiles.h"

#include <cstdint>

namespace UITemplateBuilder
{
// The sub-handle of widget index i with serial 1.
constexpr uint32_t Sub(int i)
{
    return 0x10000u | static_cast<uint32_t>(i);
}

// A group widget named name with the sub-handle of index i.
UIFiles::Node Widget(const char* name, int i);

// rows x columns cells under the root, row by row (cell (r, c) has index
// r * columns + c): each names its neighbours and is anchored to the cell
// on its left (axis 0) and the one above (axis 1).
UIFiles::Template Grid(int rows, int columns);
// length siblings under the root, each anchored on axis 0 to the one before.
UIFiles::Template Chain(int length);
// depth widgets nested one in the other below the root (index = level - 1).
UIFiles::Template DeepTree(int depth);
} // namespace UITemplateBuilder
