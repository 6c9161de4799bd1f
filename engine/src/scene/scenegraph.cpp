/*
 * Joins a stage, a scene manager, tweens, a runtime and touch input into one object. Events come
 * in through input(), time through updateTweens() and enterFrame(), and draw() turns the stage
 * into a draw list. The free functions further down read the same display tree for a driver. They
 * walk it from the stage downwards and report objects by name, controls that a tap would reach,
 * and texts on show, with areas given as a centre and a size.
 */
#include "engine/scenegraph.h"

#include "engine/widgets.h"

#include "engine/display_objects.h"

#include <cmath>
#include <functional>

namespace engine {

// Members initialise in declaration order and input_ is built from *stage_, so stage_ has to be
// declared before input_.
SceneGraph::SceneGraph(SceneGraphConfig config)
    : config_(config), stage_(Stage::create()), input_(*stage_, runtime_, config.taps) {
    auto layer = Group::create();
    layer->setAnchor(0, 0);
    stage_->insert(layer);
    scenes_ = std::make_unique<SceneManager>(layer, config_.canvas);
}

SceneGraph::~SceneGraph() {
    // Cancelling runs the onCancel callbacks, so it comes first, while the scenes and the objects
    // on the stage still exist.
    transitions_.cancelAll();
    scenes_.reset();
    stage_->removeAll();
}

void SceneGraph::input(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        // Back is the one key acted on, and no key event goes on to the touch code.
        if (e.key == KeyCode::Back) backKey();
        return;
    }
    TouchPhase p = TouchPhase::Began;
    switch (e.phase) {
    case InputPhase::Began:
        p = TouchPhase::Began;
        break;
    case InputPhase::Moved:
        p = TouchPhase::Moved;
        break;
    case InputPhase::Ended:
        p = TouchPhase::Ended;
        break;
    case InputPhase::Cancelled:
        p = TouchPhase::Cancelled;
        break;
    }
    input_.dispatch({.phase = p, .id = e.id, .x = e.x, .y = e.y, .timeMs = e.timeMs});
}

void SceneGraph::updateTweens(double nowMs) {
    transitions_.update(nowMs);
    scenes_->update(nowMs);
}

void SceneGraph::enterFrame(double nowMs) {
    runtime_.enterFrame(nowMs);
    stage_->updateFrame(nowMs);
}

bool SceneGraph::animating() const {
    // Delayed and paused tweens keep this true as well, since count() leaves out just the finished
    // ones.
    return transitions_.count() > 0 || scenes_->isTransitioning() || scenes_->hasPendingRequests() ||
           stage_->hasAnimatingObjects();
}

void SceneGraph::draw(DrawList& out, double nowMs) {
    stage_->draw(out, nowMs);
    stage_->consumeDirty();
}

std::vector<NamedObject> SceneGraph::find(const std::string& name) {
    return findNamed(*stage_, name);
}

std::vector<NamedObject> SceneGraph::controls() {
    return namedControls(*stage_);
}

std::vector<ShownText> SceneGraph::texts() {
    return shownTexts(*stage_);
}

namespace {

// True when one object is the other or holds it at some depth. Both directions matter: a tap on a
// label may be taken by the button around it, and a tap on a group by a child inside it.
bool related(const DisplayObject* a, const DisplayObject* b) {
    for (const DisplayObject* p = a; p; p = p->parent())
        if (p == b) return true;
    for (const DisplayObject* p = b; p; p = p->parent())
        if (p == a) return true;
    return false;
}

// A disabled button swallows the touch and does nothing, so whatever it holds takes no taps.
bool insideDisabledButton(const DisplayObject* o) {
    for (const DisplayObject* p = o; p; p = p->parent())
        if (const auto* b = dynamic_cast<const Button*>(p); b && !b->isEnabled()) return true;
    return false;
}

// One hidden or fully transparent ancestor hides everything below it, so the whole parent chain is
// checked.
bool shownWithAlpha(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->isVisible() || p->alpha() <= 0) return false;
    return true;
}

