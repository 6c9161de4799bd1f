// designScroll.h — the vertical list scroller of the daily and bonus screens (the zoom container of
// the picture pair view is in designZoomContainer.h and is made through designScroll too).
//
// The list is the engine's scroll view (engine/widgets.h) without bounce and with its scroll events
// consumed, plus an optional header spacer at the top of the content and footer spacers below the
// last row.
//
// Use: rows go into `list.scrollView` (inserting into a scroll view inserts into its content, (0, 0)
// its top-left corner). A card button in a row uses its own touch handler and, when its touch moves
// more than 10 units vertically from where it began, calls `list.scrollView->takeFocus(event)`: the
// card gets `cancelled` and runs no action, the list scrolls on with the finger. The card's handler
// holds the list by weak_ptr: the list owns the card, a shared_ptr would keep both alive forever.
#pragma once

#include "engine/display.h"
#include "engine/widgets.h"

#include <memory>
#include <optional>

namespace designScroll {

struct ScrollViewParams {
    engine::GroupPtr group; // parent; optional
    double x = 0, y = 0;    // the viewport's centre
    double width = 100, height = 100;
    bool horizontalScrollDisabled = false; // the list is vertical only: accepted, nothing to disable
    bool verticalScrollDisabled = false;
    bool isLocked = false;
    bool hideBackground = false;
    double topPadding = 0, bottomPadding = 0;
    double leftPadding = 0, rightPadding = 0; // vertical list: rows are placed by the screen
    std::optional<double> headerHeight;       // reserves a header spacer of that height
};

struct FooterParams {
    double height = 0; // reserved empty content, canvas units
    double y = 0;      // content y where the footer starts (below the last row)
};

struct List {
    std::shared_ptr<engine::ScrollView> scrollView;
    // With headerHeight: a group at (width / 2, headerHeight / 2) of the content holding a
    // transparent width × headerHeight rectangle; screens draw their title into it. Else null.
    engine::GroupPtr headerView;

    // Adds a group at (width / 2, y + height / 2) holding a transparent width × height rectangle, so
    // the content reaches down to y + height. Returns the footer group (null when the list is empty).
    engine::GroupPtr addFooterView(const FooterParams& params) const;
};

// A list scroller, inserted into params.group when given.
List newScrollView(const ScrollViewParams& params);

} // namespace designScroll

#include "Utils/Design/designZoomContainer.h"
