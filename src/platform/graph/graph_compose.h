// Code page 437's letters and signs composed from a font's ASCII glyphs at
// load. Not for callers outside the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graph/graph_internal.h"

namespace graph::detail {

// Font units, y growing downwards: the capital H stands kCapUnits high on
// the base line at y = kBaseLine; brackets and the like reach kAscentUnits
// above it.
constexpr int kBaseLine = 9;
constexpr int kCapUnits = 21;
constexpr int kAscentUnits = 25;

// Called once the ASCII glyphs are parsed (the first `parsed` slots of
// font.glyphs, their points in pool from starts[slot]): appends the
// composed glyphs and the default font's cell variants to pool, filling
// their slots and starts; returns how many slots past the ASCII ones were
// filled (composed or left empty).
int ComposeCodePage(FontData& font, int parsed, std::vector<int8_t>& pool, size_t* starts);

}  // namespace graph::detail
