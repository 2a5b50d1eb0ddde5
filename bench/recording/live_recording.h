#pragma once
// The live half of the recording bench: a paced simulated microscope at 30 fps through the real
// CameraController while it records, as a user would run it.

#include <string>

namespace tarnel::bench
{

struct LiveScenario {
    int width = 0;
    int height = 0;
    int noise = 0;
    bool transformed = false; // zoom 2 + mirror + rotation 90
};

struct LiveFigures {
    double leftOutShare = 0;      // frames that arrived but are not in the movie
    double longestGapFrames = 0;  // longest gap between recorded frames, in camera frame intervals
    double previewsPerSecond = 0; // preview images the UI thread received
    double coresBusy = 0;         // process CPU time over wall time while recording
    double finishSeconds = 0;     // from stopRecording() to the recording reported finished
};

// Runs one scenario for `seconds` of recording; the movie goes into `folder`.
LiveFigures measureLive(const LiveScenario &scenario, int seconds, const std::string &folder);

} // namespace tarnel::bench
