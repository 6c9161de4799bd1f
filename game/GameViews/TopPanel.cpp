/*
 * Builds and runs the strip at the top of the screen: a back and a settings button in one place,
 * two currency counters, and a white gradient behind them. newPanel creates it all once and starts
 * a frame listener. After that updatePanelType shows or hides the existing controls by type name
 * and sets who receives taps. updatePanel only reads the balances as targets, and the listener
 * rolls the displayed numbers towards them frame by frame. A control's `hiding` flag marks a hide
 * animation in progress, so a later type change can take it back.
 */
#include "GameViews/TopPanel.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Utils.h"
#include "Utils/files.h"

#include "engine/easing.h"

#include <cmath>
#include <map>
#include <set>

namespace {

struct TypeControls {
    std::set<std::string> shown; // tap names
    bool gradient = false;
};

// Which controls each panel type shows; every other control is hidden.
const std::map<std::string, TypeControls>& panelTypes() {
    // The names must match the controls' tap names; for a counter that is its currency id. Back
    // and settings share one position, so no type lists both.
    static const std::map<std::string, TypeControls> types = {
        {"preload", {{}, false}},
        {"menu", {{"settings", "coin"}, false}},
        {"game", {{"back", "coin"}, false}},
        {"everydaysscene", {{"back", "coin"}, true}},
        {"bonusscene", {{"back", "coin", "key"}, true}},
        {"gamestudy", {{}, false}},
        {"gameonline", {{"back"}, false}},
    };
    return types;
}

// The counters fade as a whole; the buttons turn their icon.
const engine::DisplayObject* animated(const TopPanel::Control& c) {
    // Starting and cancelling a transition must address the same object, or the cancel would miss
    // it. Having a plate is what marks a control as a counter.
    return c.plate ? static_cast<const engine::DisplayObject*>(c.group.get()) : c.icon.get();
}

// A further full turn that ends upright, also from an angle where an interrupted turn left it.
double nextTurn(double rotation) {
    // From 0 the target is 360. A turn stopped at 100 goes on to 360, and one stopped at 200 goes
    // to 720, so the icon still visibly turns instead of covering a short remainder.
    return (std::round(rotation / 360) + 1) * 360;
}

engine::Transitions* tweens() {
    // Callers take null to mean that no animation is possible and skip it or set the end state
    // directly.
    return designScene::isAttached() ? &designScene::boundEngine().transitions() : nullptr;
}

} // namespace

TopPanel::~TopPanel() {
    // The listener captures `this`, so it must be gone before the panel is. Without an attached
    // scene the engine cannot be reached to remove it.
    if (frameListener_ && designScene::isAttached())
        designScene::boundEngine().runtime().removeEnterFrameListener(frameListener_);
}

// A missing model or an unknown currency counts as 0.
int64_t TopPanel::balance(const std::string& currencyId) const {
    GameModel* model = designScene::model();
    if (!model) return 0;
    const Economy* e = model->_economyManager.getEconomy(currencyId);
    return e ? e->valueCurrent() : 0;
}

void TopPanel::newPanel() {
    // A second call changes nothing, which also prevents a second set of controls and a second
    // frame listener.
    if (group_) return;
    group_ = engine::Group::create();
    group_->setAlpha(0);
    if (auto* t = tweens()) t->to(group_, {.alpha = 1.0});

    const double topInset = designDisplay::getSafeAreaInsets().topInset;
    // The inset is added above the row. With an inset of 60 the controls are centred at 60 +
    // rowHeight / 2, clear of the unsafe area.
    panelH = topInset + rowHeight;
    // The group's origin is the middle of the top edge, so x positions inside it are offsets from
    // the screen's centre.
    group_->setPosition(designDisplay::centerX, designDisplay::minH);

    gradient = engine::Rect::create(designDisplay::screenFW, panelH);
    gradient->setGradient(engine::Gradient{.top = {1, 1, 1, 1}, .bottom = {1, 1, 1, gradientBottomAlpha}});
    // Promotional recordings keep the status bar clear of the white strip.
    gradient->setPosition(0, panelH / 2 - (DebugVideo ? 30 : 0));
    gradient->setAlpha(0);
    group_->insert(gradient);
    // The white ends softly rather than in a step over whatever lies below the panel.
    fadeBand = engine::Rect::create(designDisplay::screenFW, fadeBandHeight);
    // It begins with the alpha at which the gradient ends, so the seam between the two does not
    // show.
    fadeBand->setGradient(engine::Gradient{.top = {1, 1, 1, gradientBottomAlpha}, .bottom = {1, 1, 1, 0}});
    // Half of each height separates the centres, so the two edges touch. Starting from the
    // gradient's own y keeps them together when DebugVideo shifts it.
    fadeBand->setPosition(0, gradient->y() + panelH / 2 + fadeBandHeight / 2);
    fadeBand->setAlpha(0);
    group_->insert(fadeBand);

    // Screen positions 100 units in from each side, converted to offsets from the centre.
    const double left = designDisplay::originX + 100 - designDisplay::centerX;
    const double right = designDisplay::maxW - 100 - designDisplay::centerX;
    makeButtonControl(backButtonGroup, "back", "back.png", left, 200);
    makeButtonControl(settingsButtonGroup, "settings", "settings.png", left, 200);
    makeCounter(coinPanelObject, serviceConfigs._economy.coin, "e_panel_text.png", right, 200,
                engine::TextAlign::Right);
    makeCounter(keyPanelObject, serviceConfigs._economy.key, "e_panel_textbig.png", 30, 220,
                engine::TextAlign::Center);
    // Settings stands in the same place, so back stays hidden until a panel type asks for it.
    backButtonGroup.group->setVisible(false);

    if (designScene::isAttached())
        frameListener_ = designScene::boundEngine().runtime().addEnterFrameListener(
            [this](const engine::FrameEvent&) { rollCounters(); });
}

