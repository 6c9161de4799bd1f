/*
 * Creates the scroller, grid positions and tiles that list scenes assemble. A scene calls newList
 * first, then asks cellCentre for each position, because the grid starts below the header of that
 * particular list, and passes the centre to newTile together with the list's content and scroller.
 * A tile is a group of layers around its own centre, with one invisible button on top whose
 * handler tells a tap from a scroll drag. Tile state is read only while the tile is built, so a
 * later change of lock or progress needs a new tile or direct edits to the returned parts.
 */
#include "GameViews/GameListTile.h"

#include "GameModel/Locales.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"

#include <algorithm>
#include <cmath>

namespace gameListTile {

namespace {

constexpr double headerExtra = 130; // the header image's strip below the top panel
constexpr double bandHeight = 62;
constexpr double previewWidth = 270, previewHeight = 161;
constexpr double previewY = -6; // below the band, in the tile's own units

// The header view is placed by its centre, so twice its y is the height it takes up; without a
// header the grid starts at 0.
double headerHeight(const designScroll::List& list) {
    return list.headerView ? 2 * list.headerView->y() : 0;
}

std::shared_ptr<engine::Image> image(const engine::GroupPtr& group, const std::string& path, double w,
                                     double h, double x = 0, double y = 0) {
    return designImage::newImage({.group = group, .image = path, .width = w, .height = h, .x = x, .y = y});
}

// A green disc with a white rim and a white tick: reads as "done" by shape as well as colour.
engine::GroupPtr doneMark(const engine::GroupPtr& tile) {
    // The mark is left at the tile's centre here; newTile moves it to its corner and names it.
    auto g = engine::Group::create();
    tile->insert(g);
    auto disc = engine::Circle::create(26);
    disc->setFillColor(designColor::outline);
    disc->setStroke(engine::Stroke{.color = {1, 1, 1, 1}, .width = 4});
    g->insert(disc);
    // The tick: a short and a long bar meeting at the bottom.
    auto bar = [&](double w, double x, double y, double degrees) {
        auto r = engine::RoundedRect::create(w, 7, 3.5);
        r->setFillColor(1, 1, 1, 1);
        r->setPosition(x, y);
        r->setRotation(degrees);
        g->insert(r);
    };
    // The bars are placed by their centres, so length, position and angle must change together.
    // With y pointing down, the short bar's lower end falls near (-1, 9) and the long one's near
    // (-4, 10), and the 7-unit thickness hides the gap.
    bar(16, -7, 3, 45);
    bar(28, 5, -1, -50);
    return g;
}

// A dark plate with "n/m" in white.
engine::GroupPtr progressMark(const engine::GroupPtr& tile, int progress, int of) {
    auto g = engine::Group::create();
    tile->insert(g);
    auto plate = engine::RoundedRect::create(74, 40, 20);
    plate->setFillColor(0.16f, 0.18f, 0.32f, 0.85f);
    plate->setStroke(engine::Stroke{.color = {1, 1, 1, 1}, .width = 3});
    g->insert(plate);
    designText::newText({.group = g,
                         .text = std::to_string(progress) + "/" + std::to_string(of),
                         .y = designFont::titleFont.platformSpec().y,
                         .font = designFont::titleFont,
                         .fontSize = 26,
                         .align = engine::TextAlign::Center,
                         .fillColor = designColor::white});
    return g;
}

} // namespace

void setPanelType(DesignScene& scene, const std::string& type) {
    auto* panel = topPanel::get();
    if (!panel) return;
    // The panel is reached globally and keeps this callback, so it holds the scene weakly: a tap
    // that comes after the scene is gone does nothing.
    std::weak_ptr<DesignScene> weak = scene.weak_from_this();
    panel->updatePanelType({.t = type, .callback = [weak](const std::string& tap) {
                                if (auto self = weak.lock()) self->topPanelTap(tap);
                            }});
}

double panelHeight() {
    auto* panel = topPanel::get();
    return panel ? panel->panelH : TopPanel::rowHeight;
}

HeaderImage headerImage(const std::string& key) {
    const Json v = locales.value(key);
    // A missing key, a record of another type or an image field that is not a string gives an
    // empty path, which newList takes as no header image. A size that is missing or not a number
    // becomes 0.
    if (!v.is_object() || !v.contains("image") || !v["image"].is_string()) return {};
    auto number = [&](const char* field) {
        const auto it = v.find(field);
        return it != v.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    return {.path = designImage::interfacePath(v["image"].get<std::string>() + ".png"),
            .width = number("w"),
            .height = number("h"),
            .y = number("y")};
}

designScroll::List newList(const ListParams& params) {
    // The list starts below the top panel, so no tile scrolls under its buttons and counters.
    const double top = designDisplay::minH + params.panelHeight;
    // Kept at 1 or more, so a panel taller than the visible area cannot produce a zero or negative
    // scroller height.
    const double height = std::max(1.0, designDisplay::maxH - top);
    auto list = designScroll::newScrollView({.group = params.group,
                                             .x = designDisplay::centerX,
                                             .y = top + height / 2,
                                             .width = designDisplay::screenFW,
                                             .height = height,
                                             .hideBackground = true,
                                             .headerHeight = headerExtra});
    if (list.headerView) {
        const HeaderImage h = headerImage(params.headerKey);
        if (!h.path.empty()) image(list.headerView, h.path, h.width, h.height, 0, 0);
    }
    return list;
}

engine::Point cellCentre(const designScroll::List& list, int cell) {
    const double width = list.scrollView ? list.scrollView->width() : designDisplay::screenFW;
    const int row = cell / 2;
    // Half the distance between the two column centres: (40 + 312.5) / 2 = 176.25 to either side
    // of the middle. Cell 3 is in row 1 on the right, so its centre is 176.25 right of the middle
    // and 290 + 135 = 425 below the header.
    const double dx = (columnGap + tileWidth) / 2;
    return {.x = width / 2 + (cell % 2 == 0 ? -dx : dx),
            .y = headerHeight(list) + row * (tileHeight + rowGap) + tileHeight / 2};
}

double rowBottom(const designScroll::List& list, int cell) {
    // Includes the gap under the row, and both cells of a row give the same result: for cell 2 or
    // 3 it is 425 + 135 + 20 = 580 below the header.
    return cellCentre(list, cell).y + tileHeight / 2 + rowGap;
}

// The scroller is held weakly because the button that owns this handler sits in the scroller's own
// content; a strong pointer would keep the two alive through each other.
engine::ButtonHandler cardTouch(std::weak_ptr<engine::ScrollView> scroll, std::function<void()> action) {
    return [scroll = std::move(scroll), action = std::move(action)](const engine::TouchEvent& e) {
        // Distance is measured from where the touch began, not from the last move, so a slow drag
        // counts too. Starting at y 100, a move to 110 is still a tap and 111 goes to the list.
        // Sideways movement is ignored.
        if (e.phase == engine::TouchPhase::Moved && std::abs(e.y - e.yStart) > dragToScroll) {
            if (auto s = scroll.lock()) s->takeFocus(e);
        } else if (e.phase == engine::TouchPhase::Ended && action) {
            action();
        }
        return true;
    };
}

Tile newTile(const TileParams& p) {
    Tile t;
    t.group = engine::Group::create();
    t.group->setPosition(p.centre.x, p.centre.y);
    p.group->insert(t.group);
    image(t.group, designImage::interfacePath("popup.png"), tileWidth, tileHeight);
    if (p.preview.empty()) {
        t.preview = image(t.group, designImage::nullImage, previewWidth, previewHeight, 0, previewY);
    } else {
        t.preview = image(t.group, p.preview, previewWidth, previewHeight, 0, previewY);
    }
    // Everything is placed from the tile's centre, and later inserts draw over earlier ones. The
    // band's centre is -135 + 31 = -104, so it ends at -73 and covers the top 13.5 units of the
    // preview, which starts at -86.5. Drawing the band before the preview would lose that overlap.
    const double bandY = -tileHeight / 2 + bandHeight / 2;
    image(t.group, designImage::interfacePath("greentop.png"), tileWidth, bandHeight, 0, bandY);
    designText::newArchedText({.group = t.group,
                               .text = p.title,
                               .x = 0,
                               .y = bandY + 2 + designFont::titleFont.platformSpec().y,
                               .font = designFont::titleFont,
                               .fontSize = 30,
                               .fillColor = designColor::white,
                               .glow = designText::Glow{.size = 2, .fillColor = designColor::outline},
                               .arche = designText::Arche{}});
    if (p.locked) {
        // Tiles of 4 texels, three times magnified.
        designAnimation::shader(
            {.target = t.preview, .value = true, .params = {{"size", {12}}}, .name = "pixelate"});
        t.icon = image(t.group, designImage::interfacePath("lock.png"), 96, 96, 0, previewY);
    } else {
        t.icon = image(t.group, designImage::interfacePath("play.png"), 80, 80, 0,
                       previewY + previewHeight / 2 + 10);
        // Starts almost invisible and grows with a slight overshoot. A locked tile ignores
        // popIcon, as its lock is placed at full size.
        if (p.popIcon) {
            t.icon->setScale(0.01, 0.01);
            t.icon->setAlpha(0);
            designAnimation::transitionTo(
                t.icon,
                {.time = 250, .transition = engine::easing::outBack, .xScale = 1, .yScale = 1, .alpha = 1});
        }
    }
    // 3 of 5 gives a "3/5" plate and 5 of 5 the tick; a count above the total is also done. With
    // progressOf at 1, as the daily list passes it, the plate never appears.
    if (!p.locked && p.progressOf > 0 && p.progress > 0) {
        const bool done = p.progress >= p.progressOf;
        t.mark = done ? doneMark(t.group) : progressMark(t.group, p.progress, p.progressOf);
        // The preview's top right corner, clear of the band and the play icon.
        t.mark->setPosition(previewWidth / 2 - (done ? 30 : 42), previewY - previewHeight / 2 + 34);
        t.mark->setName(p.name + (done ? ".done" : ".progress"));
    }
    // Added last and as large as the tile, so it lies over the icon and mark and the whole card
    // reacts as one target.
    t.button = designButton::nullButton({.group = t.group,
                                         .width = tileWidth,
                                         .height = tileHeight,
                                         .onEvent = cardTouch(p.scroll, p.action),
                                         .name = p.name});
    return t;
}

engine::GroupPtr newComingSoonTile(const engine::GroupPtr& group, engine::Point centre,
                                   const std::string& file) {
    auto g = engine::Group::create();
    g->setPosition(centre.x, centre.y);
    group->insert(g);
    image(g, designImage::interfacePath("popup.png"), tileWidth, tileHeight);
    image(g, designImage::interfacePath(file), 290, 173, 0, 10);
    designText::defaultText({.group = g,
                             .text = locales.text("comsoon"),
                             .x = 0,
                             .y = -tileHeight / 2 + 40,
                             .fontSize = 36,
                             .align = engine::TextAlign::Center,
                             .maxWidth = tileWidth - 30});
    return g;
}

} // namespace gameListTile
