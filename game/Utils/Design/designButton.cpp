/*
 * Builds the buttons of the UI and handles their touches. The small factory functions settle
 * image, sound and shape, then pass on to DesignButton::create, which nests a touch control, a
 * group for the artwork, and the face and label inside it. Unless the caller supplies its own
 * touch handlers, events go to onTouch, which plays the press animation and sound, locks the
 * button, runs the action once the release animation ends, and unlocks after a delay. Callbacks
 * hold the button weakly, so one that goes away in the middle of a tap is left alone.
 */
#include "Utils/Design/designButton.h"

#include "GameModel/Sounds.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designRect.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include <algorithm>

namespace designButton {

namespace {

constexpr double labelWidthShare = 0.9; // a label shrinks to 90 % of the button's width
// Game button art has its lip and shadow below the face, whose middle is 4.5 % of the height above
// the image's; a line box centred there shows its capitals high, so the label drops by a fifth of
// its font size to put the letters' middle on the face's.
constexpr double gameFaceRaise = 0.045;
// A share of the font size, not of the button's height: a 30 unit font moves down by 6.
constexpr double gameLabelDrop = 0.2;
constexpr const char* clickSound = "clickTap";

} // namespace

DesignButtonPtr newButton(const NewButtonParams& params) {
    return DesignButton::create(params, false);
}

DesignButtonPtr gameButton(NewButtonParams params) {
    // Mute wins over a sound given by the caller; otherwise a given sound is kept and the click is
    // the fallback.
    if (!params.mute && !params.sound) params.sound = clickSound;
    if (params.mute) params.sound.reset();
    return DesignButton::create(params, true);
}

DesignButtonPtr nullButton(NewButtonParams params) {
    // Replaces any image the caller set. create then hides this face, so the label and the touch
    // area are what remains.
    params.image = designImage::interfacePath("null.png");
    params.sound.reset();
    return DesignButton::create(params, false);
}

DesignButtonPtr gameNullButton(NewButtonParams params) {
    params.image = designImage::interfacePath("null.png");
    // Unlike gameButton, a sound passed in is dropped: the result is the click, or silence when
    // muted. The label is the plain one, since create gets false for outlinedLabel.
    params.sound.reset();
    if (!params.mute) params.sound = clickSound;
    return DesignButton::create(params, false);
}

DesignButtonPtr studyButton(NewButtonParams params) {
    return nullButton(std::move(params));
}

// A shape given by the caller keeps its form and gets white if it has no fill colour; without one
// the result is a white rounded rectangle with corners of 10. Having a shape set makes create
// ignore the image.
DesignButtonPtr shapeButton(NewButtonParams params) {
    ShapeParams shape = params.shape.value_or(ShapeParams{.shape = "roundedRect", .cornerRadius = 10});
    if (!params.shape) shape.shape = "roundedRect";
    if (!shape.fillColor) shape.fillColor = designColor::white;
    params.shape = shape;
    return DesignButton::create(params, false);
}

} // namespace designButton

namespace {

// Draws a circle or a rounded rectangle by name, and a plain rectangle for any other name.
engine::DisplayObjectPtr shapeFace(const designButton::ShapeParams& s, double w, double h) {
    const designColor::Color fill = s.fillColor.value_or(designColor::white);
    std::optional<engine::Stroke> stroke;
    // Needs both a colour and a positive width; otherwise the stroke stays empty and is passed on
    // as such.
    if (s.strokeColor && s.strokeWidth > 0) stroke = engine::Stroke{*s.strokeColor, s.strokeWidth};
    if (s.shape == "circle") {
        // Without a radius the circle fits the shorter side: 120 × 80 gives a radius of 40.
        auto c =
            designRect::newCircle({.radius = s.radius > 0 ? s.radius : std::min(w, h) / 2, .color = fill});
        c->setStroke(stroke);
        return c;
    }
    if (s.shape == "roundedRect") {
        auto r = designRect::newRoundedRect(
            {.width = w, .height = h, .color = fill, .cornerRadius = s.cornerRadius});
        r->setStroke(stroke);
        return r;
    }
    auto r = designRect::newRect({.width = w, .height = h, .color = fill});
    r->setStroke(stroke);
    return r;
}

} // namespace

