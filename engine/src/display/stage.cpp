#include "engine/stage.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Hidden objects are out of play; hit-testable ones take hits at alpha 0 (transparent touch areas).
bool takesHits(const DisplayObject& o) {
    return o.isVisible() && (o.alpha() > 0 || o.isHitTestable());
}

ClipRect toClipRect(const Bounds& b) {
    return {static_cast<float>(b.xMin), static_cast<float>(b.yMin), static_cast<float>(b.width()),
            static_cast<float>(b.height())};
}

void drawNode(const DisplayObject& o, const Affine& parentM, float parentAlpha, DrawList& list,
              double nowMs) {
    if (!o.isVisible()) return;
    const float alpha = parentAlpha * static_cast<float>(o.alpha());
    if (alpha <= 0) return;
    const Affine m = parentM * o.localTransform();
    if (!o.isGroup()) {
        DrawContext ctx{list, m, alpha, nowMs};
        o.draw(ctx);
        return;
    }
    const auto& g = static_cast<const Group&>(o);
    const auto clip = g.clipLocal();
    if (clip) {
        const ClipRect r = toClipRect(clip->transformed(m));
        const auto above = list.currentClip();
        if (r.w <= 0 || r.h <= 0 || (above && above->intersect(r).w <= 0) ||
            (above && above->intersect(r).h <= 0))
            return; // wholly clipped away
        list.pushClip(r);
    }
    DrawContext ctx{list, m, alpha, nowMs};
    g.draw(ctx); // a group subclass may draw beneath its children
    for (const auto& c : g.children())
        drawNode(*c, m, alpha, list, nowMs);
    if (clip) list.popClip();
}

// Appends the candidates under content point (px, py) within `o`, topmost first; true when any.
bool hitNode(const DisplayObjectPtr& o, const Affine& parentM, double px, double py,
             std::vector<DisplayObjectPtr>& out) {
    if (!takesHits(*o)) return false;
    const Affine m = parentM * o->localTransform();
    const auto inv = m.inverse();
    if (!inv) return false;
    const auto lp = inv->apply(static_cast<float>(px), static_cast<float>(py));
    if (!o->isGroup()) {
        if (!o->hitLocal(lp[0], lp[1])) return false;
        out.push_back(o);
        return true;
    }
    const auto& g = static_cast<const Group&>(*o);
    if (const auto clip = g.clipLocal(); clip && !clip->contains(lp[0], lp[1])) return false;
    bool any = false;
    const auto& kids = g.children();
    for (size_t i = kids.size(); i-- > 0;)
        if (hitNode(kids[i], m, px, py, out)) any = true;
    if (o->hitLocal(lp[0], lp[1])) any = true; // a group subclass with an area of its own
    if (any) out.push_back(o);
    return any;
}

void collectFrameObjects(const DisplayObjectPtr& o, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (o->wantsFrames()) out.push_back(o);
    if (!o->isGroup()) return;
    for (const auto& c : static_cast<const Group&>(*o).children())
        collectFrameObjects(c, out);
}

} // namespace

bool isShownOnStage(const DisplayObject& o) {
    if (!o.stage()) return false;
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->isVisible()) return false;
    return true;
}

Stage::Stage() {
    DisplayObject::isStage_ = true;
    setAnchor(0, 0);
}

std::shared_ptr<Stage> Stage::create() {
    return makeDisplayObject<Stage>();
}

void Stage::draw(DrawList& list, double nowMs) {
    ++drawing_;
    drawNode(*this, Affine{}, 1.0f, list, nowMs);
    --drawing_;
}

void Stage::updateFrame(double nowMs) {
    if (updating_) return; // an onFrame that ends up here again must not start a second pass
    updating_ = true;
    FrameContext frame{nowMs, lastFrameMs_ < 0 ? 0.0 : std::max(0.0, nowMs - lastFrameMs_)};
    lastFrameMs_ = nowMs;
    frameSnapshot_.clear();
    for (const auto& c : children())
        collectFrameObjects(c, frameSnapshot_);
    bool animating = false;
    for (size_t i = 0; i < frameSnapshot_.size(); ++i) {
        const auto o = frameSnapshot_[i].lock();
        if (!o || o->isRemoved() || o->stage() != this) continue;
        o->onFrame(frame);
        if (o->isAnimating()) animating = true;
    }
    animating_ = animating;
    frameSnapshot_.clear();
    updating_ = false;
}

void Stage::hitTest(double x, double y, std::vector<DisplayObjectPtr>& out) const {
    out.clear();
    const auto& kids = children();
    const Affine m = localTransform();
    for (size_t i = kids.size(); i-- > 0;)
        hitNode(kids[i], m, x, y, out);
    // A touch area's margin never takes a touch from another control whose own frame lies under
    // the point: the one reached only through its margin moves after that control (which consumes).
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i]->reachAt(x, y) != Reach::Margin) continue;
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (out[j]->reachAt(x, y) != Reach::Frame) continue;
            std::rotate(out.begin() + static_cast<std::ptrdiff_t>(i),
                        out.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        out.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            --i; // the next candidate now sits at i
            break;
        }
    }
}

DisplayObjectPtr Stage::topmostTouchable(double x, double y) const {
    std::vector<DisplayObjectPtr> hits;
    hitTest(x, y, hits);
    for (auto& h : hits)
        if (h->hasTouchListeners()) return h;
    return nullptr;
}

void Stage::setFocus(const DisplayObjectPtr& object, int64_t id) {
    if (!object) {
        focus_.erase(id);
        return;
    }
    focus_[id] = object;
}

DisplayObjectPtr Stage::focus(int64_t id) const {
    const auto it = focus_.find(id);
    if (it == focus_.end()) return nullptr;
    auto o = it->second.lock();
    if (!o || o->isRemoved() || o->stage() != this) return nullptr;
    return o;
}

} // namespace engine
