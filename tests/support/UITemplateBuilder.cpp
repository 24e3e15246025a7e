/*
 * Builds UI template descriptions in memory as node trees returned by value. Each builder sets the
 * widget count itself and numbers its nodes from index 0 to that count minus one, so a change to a
 * loop has to keep both in step.
 */
#include "tests/support/UITemplateBuilder.h"

#include <string>

namespace UITemplateBuilder
{
UIFiles::Node Widget(const char* name, int i)
{
    UIFiles::Node node;
    node.name = name;
    node.subHandle = Sub(i);
    return node;
}

UIFiles::Template Grid(int rows, int columns)
{
    UIFiles::Template t;
    t.name = "Grid";
    t.widgetCount = rows * columns;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int i = r * columns + c;
            UIFiles::Node cell = Widget(("Cell" + std::to_string(i)).c_str(), i);
            // The sides run left, right, above, below, with 0 for none; Sub(0) is 0x10000, so the
            // first cell still counts as a neighbour. In a 2 x 3 grid cell 4 names 3, 5 and 1, and
            // nothing below.
            cell.neighbors[0] = c > 0 ? Sub(i - 1) : 0;
            cell.neighbors[1] = c + 1 < columns ? Sub(i + 1) : 0;
            cell.neighbors[2] = r > 0 ? Sub(i - columns) : 0;
            cell.neighbors[3] = r + 1 < rows ? Sub(i + columns) : 0;
            cell.anchors[0] = cell.neighbors[0];
            cell.anchors[1] = cell.neighbors[2];
            cell.selfAlignment[0] = 0;
            cell.targetAlignment[0] = 2;
            cell.position[0] = 10.0f * static_cast<float>(c);
            cell.position[2] = -10.0f * static_cast<float>(r);
            t.root.children.push_back(cell);
        }
    return t;
}

UIFiles::Template Chain(int length)
{
    UIFiles::Template t;
    t.name = "Chain";
    t.widgetCount = length;
    for (int i = 0; i < length; ++i)
    {
        UIFiles::Node link = Widget(("Link" + std::to_string(i)).c_str(), i);
        link.anchors[0] = i > 0 ? Sub(i - 1) : 0;
        t.root.children.push_back(link);
    }
    return t;
}

UIFiles::Template DeepTree(int depth)
{
    UIFiles::Template t;
    t.name = "Deep";
    t.widgetCount = depth;
    UIFiles::Node* parent = &t.root;
    for (int level = 1; level <= depth; ++level)
    {
        // Each children list receives a single node, so no later push can move the node that
        // parent points to.
        parent->children.push_back(Widget(("Level" + std::to_string(level)).c_str(), level - 1));
        parent = &parent->children.back();
    }
    return t;
}
} // namespace UITemplateBuilder
