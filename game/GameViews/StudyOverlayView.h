// StudyOverlayView.h — the tutorial's three overlay objects as the screens draw them: the step's
// text, the full-screen button ("study.fullbtn") and the looping zoom hint. The StudyManager makes
// them through this host on first use and keeps them; they lie on the stage above every scene and
// the top panel.
//
// Notes: the stage owns the display objects; the manager's handles hold them weakly, so the model
// may outlive the engine at exit without touching a freed texture.
#pragma once

#include "BusinessLayer/StudyOverlay.h"

namespace studyOverlay {

inline constexpr double textSize = 100; // canvas units
inline constexpr double zoomSize = 275; // the zoom hint's frames, square
inline constexpr int zoomFrames = 3;    // "zoom-1" … "zoom-3"

// The host the preload scene hands to the StudyManager.
StudyOverlayHost& host();

} // namespace studyOverlay
