#include "engine/scenegraph.h"

#include "engine/widgets.h"

#include <functional>

namespace engine {

SceneGraph::SceneGraph(SceneGraphConfig config)
    : config_(config), stage_(Stage::create()), input_(*stage_, runtime_, config.taps) {
    auto layer = Group::create();
    layer->setAnchor(0, 0);
    stage_->insert(layer);
    scenes_ = std::make_unique<SceneManager>(layer, config_.canvas);
}

SceneGraph::~SceneGraph() {
    transitions_.cancelAll();
    scenes_.reset();
    stage_->removeAll();
}

void SceneGraph::input(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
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

namespace {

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

bool shownWithAlpha(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->isVisible() || p->alpha() <= 0) return false;
    return true;
}

} // namespace

std::vector<NamedObject> findNamed(Stage& stage, const std::string& name) {
    std::vector<NamedObject> out;
    std::vector<DisplayObjectPtr> hits;
    const std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
        if (!o.name().empty() && o.name() == name) {
            const Bounds b = o.contentBounds();
            NamedObject n;
            n.name = name;
            n.x = static_cast<float>(b.centerX());
            n.y = static_cast<float>(b.centerY());
            n.width = static_cast<float>(b.width());
            n.height = static_cast<float>(b.height());
            n.visible = shownWithAlpha(o);
            // Would a tap at its centre reach it? The first object there that listens decides.
            stage.hitTest(b.centerX(), b.centerY(), hits);
            for (const auto& h : hits) {
                if (!h->hasTapListeners() && !h->hasTouchListeners()) continue;
                n.takesTaps = related(h.get(), &o) && !insideDisabledButton(h.get());
                break;
            }
            out.push_back(std::move(n));
        }
        if (o.isGroup())
            for (const auto& c : static_cast<const Group&>(o).children())
                walk(*c);
    };
    walk(stage);
    return out;
}

} // namespace engine
