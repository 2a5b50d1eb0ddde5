#pragma once
// Rows of the preview bench for the zoom-region preview: the region renderer at the view's
// zoom and surface against today's whole-frame preview (PreviewRenderer::render to at most
// 960 × 540, which every zoom crops from), on the same frames in the same run.

#include <map>
#include <string>

namespace tarnel
{

void registerRegionRows();

// The ratio table, from each row's CPU time per frame (medians when repeated).
void printRegionRatios(const std::map<std::string, double> &times);

} // namespace tarnel