// outlinedLabel picks between the game label, with outline and glow, and the plain one. The new
// button joins params.group last, once it is fully built and placed.
DesignButtonPtr DesignButton::create(const designButton::NewButtonParams& params, bool outlinedLabel) {
    auto b = engine::makeDisplayObject<DesignButton>();
    b->onRelease_ = params.onRelease;
    b->sound_ = params.sound;
    // The button owns the control, and the control owns its callback. A strong reference in that
    // callback would close the circle and neither would be freed.
    std::weak_ptr<DesignButton> weak = b;

    engine::ButtonParams control{
        .width = params.width, .height = params.height, .minTouchSize = designButton::minTouchSize};
    // The first handler found wins. With onEvent, onReleaseEnded or onPressBegan the events bypass
    // onTouch, so there is no press animation, sound or lock, and onRelease is reached only
    // through manuallyTap or runAction.
    if (params.onEvent) {
        control.onEvent = params.onEvent;
    } else if (params.onReleaseEnded || params.onPressBegan) {
        control.onRelease = params.onReleaseEnded;
        control.onPress = params.onPressBegan;
    } else {
        control.onEvent = [weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self ? self->onTouch(e) : true;
        };
    }
    b->control = engine::Button::create(std::move(control));
    // Taps are dispatched apart from touches: the button takes those on it too, so a tap on a
    // button laid over a picture never also counts as a tap on the picture.
    b->control->addTapListener([](const engine::TapEvent&) { return true; });
    // The qualified name picks Group's own insert, even if DesignButton has one of its own.
    b->Group::insert(SIZE_MAX, b->control);

    b->buttonGroup = engine::Group::create();
    b->control->insert(b->buttonGroup);
    // A shape takes precedence over an image. With textOnly and no shape, buttonImage stays null,
    // so code using it must check.
    if (params.shape) {
        b->buttonImage = shapeFace(*params.shape, params.width, params.height);
        b->buttonGroup->insert(b->buttonImage);
    } else if (!params.textOnly) {
        b->buttonImage = designImage::newImage(
            {.group = b->buttonGroup, .image = params.image, .width = params.width, .height = params.height});
        // The transparent face shows nothing; drawn, it would only split the batches of the artwork
        // it lies over. The control's own area still takes the touches.
        if (designImage::resourcePath(params.image) == designImage::nullImage)
            b->buttonImage->setVisible(false);
    }

    if (params.label) {
        const auto& l = *params.label;
        // For a button 200 wide the label may take up 180.
        designText::TextParams text{.group = b->buttonGroup,
                                    .text = l.text,
                                    .font = l.font,
                                    .fontSize = l.fontSize,
                                    .align = l.labelAlign,
                                    .maxWidth = params.width * designButton::labelWidthShare};
        if (outlinedLabel) {
            // With a height of 100 and a font size of 30 this is -4.5 + 6, so the label sits 1.5
            // below the centre. The label's own offset is used in the plain branch alone.
            text.y = -params.height * designButton::gameFaceRaise + l.fontSize * designButton::gameLabelDrop;
            text.font = l.font.value_or(designFont::titleFont);
            text.fillColor = l.labelColor.value_or(designColor::white);
            text.glow = designText::Glow{.size = 2,
                                         .fillColor = l.glowFillColor.value_or(designColor::outline),
                                         .offset = {.x = 0, .y = 1}};
            auto outline = designText::newOutlineText(text);
            b->textLabel = outline;
            std::weak_ptr<designText::OutlineText> w = outline;
            // The two label classes are different types, so the setter is stored as a function and
            // setText need not know which was built. It holds the label weakly and does nothing
            // once that is gone.
            b->setLabelText_ = [w](const std::string& s) {
                if (auto t = w.lock()) t->setText(s);
            };
        } else {
            text.x = l.offset.x;
            text.y = l.offset.y;
            text.fillColor = l.labelColor.value_or(designColor::black);
            auto plain = designText::newText(text);
            b->textLabel = plain;
            std::weak_ptr<designText::DesignText> w = plain;
            b->setLabelText_ = [w](const std::string& s) {
                if (auto t = w.lock()) t->setText(s);
            };
        }
    }

    b->setPosition(params.x, params.y);
    if (!params.name.empty()) b->setName(params.name);
    if (params.group) params.group->insert(b);
    return b;
}

