/*
 * Turns a parameter record into one engine shape: create, fill colour, anchor where the record has
 * one, outline if one is given, and last the shared step that positions it and puts it into the
 * group. The shape is returned either way, so a caller that gives no group can insert it later.
 */
#include "Utils/Design/designRect.h"

namespace designRect {

namespace {

// A template, so that a maker passes its concrete shape pointer without a cast.
template <class T>
void place(const std::shared_ptr<T>& o, const engine::GroupPtr& group, double x, double y) {
    o->setPosition(x, y);
    if (group) group->insert(o);
}

} // namespace

std::shared_ptr<engine::Rect> newRect(const NewRectParams& params) {
    auto r = engine::Rect::create(params.width, params.height);
    r->setFillColor(params.color);
    r->setAnchor(params.anchorX, params.anchorY);
    if (params.stroke) r->setStroke(engine::Stroke{*params.stroke, 1});
    place(r, params.group, params.x, params.y);
    return r;
}

std::shared_ptr<engine::RoundedRect> newRoundedRect(const NewRoundedRectParams& params) {
    auto r = engine::RoundedRect::create(params.width, params.height, params.cornerRadius);
    r->setFillColor(params.color);
    r->setAnchor(params.anchorX, params.anchorY);
    // Only the colour is given: the outline keeps width 0 and so stays unseen.
    if (params.stroke) r->setStroke(engine::Stroke{*params.stroke, 0});
    place(r, params.group, params.x, params.y);
    return r;
}

std::shared_ptr<engine::Circle> newCircle(const NewCircleParams& params) {
    auto c = engine::Circle::create(params.radius);
    c->setFillColor(params.color);
    if (params.stroke) c->setStroke(engine::Stroke{*params.stroke, 4});
    place(c, params.group, params.x, params.y);
    return c;
}

} // namespace designRect