void TopPanel::makeButtonControl(Control& c, const std::string& tapName, const std::string& iconFile,
                                 double x, double touchWidth) {
    c.tapName = tapName;
    c.group = engine::Group::create();
    c.group->setPosition(x, panelH - rowHeight / 2);
    group_->insert(c.group);
    // The touch area spans the full row height and is wider than the 70-unit icon.
    c.button = designButton::gameNullButton({.group = c.group,
                                             .width = touchWidth,
                                             .height = rowHeight,
                                             .onRelease = [this, tapName](DesignButton&) { onTap(tapName); },
                                             .name = "panel." + tapName});
    c.icon = designImage::newImage(
        {.group = c.group, .image = designImage::interfacePath(iconFile), .width = 70, .height = 70});
}

void TopPanel::makeCounter(Control& c, const std::string& currencyId, const std::string& plateFile, double x,
                           double touchWidth, engine::TextAlign align) {
    // The currency id doubles as the tap name, so the receiver is told which counter was touched.
    c.tapName = currencyId;
    c.group = engine::Group::create();
    c.group->setPosition(x, panelH - rowHeight / 2);
    group_->insert(c.group);
    c.button =
        designButton::gameNullButton({.group = c.group,
                                      .width = touchWidth,
                                      .height = rowHeight,
                                      .onRelease = [this, currencyId](DesignButton&) { onTap(currencyId); },
                                      .name = "panel." + currencyId});
    // The alignment also selects the layout: Right means the coin counter, anything else the key
    // counter. Changing a counter's alignment therefore changes its plate width, icon side and
    // text anchor too.
    const bool coin = align == engine::TextAlign::Right;
    const double plateW = coin ? 155 : 210;
    c.plate = designImage::newImage(
        {.group = c.group, .image = designImage::interfacePath(plateFile), .width = plateW, .height = 48});
    // Without a model or a matching currency the icon's file name is put together from the id.
    const Economy* e =
        designScene::model() ? designScene::model()->_economyManager.getEconomy(currencyId) : nullptr;
    const std::string iconFile =
        e ? e->imageFile() : std::string(filesPath::interface) + "e_" + currencyId + ".png";
    // The coin icon closes the plate on the right, the key icon opens it on the left.
    const double iconX = coin ? plateW / 2 - 18 : -plateW / 2 + 10;
    c.icon = designImage::newImage({.group = c.group,
                                    .image = designImage::resourcePath(iconFile),
                                    .width = 64,
                                    .height = 64,
                                    .x = iconX});
    // Both the displayed value and its target start at the balance, so a new counter does not roll
    // up from zero.
    c.valueCurrent = c._valueCurrent = balance(currencyId);
    // The coin number is anchored by its right edge at 19.5 and grows to the left, away from the
    // icon. The key number is centred at 20. Long numbers are limited to 105 and 160 units.
    c.text =
        designText::newOutlineText({.group = c.group,
                                    .text = std::to_string(c.valueCurrent),
                                    .x = coin ? plateW / 2 - 58 : 20,
                                    .y = designFont::titleFont.platformSpec().y,
                                    .font = designFont::titleFont,
                                    .fontSize = 34,
                                    .align = align,
                                    .fillColor = designColor::white,
                                    .anchorX = coin ? 1.0 : 0.5,
                                    .maxWidth = plateW - 50,
                                    .glow = designText::Glow{.size = 2, .fillColor = designColor::brown}});
}

void TopPanel::onTap(const std::string& tapName) {
    // Taps are dropped while no receiver is set.
    if (!sceneCallback) return;
    const auto call = sceneCallback; // the receiver may set a new panel type from inside
    call(tapName);
}

// Only the targets change here; rollCounters brings the displayed numbers after them.
void TopPanel::updatePanel() {
    coinPanelObject._valueCurrent = balance(serviceConfigs._economy.coin);
    keyPanelObject._valueCurrent = balance(serviceConfigs._economy.key);
}

