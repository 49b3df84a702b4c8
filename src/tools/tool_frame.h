// The common frame of the drawing tools and editing commands: the shared
// points and BeginTool.
#pragma once

#include <cstdint>

#include "tools/tools.h"

namespace tools {

// pointA the anchor, pointB the rubber band's end, pointC the third point of
// the three-point tools; shared by all tools, kept between commands.
struct ToolPoints {
    Point16 pointA{0, 0}, pointB{0, 0}, pointC{0, 0};
};
extern ToolPoints Points;

// Start values (all points at 0, 0).
void InitToolPoints();
// The start of every tool: waits for the left button's release, closes the
// pull-down and the bar, polls once, pointA = pointB = pointer, and outside
// the demo takes the undo snapshot.
void BeginTool();

}  // namespace tools
