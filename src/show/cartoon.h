// The scReen menu's "cartooN" slide show of PCX pictures named in a control
// file, and its "Shrink" of the whole picture towards the top-left corner.
// The demo runs both with fixed values instead of questions.
#pragma once

#include "devices/short_string.h"

namespace show {

// Kept from one show to the next (InitSlideShow sets the start values):
// CartoonListName  the control file's name, edited in place by its prompt
// SlideDelayText   the pause between pictures in seconds, as typed
extern ui::ShortString CartoonListName;
extern ui::ShortString SlideDelayText;

// Program start: "cartoon.lst" and "0.1".
void InitSlideShow();

// "cartooN": asks for the control file and the pause (in the demo: cartoon.lst,
// no pause, one pass), shows its pictures pass after pass until a key, then
// clears the canvas and writes the working palette back.
void SlideShow();

// "Shrink": reduces the picture by x and y towards (0, 0) and fills the rest
// with the background colour. Outside the demo the user's two answers replace
// x and y; a factor of 0 changes nothing.
void ShrinkScreen(double x, double y);

}  // namespace show
