// designProgress.h — progress bars that fill from left to right.
//
// gameProgress: the game's bar (result and set-completion scenes): background and fill images, a
// marker that rides on the fill's right end and a loupe at the bar's right end. newProgress: a plain
// bar of two images or two coloured rectangles.
//
// Notes:
// - A bar is a display group placed at the bar's centre (x, y) and inserted into `group` when one is
//   given; the bar spans −width/2 … +width/2 around that centre. The fill's left end is its anchor,
//   so its width alone shows the progress.
// - Images are made as designImage makes them (a leading "GameResources/" is accepted; a missing file
//   prints one line and a transparent stand-in keeps the size). Animated updates run on
//   `transitions`, by default the attached engine's (designScene::attach); with none an animated
//   update is shown at once (one printed line).
// - Tweens hold the bar weakly: a bar removed mid-animation stops and calls no onComplete.
#pragma once

#include "engine/display_objects.h"
#include "engine/tween.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace designProgress {

struct UpdateProgressParams {
    double percent = 0;               // 0 … 100 (clamped)
    bool animated = false;            // a given delay animates too
    double time = 300;                // ms
    std::optional<double> delay;      // ms before the animation starts
    std::function<void()> onComplete; // when the fill's tween ends; at once when not animated
};

struct GameProgressParams {
    engine::GroupPtr group;          // parent; optional
    double x = 0, y = 0;             // the bar's centre, canvas units
    double width = 100, height = 10; // canvas units
    std::string backgroundImage;     // image paths relative to the resource root
    std::string fillImage;
    std::string progressItem;                       // the marker, drawn 74 × 40
    std::string loupeImage = "interface/loupe.png"; // drawn 70 × 70 at the right end
    engine::Transitions* transitions = nullptr;     // default: the attached engine's
};

struct NewProgressParams {
    engine::GroupPtr group;
    double x = 0, y = 0;
    double width = 100, height = 10;
    engine::Rgba backgroundColor{0, 0, 0, 1}; // used when no backgroundImage is given
    engine::Rgba fillColor{1, 1, 1, 1};       // used when no fillImage is given
    std::optional<engine::Rgba> strokeColor;  // outline of the background rectangle
    std::string backgroundImage;
    std::string fillImage;
    engine::Transitions* transitions = nullptr; // default: the attached engine's
};

enum class BarKind { Game, Plain };

class ProgressBar : public engine::Group {
public:
    // Members, as the screens address them. loupe and progressItem are null on a plain bar.
    engine::DisplayObjectPtr backgroundRect;
    engine::DisplayObjectPtr fillRect;
    engine::DisplayObjectPtr loupe;
    engine::DisplayObjectPtr progressItem;
    // The plain bar's group (the bar itself).
    engine::GroupPtr mainGroup() { return std::static_pointer_cast<engine::Group>(shared_from_this()); }

    // Shows `percent`: fill width p × W; the game bar also moves its marker to −W/2 + p × W and
    // below 50 % takes W 4 units smaller with the fill's left end 2 units in (it stays there later).
    void updateProgress(const UpdateProgressParams& params);
    // Cancels the running tweens of the fill and the marker, leaving them where they are.
    void stop();
    // Tints the fill.
    void changefillColor(const engine::Rgba& color);

    BarKind kind() const { return kind_; }
    double barWidth() const { return width_; } // the width it was made with

protected:
    ProgressBar() = default;

private:
    static std::shared_ptr<ProgressBar> make(BarKind kind, engine::Transitions* transitions, double width,
                                             double height);
    friend std::shared_ptr<ProgressBar> gameProgress(const GameProgressParams&);
    friend std::shared_ptr<ProgressBar> newProgress(const NewProgressParams&);
    BarKind kind_ = BarKind::Game;
    engine::Transitions* transitions_ = nullptr; // null: the attached engine's
};

// The game's bar, empty (fill width 0, marker at the left end).
std::shared_ptr<ProgressBar> gameProgress(const GameProgressParams& params);
// A plain bar, empty.
std::shared_ptr<ProgressBar> newProgress(const NewProgressParams& params);

} // namespace designProgress