// Turns edges into centre and size: x from 10 to 30 and y from 40 to 50 become centre (20, 45),
// size 20 by 10.
CanvasArea areaOf(const Bounds& b) {
    return {static_cast<float>(b.centerX()), static_cast<float>(b.centerY()), static_cast<float>(b.width()),
            static_cast<float>(b.height())};
}

// The object as the driver reports it; `hits` is scratch space.
NamedObject describe(Stage& stage, const DisplayObject& o, std::vector<DisplayObjectPtr>& hits) {
    const Bounds b = o.contentBounds();
    NamedObject n;
    n.name = o.name();
    const CanvasArea a = areaOf(b);
    n.x = a.x;
    n.y = a.y;
    n.width = a.width;
    n.height = a.height;
    n.visible = shownWithAlpha(o);
    // Would a tap at its centre reach it? The first object there that listens decides.
    stage.hitTest(b.centerX(), b.centerY(), hits);
    for (const auto& h : hits) {
        // Objects without listeners let the search go on. The first one with a listener ends it,
        // even when it is unrelated to `o`, because it would take the tap instead.
        if (!h->hasTapListeners() && !h->hasTouchListeners()) continue;
        n.takesTaps = related(h.get(), &o) && !insideDisabledButton(h.get());
        if (n.takesTaps) {
            const auto* button = dynamic_cast<const Button*>(h.get());
            // The touch area is that of the listening object, which may be a parent or a child of
            // `o`.
            n.touch = areaOf(button ? button->touchBounds() : h->contentBounds());
        }
        break;
    }
    return n;
}

// Visits a parent before its children, depth first. The visitor must not add or remove children,
// since the child list is being iterated.
void walkTree(const DisplayObject& o, const std::function<void(const DisplayObject&)>& visit) {
    visit(o);
    if (o.isGroup())
        for (const auto& c : static_cast<const Group&>(o).children())
            walkTree(*c, visit);
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::vector<NamedObject> findNamed(Stage& stage, const std::string& name) {
    std::vector<NamedObject> out;
    std::vector<DisplayObjectPtr> hits;
    walkTree(stage, [&](const DisplayObject& o) {
        // Hidden objects are reported too, with `visible` false, and objects that share a name
        // each get an entry.
        if (!o.name().empty() && o.name() == name) out.push_back(describe(stage, o, hits));
    });
    return out;
}

std::vector<NamedObject> namedControls(Stage& stage) {
    std::vector<NamedObject> out;
    std::vector<DisplayObjectPtr> hits;
    walkTree(stage, [&](const DisplayObject& o) {
        if (o.name().empty() || !shownWithAlpha(o)) return;
        NamedObject n = describe(stage, o, hits);
        // A named label inside an enabled button passes too, if the button is the first listener
        // at the label's centre.
        if (n.takesTaps) out.push_back(std::move(n));
    });
    return out;
}

std::vector<ShownText> shownTexts(Stage& stage) {
    std::vector<ShownText> out;
    walkTree(stage, [&](const DisplayObject& o) {
        const auto* t = dynamic_cast<const Text*>(&o);
        if (!t || blank(t->text()) || !shownWithAlpha(o)) return;
        ShownText s;
        s.text = t->text();
        // The owner is the nearest non-empty name, starting with the text itself: an unnamed text
        // in a group named "ok" gets "ok".
        for (const DisplayObject* p = &o; p && s.owner.empty(); p = p->parent())
            s.owner = p->name();
        const Affine m = o.contentTransform();
        s.fontSize = static_cast<float>(t->fontSize());
        // The length of the transformed y axis is the vertical scale whatever the rotation: size
        // 20 under a scale of 2 gives 40.
        s.size = static_cast<float>(t->fontSize() * std::hypot(m.c, m.d));
        s.bounds = areaOf(o.contentBounds());
        out.push_back(std::move(s));
    });
    return out;
}

} // namespace engine
