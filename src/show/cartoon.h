// The scReen menu's "cartooN" slide show of PCX pictures named in a control
// file, and its "Shrink" of the whole picture towards the top-left corner.
// The demo runs both with fixed values instead of questions.
#pragma once

namespace show {

// "Shrink": reduces the picture by x and y towards (0, 0) and fills the rest
// with the background colour. Outside the demo the user's two answers replace
// x and y; a factor of 0 changes nothing.
void ShrinkScreen(double x, double y);

}  // namespace show
