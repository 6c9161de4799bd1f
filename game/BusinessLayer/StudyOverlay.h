// StudyOverlay.h — the three overlay objects of the tutorial, as the screens draw them.
//
// They lie on the top layer of the screen, above every scene. The StudyManager decides when each
// is made, shown, moved and hidden; the screens implement the host that makes them.
#pragma once

#include <functional>
#include <memory>
#include <string>

// The localised text of a step: the toolkit's default text, centred, 100 points, white.
class StudyOverlayText {
public:
    virtual ~StudyOverlayText() = default;
    virtual void setPosition(double x, double y) = 0; // canvas units
    virtual void setVisible(bool visible) = 0;
};

// A transparent button without click sound over the whole screen; calls the release handler it
// was made with.
class StudyOverlayButton {
public:
    virtual ~StudyOverlayButton() = default;
    virtual void setVisible(bool visible) = 0;
};

// A frame animation of "zoom-1", "zoom-2", "zoom-3" (interface images), 275 × 275 points.
class StudyZoomAnimation {
public:
    virtual ~StudyZoomAnimation() = default;
    // Plays the frames once, then calls onComplete.
    virtual void play(std::function<void()> onComplete) = 0;
    // After stop the animation never calls its onComplete again.
    virtual void stop() = 0;
    virtual void removeSelf() = 0;
};

class StudyOverlayHost {
public:
    virtual ~StudyOverlayHost() = default;
    virtual std::shared_ptr<StudyOverlayText> newText(const std::string& text, double x, double y) = 0;
    virtual std::shared_ptr<StudyOverlayButton> newFullButton(std::function<void()> onRelease) = 0;
    virtual std::shared_ptr<StudyZoomAnimation> newZoomAnimation(double x, double y) = 0;
};
