#pragma once
// Where the frame path's time goes: the CPU cost of each stage per frame, measured alone.

#include <string>

namespace tarnel::bench
{

// Prints one row per size and noise: preview decode, full decode, preview from the decoded
// picture, the zoom+mirror+rotation view, and single-threaded H.264 encoding.
void printStageCosts(const std::string &folder, int count);

} // namespace tarnel::bench
