// The tools' global record and its start values.
#include "platform/graph/graph.h"
#include "tools/drag.h"
#include "tools/tools.h"

namespace tools {

constinit ToolsState Tools{};

void InitTools() {
    Tools.radiusX = 0;
    Tools.radiusY = 0;
    for (auto& v : Tools.polygonVertices) v = Point16{0, 0};
    Tools.textToolText.clear();
    graph::GetAspectRatio(Tools.xAsp, Tools.yAsp);
    SeedFillVectorBits(256);
    ForgetBand();
}

}  // namespace tools
