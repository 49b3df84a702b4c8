// The toolkit's scroll bars: a patterned track beside (vertical) or below
// (horizontal) a box, an arrow box at both ends, optional end boxes beyond
// them, and a bevelled thumb placed and dragged in percent of the track.
// Which click means which step is the caller's business.
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace ui {

// Scroll-bar metrics and colours, for the whole run.
struct ScrollBarMetrics {
    int16_t bevelWidth = 4;        // bevel around a thumb or an arrow
    int16_t barWidth = 20;         // thickness of a bar
    int16_t trackPattern = 9;      // fill pattern of the track
    int16_t barFrameColour = 1;    // outline of the track and the arrow boxes
    int16_t trackColour = 15;      // colour of the track pattern
    int16_t arrowBoxColour = 9;    // background of the arrow and end boxes
    int16_t arrowLength = 19;      // length of an arrow box along the bar
    int16_t arrowColour = 15;      // the arrow triangles
    int16_t endBoxFrame = 15;      // outline of an end box
    int16_t thumbColour = 7;       // thumb face
    int16_t thumbFrame = 0;        // thumb outlines
    int16_t thumbAtEndColour = 3;  // thumb face when it touches an end of the track
    int16_t thumbDragColour = 7;   // XOR outline while the thumb is dragged
};
extern ScrollBarMetrics scrollMetrics;

// The rectangles of a drawn bar.
struct ScrollBar {
    Rect track, arrowBoxA, arrowBoxB, endBoxA, endBoxB, thumb;
};

// Start values of the metrics (unit start).
void InitScrollBars();

// The bar along box's right side (vertical) or its bottom (horizontal); bar
// receives its rectangles. With saveUnder the area is saved first (the caller
// restores it); when that finds no room nothing is drawn and the result is
// false. End boxes lie beyond the arrow boxes unless noEndBoxes.
bool DrawVerticalBar(const Rect& box, ScrollBar& bar, bool saveUnder, bool noEndBoxes);
bool DrawHorizontalBar(const Rect& box, ScrollBar& bar, bool saveUnder, bool noEndBoxes);

// The thumb at position percent of the track, size percent long; nothing for
// size 0. Its face takes thumbAtEndColour when it touches an end. The caller
// repaints the track first.
void PlaceVerticalThumb(const Rect& track, Rect& thumb, int16_t position, int16_t size);
void PlaceHorizontalThumb(const Rect& track, Rect& thumb, int16_t position, int16_t size);

// Follows the pointer with an XOR outline while the left button is held,
// putting the pointer back inside the track when it leaves it; percent gets
// the thumb's new position and the thumb is drawn there.
void DragVerticalThumb(const Rect& track, Rect& thumb, int16_t& percent);
void DragHorizontalThumb(const Rect& track, Rect& thumb, int16_t& percent);

// The track's pattern and outline, which wipes the thumb.
void RepaintTrack(const Rect& track);

}  // namespace ui
