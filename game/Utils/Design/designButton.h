// designButton.h — buttons: a touch area with a face image and an optional label that dips when
// pressed, clicks when released, then runs its action and ignores touches for a short moment.
//
// Standard touch handling (every kind unless onEvent, onReleaseEnded or onPressBegan is given):
// - began: scale to 0.99 in 50 ms (back-out);
// - ended or cancelled: on ended the sound plays; the button locks (onTapped); it scales back to 1
//   in 50 ms (back-in); when that ends, on ended the action runs, then a 250 ms timer unlocks it;
// - moved changes nothing; every touch on the button is consumed; a locked button ignores all.
// So a cancelled touch (a list taking it over) runs nothing and plays nothing but still locks.
//
// Notes: the button is a display group centred on (x, y); its face fills its frame (width ×
// height), and its touch area is that frame grown to minTouchSize. Handlers
// hold the button weakly: a button removed before its tween or timer ends runs nothing more.
// With DebugVideo every action runs 500 ms late.
#pragma once

#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"

#include "engine/display_objects.h"
#include "engine/widgets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DesignButton;
using DesignButtonPtr = std::shared_ptr<DesignButton>;

namespace designButton {

inline constexpr double pressScale = 0.99;
inline constexpr double pressTimeMs = 50;
inline constexpr double lockTimeMs = 250; // after the release animation ended
// Every control takes taps over at least this much of the canvas each way, centred on it, however
// small its art or scaled its group; the margin past the art gives way to a neighbour's own art.
inline constexpr double minTouchSize = 88;

struct LabelOffset {
    double x = 0, y = 0;
};

struct LabelParams {
    std::string text;
    double fontSize = 30;
    std::optional<designFont::FontRecord> font;   // newButton: the default font; gameButton: the title font
    std::optional<designColor::Color> labelColor; // newButton: black; gameButton: white
    engine::TextAlign labelAlign = engine::TextAlign::Center;
    LabelOffset offset;                              // newButton only
    std::optional<designColor::Color> glowFillColor; // gameButton's outline; default the dark green
};

struct ShapeParams {
    std::string shape = "rect"; // "rect", "roundedRect" or "circle"
    std::optional<designColor::Color> fillColor;
    std::optional<designColor::Color> strokeColor;
    double strokeWidth = 0;
    double cornerRadius = 0;
    double radius = 0; // circle; 0: half the smaller side
};

using Action = std::function<void(DesignButton& button)>;

struct NewButtonParams {
    engine::GroupPtr group; // parent; the button is inserted into it
    double x = 0, y = 0;    // centre
    double width = 100, height = 50;
    std::string image; // face image path
    std::optional<LabelParams> label;
    Action onRelease;                                   // default: nothing
    std::optional<std::string> sound;                   // key of the sound played on release; none: silent
    engine::ButtonHandler onEvent;                      // replaces the standard handling entirely
    engine::ButtonHandler onReleaseEnded, onPressBegan; // the control's own; standard handling off
    bool textOnly = false;                              // no face: the label only
    std::optional<ShapeParams> shape;                   // a shape face instead of the image
    bool mute = false;                                  // gameButton / gameNullButton: no click sound
    std::string name;                                   // for the driver's find/tapon
};

DesignButtonPtr newButton(const NewButtonParams& params);
// newButton with the "clickTap" sound unless mute, and the label as an outlined text.
DesignButtonPtr gameButton(NewButtonParams params);
// newButton over "null.png": an invisible touch area laid over artwork.
DesignButtonPtr nullButton(NewButtonParams params);
// nullButton with the "clickTap" sound unless mute.
DesignButtonPtr gameNullButton(NewButtonParams params);
// The same as nullButton.
DesignButtonPtr studyButton(NewButtonParams params);
// newButton with a rounded-rectangle face (corner radius 10, white fill) unless given.
DesignButtonPtr shapeButton(NewButtonParams params);

} // namespace designButton

class DesignButton : public engine::Group {
public:
    static DesignButtonPtr create(const designButton::NewButtonParams& params, bool outlinedLabel);

    std::shared_ptr<engine::Button> control; // the engine's button control (touch area)
    engine::GroupPtr buttonGroup;            // holds the visible face
    engine::DisplayObjectPtr buttonImage;    // the face, over the whole touch area
    engine::DisplayObjectPtr textLabel;      // the label (a text or an outlined text), when made with one
    bool onTapped = false;                   // the lock

    void setText(const std::string& text);
    // Disabled: deaf to touches and at opacity 0.5; enabled: opacity 1.
    void setDisable(bool disabled);
    // Runs the action at once, without animation, sound or lock (also when locked or disabled).
    void manuallyTap();
    // Touches on or off, the look unchanged.
    void setEnabled(bool enabled);
    bool isEnabled() const;

protected:
    DesignButton() = default;

private:
    bool onTouch(const engine::TouchEvent& e);
    void runAction();

    designButton::Action onRelease_;
    std::optional<std::string> sound_;
    std::function<void(const std::string&)> setLabelText_;
};
