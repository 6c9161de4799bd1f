/*
 * Builds a vertical list on the engine's scroll view and reserves room in its content with
 * transparent spacer groups. newScrollView makes the view, places it and adds the header; the
 * caller then inserts the rows. addFooterView comes last, because its start depends on where the
 * last row ends.
 */
#include "Utils/Design/designScroll.h"

#include "engine/display_objects.h"

namespace designScroll {

namespace {

// A group at (x, y) of the list's content holding a transparent w × h rectangle: reserved room.
engine::GroupPtr spacer(double x, double y, double w, double h) {
    auto g = engine::Group::create();
    auto r = engine::Rect::create(w, h);
    r->setFillColor(engine::Rgba{0, 0, 0, 0});
    g->insert(r);
    g->setPosition(x, y);
    return g;
}

} // namespace

List newScrollView(const ScrollViewParams& params) {
    List list;
    list.scrollView = engine::ScrollView::create({
        .width = params.width,
        .height = params.height,
        .isBounceEnabled = false,
        .isLocked = params.isLocked,
        .verticalScrollDisabled = params.verticalScrollDisabled,
        .hideBackground = params.hideBackground,
        .topPadding = params.topPadding,
        .bottomPadding = params.bottomPadding,
        // The screens react to rows, never to the scroll itself.
        .listener = [](const engine::TouchEvent&) { return true; },
    });
    list.scrollView->setPosition(params.x, params.y);
    if (params.headerHeight) {
        // Positions are centres: a list 640 wide with a header 100 high puts the group at (320,
        // 50), so its rectangle covers y from 0 to 100.
        list.headerView =
            spacer(params.width / 2, *params.headerHeight / 2, params.width, *params.headerHeight);
        list.scrollView->insert(list.headerView);
    }
    if (params.group) params.group->insert(list.scrollView);
    return list;
}

engine::GroupPtr List::addFooterView(const FooterParams& params) const {
    // A default-made List has no view yet, so there is no content to extend.
    if (!scrollView) return nullptr;
    const double w = scrollView->width();
    auto footer = spacer(w / 2, params.y + params.height / 2, w, params.height);
    scrollView->insert(footer);
    return footer;
}

} // namespace designScroll