int64_t TopPanel::rollStep(int64_t shown, int64_t target) {
    if (shown == target) return 0;
    const double step = static_cast<double>(target - shown) * rollFactor;
    // Rounding away from zero makes the step at least 1 while a difference remains, so the roll
    // cannot stall just short of the target. With a factor of 0.1, going from 100 to 125 first
    // adds 3 (2.5 rounded up), and going from 125 to 100 first takes off 3.
    return static_cast<int64_t>(step > 0 ? std::ceil(step) : std::floor(step));
}

void TopPanel::rollCounters() {
    for (Control* c : {&coinPanelObject, &keyPanelObject}) {
        // Counters that are not built or have reached their target are skipped, so the text is not
        // set again on every frame.
        if (!c->text || c->valueCurrent == c->_valueCurrent) continue;
        c->valueCurrent += rollStep(c->valueCurrent, c->_valueCurrent);
        c->text->setText(std::to_string(c->valueCurrent));
    }
}

void TopPanel::showControl(Control& c) {
    if (!c.group) return;
    // A control that is already showing and not on its way out is left alone, so it does not
    // animate again when two types in a row include it.
    if (c.group->isVisible() && !c.hiding) return;
    auto* t = tweens();
    // A control still fading out from a type switch a moment ago comes back instead of vanishing.
    if (c.hiding && t) t->cancel(animated(c));
    c.hiding = false;
    c.group->setVisible(true);
    // With no transitions available the control goes straight to its final state.
    if (!t) {
        c.group->setAlpha(1);
        return;
    }
    if (c.plate) {
        // The fade begins at zero even if a cancelled hide left the counter half transparent.
        c.group->setAlpha(0);
        t->to(c.group, {.time = controlAnimMs, .alpha = 1.0});
    } else {
        c.group->setAlpha(1);
        // The turn starts from the icon's present angle, which may be partway round after a
        // cancelled hide.
        t->to(c.icon, {.time = controlAnimMs,
                       .transition = engine::easing::outBack,
                       .rotation = nextTurn(c.icon->rotation())});
    }
}

void TopPanel::hideControl(Control& c) {
    // A hide already in progress is not started twice.
    if (!c.group || !c.group->isVisible() || c.hiding) return;
    auto* t = tweens();
    if (!t) {
        c.group->setVisible(false);
        return;
    }
    // Set before the animation starts, so that showControl can tell a leaving control from a
    // settled one; the group stays visible until `done` runs.
    c.hiding = true;
    std::weak_ptr<engine::Group> weak = c.group;
    Control* control = &c;
    auto done = [control, weak] {
        // The weak group is checked before the raw control pointer is used, so a completion
        // arriving after the group is gone does nothing.
        if (weak.expired()) return;
        control->hiding = false;
        control->group->setVisible(false);
    };
    if (c.plate)
        t->to(c.group, {.time = controlAnimMs, .alpha = 0.0, .onComplete = done});
    else
        t->to(c.icon, {.time = controlAnimMs,
                       .transition = engine::easing::outBack,
                       .rotation = nextTurn(c.icon->rotation()),
                       .onComplete = done});
}

void TopPanel::updatePanelType(const UpdatePanelTypeArgs& args) {
    const auto& types = panelTypes();
    const auto found = types.find(args.t);
    // An unknown type is reported and then treated as an empty one: the controls are hidden, the
    // gradient fades out, and the type and callback are still stored.
    if (found == types.end()) utils::printLine("updatePanelType: unknown type " + args.t);
    const TypeControls none;
    const TypeControls& shown = found == types.end() ? none : found->second;
    type_ = args.t;

    if (auto* t = tweens())
        for (const auto& band : {gradient, fadeBand})
            if (band) t->to(band, {.alpha = shown.gradient ? 1.0 : 0.0});

    // This type clears the controls at once instead of animating them. Running transitions are
    // cancelled first, and `hiding` is reset so the next showControl starts afresh.
    if (args.t == "preload") {
        for (Control* c : controls()) {
            if (!c->group) continue;
            if (auto* t = tweens()) t->cancel(animated(*c));
            c->hiding = false;
            c->group->setVisible(false);
        }
    } else {
        // Going from "menu" to "game", settings turns out, back turns in at the same place, and
        // the coin counter stays as it is because both types list it.
        for (Control* c : controls())
            if (!shown.shown.contains(c->tapName)) hideControl(*c);
        for (Control* c : controls())
            if (shown.shown.contains(c->tapName)) showControl(*c);
    }
    // The receiver is replaced on each call, so a type set without a callback silences the
    // buttons.
    sceneCallback = args.callback;
}

engine::Point TopPanel::panelOnPosition(const std::string& currencyId) const {
    // An id other than the key currency gets the coin icon's position. Before newPanel has run
    // there is no icon, and a default point is returned.
    const Control& c = currencyId == serviceConfigs._economy.key ? keyPanelObject : coinPanelObject;
    if (!c.icon) return {};
    return c.icon->localToContent(0, 0);
}

namespace topPanel {
TopPanel* get() {
    // Gives null when no panel is registered or when it is of another class, so callers must check
    // the result.
    return dynamic_cast<TopPanel*>(designScene::topPanel());
}
} // namespace topPanel

DESIGN_TOP_PANEL_REGISTER(TopPanel);
