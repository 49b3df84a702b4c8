// The drawing settings and their way into the graphics library.
#include "shell/draw_state.h"

#include "platform/graph/graph.h"
#include "ui/colour_scheme.h"

namespace shell {

// Holds the one set of drawing settings and copies it into the graphics library on request: a
// change to DrawState alone does not alter what the library draws with until ApplyDrawState runs.
constinit DrawStateRecord DrawState{};

void InitDrawState() {
    DrawState = DrawStateRecord{};
    graph::SetColor(15);
    graph::SetBkColor(0);
}

void ApplyDrawState() {
    graph::SetColor(static_cast<uint16_t>(DrawState.frontColour));
    graph::SetBkColor(static_cast<uint16_t>(DrawState.backColour));
    graph::SetLineStyle(DrawState.lineStyle, DrawState.linePattern, DrawState.lineThickness);
    // Fills use the front colour, not the background colour.
    graph::SetFillStyle(DrawState.fillPattern, static_cast<uint16_t>(DrawState.frontColour));
}

void ResetLineStyle() { graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth); }

void ShowPalette(const canvas::Palette& palette) { ui::scheme.panelColour = canvas::WritePaletteSlow(palette); }

}  // namespace shell