void DesignButton::setText(const std::string& text) {
    // Empty when the button was made without a label, and calling an empty std::function would
    // throw.
    if (setLabelText_) setLabelText_(text);
}

// Also dims the button to half alpha, or restores it to 1, overwriting any alpha set elsewhere.
void DesignButton::setDisable(bool disabled) {
    control->setEnabled(!disabled);
    setAlpha(disabled ? 0.5 : 1);
}

// Leaves the alpha alone, so a button dimmed by setDisable stays dimmed until setDisable(false).
void DesignButton::setEnabled(bool enabled) {
    control->setEnabled(enabled);
}

bool DesignButton::isEnabled() const {
    return control->isEnabled();
}

// Runs the action at once, with no sound, animation or lock, and without asking whether the button
// is enabled.
void DesignButton::manuallyTap() {
    if (onRelease_) onRelease_(*this);
}

// The action goes through runHandler, and the checks are repeated inside it: by the time it runs,
// the button may have been freed or removed.
void DesignButton::runAction() {
    if (!onRelease_) return;
    std::weak_ptr<DesignButton> weak = std::static_pointer_cast<DesignButton>(shared_from_this());
    designImage::runHandler([weak] {
        auto self = weak.lock();
        if (self && !self->isRemoved() && self->onRelease_) self->onRelease_(*self);
    });
}

bool DesignButton::onTouch(const engine::TouchEvent& e) {
    // While locked, touches are still answered with true but start nothing, so a quick second tap
    // cannot run the action twice.
    if (onTapped) return true;
    auto self = std::static_pointer_cast<DesignButton>(shared_from_this());
    std::weak_ptr<DesignButton> weak = self;
    auto& tweens = designScene::boundEngine().transitions();
    switch (e.phase) {
    case engine::TouchPhase::Began:
        tweens.to(self, {.time = designButton::pressTimeMs,
                         .transition = engine::easing::outBack,
                         .xScale = designButton::pressScale,
                         .yScale = designButton::pressScale});
        break;
    case engine::TouchPhase::Ended:
    // A cancelled touch shares the release animation and the lock, but neither plays the sound nor
    // runs the action.
    case engine::TouchPhase::Cancelled: {
        const bool ended = e.phase == engine::TouchPhase::Ended;
        if (ended && sound_) sounds.playSound({.key = *sound_});
        // Set before the tween starts, so the lock covers the release animation as well as
        // lockTimeMs after it.
        onTapped = true;
        // The action and the unlock follow the release animation; a screen cancelling that tween
        // must not leave the button locked for good.
        auto after = [weak, ended] {
            auto b = weak.lock();
            if (!b) return;
            if (ended) b->runAction();
            // The lock outlasts the action's start by lockTimeMs. If the action has freed the
            // button by then, the weak reference makes the timer do nothing.
            times::newTimer(
                {.delay = designButton::lockTimeMs, .onComplete = [weak](const times::TimerEvent&) {
                     if (auto b2 = weak.lock()) b2->onTapped = false;
                 }});
        };
        // Passing after to both callbacks means either way of ending the tween runs the action and
        // starts the unlock.
        tweens.to(self, {.time = designButton::pressTimeMs,
                         .transition = engine::easing::inBack,
                         .xScale = 1,
                         .yScale = 1,
                         .onComplete = after,
                         .onCancel = after});
        break;
    }
    // Sliding the finger changes nothing; the button stays pressed until the touch ends or is
    // cancelled.
    case engine::TouchPhase::Moved:
        break;
    }
    return true;
}
