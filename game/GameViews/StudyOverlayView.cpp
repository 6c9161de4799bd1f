/*
 * Builds the tutorial's text, full-screen button and zoom animation, and wraps each in a handle
 * that the caller keeps. The text and button handles refer to their display objects weakly, while
 * the zoom handle shares ownership of its animation. Destroying a handle takes its object off the
 * stage. Showing or playing an object raises it again, because other things may have been put
 * above it in the meantime. The host's factory methods return null while no scene is attached.
 */
#include "GameViews/StudyOverlayView.h"

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"

#include <memory>

namespace studyOverlay {
namespace {

// Above the scenes and the top panel, which goes back on top whenever an overlay closes.
void putOnTop(const engine::DisplayObjectPtr& object) {
    // The engine can be reached only while a scene is attached, so without one the object keeps
    // its place.
    if (!object || !designScene::isAttached()) return;
    auto& stage = designScene::boundEngine().stage();
    // Only an object under another parent is inserted; one already on the stage just moves to the
    // front.
    if (object->parent() != &stage) stage.insert(object);
    object->toFront();
}

class Text final : public StudyOverlayText {
public:
    explicit Text(const std::shared_ptr<designText::OutlineText>& text) : text_(text) {}
    ~Text() override {
        // If the stage has already let go of the text, the lock gives null and there is nothing to
        // remove.
        if (auto t = text_.lock()) t->removeSelf();
    }
    void setPosition(double x, double y) override {
        if (auto t = text_.lock()) t->setPosition(x, y);
    }
    void setVisible(bool visible) override {
        auto t = text_.lock();
        if (!t) return;
        t->setVisible(visible);
        // Hiding leaves the drawing order alone; only showing raises the text.
        if (visible) putOnTop(t);
    }

private:
    std::weak_ptr<designText::OutlineText> text_;
};

class FullButton final : public StudyOverlayButton {
public:
    explicit FullButton(const DesignButtonPtr& button) : button_(button) {}
    ~FullButton() override {
        if (auto b = button_.lock()) b->removeSelf();
    }
    void setVisible(bool visible) override {
        auto b = button_.lock();
        if (!b) return;
        b->setVisible(visible);
        if (visible) putOnTop(b);
    }

private:
    std::weak_ptr<DesignButton> button_;
};

class Zoom final : public StudyZoomAnimation {
public:
    explicit Zoom(double x, double y) {
        // The frame animation calls back through a shared slot, so a stop or a new play replaces
        // what runs after the last frame without remaking the frames.
        auto slot = onComplete_;
        gif_ = designAnimation::gif({.name = "zoom-",
                                     .count = zoomFrames,
                                     .width = zoomSize,
                                     .height = zoomSize,
                                     .onComplete = [slot] {
                                         if (*slot) {
                                             // The function is copied before the call because it
                                             // may itself call play or stop. Either one overwrites
                                             // the slot, which would destroy the function while it
                                             // is still running.
                                             const auto call = *slot;
                                             call();
                                         }
                                     }});
        if (gif_) {
            gif_->setPosition(x, y);
            putOnTop(gif_);
        }
    }
    ~Zoom() override { removeSelf(); }
    // The new callback is stored before the frames start, replacing the one from an earlier play.
    // Once removeSelf has run, gif_ is null and nothing starts.
    void play(std::function<void()> onComplete) override {
        *onComplete_ = std::move(onComplete);
        if (gif_ && !gif_->isRemoved()) {
            putOnTop(gif_);
            gif_->start();
        }
    }
    // The slot is emptied before the frames stop, so even a completion that arrives afterwards
    // finds nothing to call.
    void stop() override {
        *onComplete_ = nullptr;
        if (gif_) gif_->stop();
    }
    void removeSelf() override {
        *onComplete_ = nullptr;
        // A second call ends here, so the destructor may follow an explicit removeSelf.
        if (!gif_) return;
        gif_->stop();
        gif_->removeSelf();
        gif_.reset();
    }

private:
    std::shared_ptr<std::function<void()>> onComplete_ = std::make_shared<std::function<void()>>();
    std::shared_ptr<designAnimation::Gif> gif_;
};

class Host final : public StudyOverlayHost {
public:
    std::shared_ptr<StudyOverlayText> newText(const std::string& text, double x, double y) override {
        if (!designScene::isAttached()) return nullptr;
        // The width limit leaves 40 canvas units free, 20 on each side when x is the centre of the
        // screen.
        auto t = designText::defaultText({.text = text,
                                          .x = x,
                                          .y = y,
                                          .fontSize = textSize,
                                          .align = engine::TextAlign::Center,
                                          .fillColor = designColor::white,
                                          // A long translation shrinks rather than runs off the screen.
                                          .maxWidth = designDisplay::screenFW - 40});
        if (!t) return nullptr;
        putOnTop(t);
        return std::make_shared<Text>(t);
    }

    std::shared_ptr<StudyOverlayButton> newFullButton(std::function<void()> onRelease) override {
        if (!designScene::isAttached()) return nullptr;
        // Centred and as large as the full screen, so a tap anywhere on the screen falls within
        // it. The release function is copied into the button, and an empty one is accepted.
        auto b = designButton::studyButton({.x = designDisplay::centerX,
                                            .y = designDisplay::centerY,
                                            .width = designDisplay::screenFW,
                                            .height = designDisplay::screenFH,
                                            .onRelease =
                                                [onRelease](DesignButton&) {
                                                    if (onRelease) onRelease();
                                                },
                                            .name = "study.fullbtn"});
        if (!b) return nullptr;
        putOnTop(b);
        return std::make_shared<FullButton>(b);
    }

    std::shared_ptr<StudyZoomAnimation> newZoomAnimation(double x, double y) override {
        if (!designScene::isAttached()) return nullptr;
        // The handle is returned even if the frames could not be made; its methods then skip the
        // missing animation.
        return std::make_shared<Zoom>(x, y);
    }
};

} // namespace

StudyOverlayHost& host() {
    // One host is built on the first call and shared by later callers; it keeps no data of its
    // own.
    static Host h;
    return h;
}

} // namespace studyOverlay
