// platform/render/DebugDraw.cpp
#include "platform/render/DebugDraw.h"

void collectDebugLines(World&, std::vector<DebugVertex>&) {}
