/*
 * Puts the services' texts, busy indicator and alerts on the screen and passes each request to the
 * recording stage as well. The recording stage issues the handle for a text, and the map here uses
 * that handle to find the drawn copy again. The map holds weak references, because the engine's
 * stage owns the drawn groups. Services reach this object only after install, and the destructor
 * then has to unhook it. A visible spinner is raised again after each new text.
 */
#include "GameViews/StageMessagesView.h"

#include "engine/scene.h"

#include <cmath>

namespace {

constexpr double kCanvasW = 750, kCanvasH = 1334;
// Twelve bars stand 30 degrees apart.
constexpr int kSpinnerBars = 12;
constexpr int kRimCopies = 8;
constexpr double kRimSize = 4; // canvas units

} // namespace

StageMessagesView::StageMessagesView(engine::Engine& engine, std::string font)
    : engine_(engine), font_(std::move(font)) {}

StageMessagesView::~StageMessagesView() {
    // A view that was not installed leaves the current stage alone, since another object may be
    // serving there.
    if (installed_) standins::setStage(nullptr);
    // The map points at the inner text, but its parent group also holds the rim copies, so the
    // parent is what has to go.
    for (auto& [handle, weak] : texts_)
        if (auto t = weak.lock())
            if (auto* group = t->parent()) group->removeSelf();
    if (indicator_) indicator_->removeSelf();
}

void StageMessagesView::install() {
    standins::setStage(this);
    installed_ = true;
}

engine::Rgba StageMessagesView::colorByName(const std::string& name) {
    static const std::map<std::string, engine::Rgba> palette = {
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"red", {240 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"brown", {157 / 255.f, 104 / 255.f, 47 / 255.f, 1}},
        {"yellow", {245 / 255.f, 231 / 255.f, 89 / 255.f, 1}},
        {"green", {82 / 255.f, 127 / 255.f, 37 / 255.f, 1}},
    };
    // An unknown name gives a default-built colour instead of an error.
    const auto it = palette.find(name);
    return it == palette.end() ? engine::Rgba{} : it->second;
}

// The width is measured again after each step. A text still too wide at size 5 stays too wide, so
// the loop ends even for a very small maxWidth.
void StageMessagesView::shrinkToWidth(engine::Text& text, double maxWidth) {
    while (text.width() > maxWidth && text.fontSize() > 5)
        text.setFontSize(text.fontSize() - 1);
}

int StageMessagesView::showText(const standins::StageText& desc) {
    // The handle comes from the recording stage, so both records of the text share one key and
    // removeText can pass it on unchanged.
    const int handle = standins::recordingStage().showText(desc);
    // The rim copies and the face go through the same steps, so they shrink to the same size and
    // stay aligned.
    auto make = [&] {
        auto t = engine::Text::create(engine_.resources(), {.text = desc.text,
                                                            .font = font_,
                                                            .fontSize = desc.fontSize,
                                                            .align = engine::TextAlign::Center});
        shrinkToWidth(*t, desc.maxWidth);
        return t;
    };
    // A dark rim under the text, so a white text reads on the light popups as well.
    auto group = engine::Group::create();
    group->setPosition(kCanvasW / 2, kCanvasH / 2 + desc.offsetY);
    for (int i = 0; i < kRimCopies; ++i) {
        // Eight copies sit 45 degrees apart on a circle of radius 4: i = 0 lands at (4, 0), i = 1
        // near (2.8, 2.8) and i = 2 at (0, 4).
        const double a = 2 * M_PI * i / kRimCopies;
        auto rim = make();
        rim->setFillColor(0, 0, 0, 0.45f);
        rim->setPosition(std::cos(a) * kRimSize, std::sin(a) * kRimSize);
        group->insert(rim);
    }
    // Inserted after the rim copies, so the coloured face is drawn over them.
    auto text = make();
    text->setFillColor(colorByName(desc.color));
    group->insert(text);
    engine_.stage().insert(group);
    // The spinner stays above the text, as a phone draws its indicator over the app.
    if (indicator_ && indicator_->isVisible()) indicator_->toFront();
    texts_[handle] = text;
    return handle;
}

void StageMessagesView::removeText(int handle) {
    standins::recordingStage().removeText(handle);
    const auto it = texts_.find(handle);
    if (it == texts_.end()) return;
    // The lock fails if the stage has already dropped the text; the stale map entry is erased all
    // the same.
    if (auto t = it->second.lock())
        if (auto* group = t->parent()) group->removeSelf();
    texts_.erase(it);
}

std::shared_ptr<engine::Text> StageMessagesView::textObject(int handle) const {
    const auto it = texts_.find(handle);
    return it == texts_.end() ? nullptr : it->second.lock();
}

void StageMessagesView::setActivityIndicator(bool on) {
    standins::recordingStage().setActivityIndicator(on);
    engine_.app().native().setActivityIndicator(on);
    if (!on) {
        if (indicator_) {
            // Child 2 is the spinner, after the blocker and the plate, so the insertion order
            // below must match this index. Its rotation repeats without end and has to be
            // cancelled here.
            engine_.transitions().cancel(indicator_->child(2).get());
            indicator_->removeSelf();
            indicator_.reset();
        }
        return;
    }
    // Requests are not counted: after two calls with true, a single false removes the indicator.
    if (indicator_) {
        indicator_->toFront();
        return;
    }
    indicator_ = engine::Group::create();
    indicator_->setName("stage.activity");
    // Swallows every touch while the store or the ad works, so a second tap cannot start another.
    indicator_->insert(engine::newTouchBlocker(kCanvasW / 2, kCanvasH / 2, 40000, 40000));
    auto plate = engine::RoundedRect::create(170, 170, 24);
    plate->setFillColor(0, 0, 0, 0.6f);
    plate->setPosition(kCanvasW / 2, kCanvasH / 2);
    indicator_->insert(plate);
    auto spinner = engine::Group::create();
    spinner->setPosition(kCanvasW / 2, kCanvasH / 2);
    for (int i = 0; i < kSpinnerBars; ++i) {
        // Bar 0 stands at the top (0, -45) and bar 3 at the right (45, 0). Each is turned by its
        // own angle to point outwards, and opacity climbs from 0.25 at bar 0 to 1 at bar 11.
        const double angle = 360.0 * i / kSpinnerBars;
        const double rad = angle * M_PI / 180;
        auto bar = engine::RoundedRect::create(10, 30, 5);
        bar->setFillColor(1, 1, 1, static_cast<float>(0.25 + 0.75 * i / (kSpinnerBars - 1)));
        bar->setPosition(std::sin(rad) * 45, -std::cos(rad) * 45);
        bar->setRotation(angle);
        spinner->insert(bar);
    }
    indicator_->insert(spinner);
    engine_.stage().insert(indicator_);
    engine_.transitions().to(spinner, {.time = 1000, .rotation = 360, .iterations = -1});
}

void StageMessagesView::showAlert(const standins::NativeAlert& alert) {
    standins::recordingStage().showAlert(alert);
    // An alert without buttons gets an "OK", so the player has something to answer it with.
    engine_.app().native().showAlert(
        {.title = alert.title,
         .message = alert.message,
         .buttons = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons});
}
