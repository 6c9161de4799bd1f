// GamePictureView.h — one picture of the pair: the picture in a zoom container, an invisible
// (alpha 0, hit-testable) wrong-tap surface over it, and one zone object per difference zone that answers taps on its
// square. Found marks and the hint cursor live inside the picture's content, so they zoom and pan
// with it; the wrong mark lives on the stage, where the finger was.
//
// Coordinates: zone x, y, r are field points (743 × 442 field, origin at the picture's centre,
// y down), which are also the content's own units at scale 1.
#pragma once

#include "BusinessLayer/Question.h"
#include "engine/display.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace designScroll {
class ZoomContainer;
}
class DesignSpine;
class GamePlayer;
class GamePictureView;

// A difference zone as shown on one picture.
class GameZoneObject {
public:
    int id = 0;                          // position in the picture's zone list, from 1
    double x = 0, y = 0, r = 50;         // field points
    int picture = 1;                     // 1 top, 2 bottom
    engine::GroupPtr group;              // placed at (x, y) inside the picture's zone clip
    engine::DisplayObjectPtr tap;        // transparent square of side 2r that takes the right tap
    engine::DisplayObjectPtr circleTemp; // transparent square of the same size (carries the size)
    engine::DisplayObjectPtr circle;     // the found mark, once drawn
    std::string foundBy;                 // "player" or "bot" once found

    // The zone centre on the canvas, as shown now.
    engine::Point getPosition() const;
    bool isFound() const { return tap && !tap->isVisible(); }
};
using GameZoneObjectPtr = std::shared_ptr<GameZoneObject>;

// What the zoom container reports, passed on to the pair view.
struct GamePictureEvent {
    std::string t;                  // "began", "scaleBegan", "scaleMoved", "ended", "scaleEnded", "moved"
    double scale = 1, x = 0, y = 0; // content scale and offset (canvas units), with "moved"
};

struct GamePictureViewArgs {
    engine::GroupPtr group; // parent
    double x = 0, y = 0;    // viewport centre in the parent
    double width = 743, height = 442;
    int picture = 1;  // 1 top, 2 bottom
    std::string name; // for the driver: "game.top", "game.bottom"
    std::function<void(GamePictureView&, const GamePictureEvent&)> callback;
    // A judged tap: the zone for a right tap, null for a wrong one.
    std::function<void(GamePictureView&, const GameZoneObjectPtr&)> onTapAnswer;
};

class GamePictureView {
public:
    static constexpr double errorMarkWidth = 75, errorMarkHeight = 66.5;

    explicit GamePictureView(GamePictureViewArgs args);
    ~GamePictureView();
    GamePictureView(const GamePictureView&) = delete;
    GamePictureView& operator=(const GamePictureView&) = delete;

    // Builds the content (picture, errorButton, zone objects) and hands it to the container.
    void setScrollView(const std::string& imagePath, const std::vector<QuestionZone>& zones);

    // Marks a zone found: its square hidden, a tap ring in the finder's colour, then its circle.
    void setRightAnswer(int zoneId, const GamePlayer& player);
    // Zones whose square is still tappable (false) or found ones (true), in list order.
    std::vector<GameZoneObjectPtr> getAnswered(bool answered) const;
    const std::map<int, GameZoneObjectPtr>& rightObjects() const { return rightObjects_; }
    GameZoneObjectPtr rightObject(int id) const;

    // The loupe hint: shown on a zone (created on first use), hidden by the next right answer.
    void createHintView(const GameZoneObjectPtr& zone);
    void hideHint();
    bool isHintShowing() const;
    const engine::GroupPtr& hintView() const { return hintView_; }
    void release(); // drops the hint cursor

    // Each frame: the container eases and reports; the hint keeps its size on screen.
    void onEnterFrame();
    void setViewParams(double x, double y, double scale);
    // Animated move of the container's aim (aim units).
    void moveTo(double aimX, double aimY);
    void enableTouchIteraction(bool on);

    bool cancelTap = false; // errorButton taps are ignored while set (around a pinch)

    double scale() const;
    engine::Point offset() const;
    // A point of the content (field points) on the canvas, as shown now.
    engine::Point contentToCanvas(double x, double y) const;
    const std::shared_ptr<designScroll::ZoomContainer>& scrollView() const { return scrollView_; }
    const engine::GroupPtr& mainView() const { return mainView_; }
    const engine::DisplayObjectPtr& errorButton() const { return errorButton_; }
    int picture() const { return args_.picture; }

private:
    void zoneTapped(int zoneId);
    void errorTapped(double canvasX, double canvasY);

    GamePictureViewArgs args_;
    std::shared_ptr<designScroll::ZoomContainer> scrollView_;
    engine::GroupPtr mainView_;
    engine::DisplayObjectPtr errorButton_;
    engine::GroupPtr zonesClip_;
    std::map<int, GameZoneObjectPtr> rightObjects_;
    engine::GroupPtr hintView_;
    std::shared_ptr<DesignSpine> hintCursor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // deferred work checks it
};
