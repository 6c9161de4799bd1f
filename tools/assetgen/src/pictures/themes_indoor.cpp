// Backdrops of rooms: the children's room, the kitchen table, the living room and the shop.
// A room is a wall (with a window, shelves, things hung on it) above a floor in perspective;
// shelves hold rows of things at one size, tables hold things smaller towards their far edge.
#include "backdrop_paint.h"
#include "stickers.h"
#include "themes_list.h"

#include <cmath>

namespace assetgen::pictures {

using namespace paint;

namespace {

// The far and near values are set equal, which is what gives a shelf one row at one size, with no
// depth and no shrinking. The row is drawn in 18 pixels from each end of the board. Callers here
// pass the board's y less 6 and another 2 come off below, so things stand 8 pixels above the
// board's own y. The caller works out room from the gap above the board, and it becomes the height
// limit.
Area shelfArea(double x0, double x1, double y, double scale, double room, double weight) {
    Area s;
    s.place = Shelf;
    s.yFar = s.yNear = y - 2;
    s.x0Far = s.x0Near = x0 + 18, s.x1Far = s.x1Near = x1 - 18;
    s.scaleFar = s.scaleNear = scale;
    s.maxHeight = room;
    s.shadow = 0.22;
    s.weight = weight;
    s.cluster = Cluster::Rows;
    return s;
}

// A band of wall between y0 and y1, 60 pixels in from both sides of the picture, holding things at
// one scale. They hang rather than stand, so standing is switched off. The band itself runs across
// windows and shelves; only the avoid boxes mark those off, so each builder has to list what it
// paints on the wall. The list is taken by value and moved in, which leaves the caller's own copy
// usable.
Area wallArea(double y0, double y1, double scale, double weight, std::vector<Box> avoid) {
    Area s;
    s.place = Wall;
    s.yFar = y0, s.yNear = y1;
    s.x0Far = s.x0Near = 60, s.x1Far = s.x1Near = W - 60;
    s.scaleFar = s.scaleNear = scale;
    s.standing = false;
    s.weight = weight;
    s.cluster = Cluster::Scatter;
    s.avoid = std::move(avoid);
    return s;
}

// Starts from groundArea for the scaling with depth, then replaces its sideways limits, because a
// table top has its own far and near widths. The x limits have to be set after groundArea returns,
// and should follow the edges given to tableTop, a little inside them.
Area tableArea(double yFar, double yNear, double x0Far, double x1Far, double x0Near, double x1Near,
               double nearScale, double farFraction, double weight) {
    Area s = groundArea(Table, yFar, yNear, nearScale, farFraction, weight);
    s.x0Far = x0Far, s.x1Far = x1Far, s.x0Near = x0Near, s.x1Near = x1Near;
    s.shadow = 0.24;
    return s;
}

// Plain RGB values, before any change for light or weather. The builders pass them through pal
// only while painting, so mixing a darker shade is done on the raw colour first.
struct RoomColours {
    unsigned wall, pattern;
    Wallpaper paper;
};

// Draws the room's measurements from rng first, then uses the same numbers twice: inside the paint
// function and for the areas where objects may stand. A change to the position of something
// painted must therefore be made in its area and avoid box too. The order of the rng calls matters
// as well, since moving or adding one changes the values that later calls receive.
BackdropScene buildKidsRoom(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    const RoomColours looks[] = {
        {0xcfe7f7, 0xe2f1fb, Wallpaper::Stripes},  {0xf7dbe6, 0xfbeaf1, Wallpaper::Dots},
        {0xe6f2d8, 0xf2f8ea, Wallpaper::Diamonds}, {0xf8ecd0, 0xfdf5e4, Wallpaper::Planks},
        {0xd8d4f0, 0xe6e2f8, Wallpaper::Dots},     {0xfde6c8, 0xfff1dd, Wallpaper::Stripes}};
    // The remainder keeps the index inside the six looks. The layout tests further down compare
    // the raw number, so a layout of 8 would take the colours of layout 2 but not its shelves.
    RoomColours look = looks[static_cast<size_t>(v.layout) % 6];
    double wallBottom = H * rng.uniform(0.52, 0.56);
    bool windowLeft = rng.chance(0.5);
    // The window and the shelves take opposite sides. With the window at 0.08 W the boards run
    // from 0.5 W to 0.92 W; with it at 0.66 W they run from 0.06 W to 0.48 W.
    double winX = windowLeft ? W * 0.08 : W * 0.66, winY = 50, winW = 300, winH = 210;
    bool window = v.layout != 2;
    double shelfX0 = windowLeft ? W * 0.5 : W * 0.06, shelfX1 = shelfX0 + W * 0.42;
    // Boards are listed from the top down. The height calculation and the avoid box below rely on
    // that order, through boards[i - 1], front() and back().
    std::vector<double> boards = {wallBottom - 190};
    if (v.layout == 2 || v.layout == 5) boards = {wallBottom - 310, wallBottom - 160};
    // One number is taken from rng to seed the painting's own generator. However many draws the
    // painting makes, the caller's sequence moves on by this single step.
    std::uint64_t seed = rng.next();
    BackdropScene s;
    // Everything is captured by value, including the Variant behind the reference v, so the
    // function can run after this builder has returned. The generator is built afresh from seed
    // inside, so painting twice gives the same details.
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        wall(cr, 0, wallBottom, pal(look.wall), pal(look.pattern), look.paper);
        // The sloping ceiling of the attic layout: a triangle filling the top left corner, 0.35 W
        // along the top and 60% of the way down the wall. It goes over the wallpaper but before
        // the window and shelves, which stay in front.
        if (v.layout == 3) {
            setColour(cr, pal(0xb59a7a));
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, W * 0.35, 0);
            cairo_line_to(cr, 0, wallBottom * 0.6);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // The paint:: prefix is needed here, because the local bool named window hides the
        // function of the same name.
        if (window) paint::window(cr, r, pal, winX, winY, winW, winH, pal(0xffffff));
        for (double y : boards)
            shelfBoard(cr, shelfX0, shelfX1, y, pal(0xb07a4a));
        // The skirting board, 22 pixels high, ends exactly at wallBottom, where the floor begins.
        setColour(cr, pal(0xffffff));
        cairo_rectangle(cr, 0, wallBottom - 22, W, 22);
        cairo_fill(cr);
        woodFloor(cr, wallBottom, pal(0xd9a86e), pal(0xb98650), W * r.uniform(0.35, 0.65));
        const unsigned rugs[][4] = {{0x6c8ae0, 0xf2c14e, 0xe86f6f, 0x7ccf9a},
                                    {0xe86f9a, 0xffffff, 0x7cc4e8, 0xffd46e}};
        const auto& rg = rugs[v.layout % 2];
        rug(cr, W * r.uniform(0.4, 0.6), wallBottom + (H - wallBottom) * 0.6, W * 0.36,
            (H - wallBottom) * 0.3, {pal(rg[0]), pal(rg[1]), pal(rg[2]), pal(rg[3])});
        // The lamp goes on the side away from the window. Its colour is not passed through pal, so
        // the evening or night palette does not alter it.
        if (v.light == Light::Night || v.light == Light::Evening)
            lampGlow(cr, windowLeft ? W * 0.85 : W * 0.15, wallBottom - 120, 260, 0xffe2a0, 0.35);
    };
    s.areas.push_back(groundArea(Floor, wallBottom + 36, H - 12, 165, 0.62, 3));
    // The top board has the wall above it, less 30 pixels. A lower board has the gap to the board
    // above less 24: with boards at wallBottom - 310 and wallBottom - 160 that is 150 - 24 = 126
    // pixels.
    for (size_t i = 0; i < boards.size(); ++i) {
        double room = i == 0 ? boards[0] - 30 : boards[i] - boards[i - 1] - 24;
        s.areas.push_back(shelfArea(shelfX0, shelfX1, boards[i] - 6, 105, room, 0.55));
    }
    // One box covers all the boards with 200 pixels above the top one, where the things on it
    // stand, and 70 below the lowest. The window's box is added only if a window is painted, so
    // the layout without one leaves that stretch of wall free.
    std::vector<Box> avoid = {{shelfX0 - 60, boards.front() - 200, shelfX1 + 60, boards.back() + 70}};
    if (window) avoid.push_back({winX - 80, 0, winX + winW + 80, winY + winH + 80});
    s.areas.push_back(wallArea(70, wallBottom - 90, 100, 0.5, avoid));
    // Things in the air keep clear of the same shelves and window as things on the wall, so the
    // list is shared by both areas.
    Area air = skyArea(50, H * 0.3, 70, 95, 0.25);
    air.avoid = avoid;
    s.areas.push_back(air);
    s.tint = tintFor(v);
    return s;
}

// The table fills the lower half of the picture, so this room has no floor area: objects go on the
// table, on one shelf or on the wall. As in the children's room, the measurements are drawn first
// and shared by the painting and the areas.
BackdropScene buildKitchen(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    const RoomColours looks[] = {
        {0xfbeed0, 0xffffff, Wallpaper::Tiles}, {0xe3f1e8, 0xffffff, Wallpaper::Tiles},
        {0xcfe0f5, 0xeaf2fc, Wallpaper::Tiles}, {0xf0dcc0, 0xe4ccaa, Wallpaper::Planks},
        {0xfde8e0, 0xffffff, Wallpaper::Dots},  {0xe8e0f0, 0xffffff, Wallpaper::Tiles}};
    RoomColours look = looks[static_cast<size_t>(v.layout) % 6];
    double tableFar = H * rng.uniform(0.47, 0.51);
    double winX = rng.uniform(W * 0.55, W * 0.72);
    double shelfX0 = rng.uniform(30, 80), shelfX1 = shelfX0 + W * 0.42, shelfY = H * 0.3;
    bool clothOn = v.layout == 0 || v.layout == 3;
    // Layout 3 has a browner top, layout 2 a pale one, and the others share one wood colour. Edge
    // and plank lines are mixed from this value, so they follow it.
    unsigned top = v.layout == 3 ? 0xb58050 : v.layout == 2 ? 0xe8e4dc : 0xd9a066;
    std::uint64_t seed = rng.next();
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        wall(cr, 0, tableFar, pal(look.wall), pal(look.pattern), look.paper);
        paint::window(cr, r, pal, winX, 36, 290, 170, pal(0xffffff));
        shelfBoard(cr, shelfX0, shelfX1, shelfY, pal(0xb07a4a));
        // The floor beside and behind the table, where its top does not reach.
        fillRect(cr, 0, tableFar, W, H - tableFar, {{0, pal(0x8a6a52)}, {1, pal(0x6e523e)}});
        // The near edge lies 40 pixels below the picture and wider than it, so the table seems to
        // run on towards the viewer and its front edge stays out of sight.
        tableTop(cr, tableFar, H + 40, W * 0.06, W * 0.94, -W * 0.08, W * 1.08, pal(top),
                 pal(mix(top, 0x000000, 0.3)), 10);
        // Planks of the table top, towards the far edge.
        setColour(cr, pal(mix(top, 0x000000, 0.25)), 0.3);
        cairo_set_line_width(cr, 2);
        // Seven lines divide the top into eight planks. Each joins the same fraction u of the far
        // and near edges, so they fan out with the table: at k = 4, u is 0.5 and both ends are at
        // 0.5 W, an upright line. The figures 0.06, 0.88, -0.08 and 1.16 repeat the edges given to
        // tableTop and must change with them.
        for (int k = 1; k < 8; ++k) {
            double u = k / 8.0;
            cairo_move_to(cr, W * 0.06 + W * 0.88 * u, tableFar);
            cairo_line_to(cr, -W * 0.08 + W * 1.16 * u, H + 40);
        }
        cairo_stroke(cr);
        if (clothOn)
            cloth(cr, tableFar + 30, H + 40, W * 0.24, W * 0.76, W * 0.14, W * 0.86, pal(0xffffff),
                  pal(v.layout == 0 ? 0xe85d5d : 0x5d8fe8));
        if (v.light == Light::Evening || v.light == Light::Night)
            lampGlow(cr, W * 0.5, tableFar - 60, 520, 0xffd890, 0.3);
    };
    // The far limit starts 30 pixels in front of the table's far edge. The near limits are 20 and
    // W - 20, because the painted near edge lies outside the picture.
    s.areas.push_back(tableArea(tableFar + 30, H - 12, W * 0.09, W * 0.91, 20, W - 20, 215, 0.7, 3.5));
    s.areas.push_back(shelfArea(shelfX0, shelfX1, shelfY - 6, 110, shelfY - 30, 0.6));
    // The window is 290 wide and ends at y = 206, so its box leaves 80 pixels on either side (winX
    // + 370) and 84 below. The shelf's box reaches up to the top of the picture, keeping hung
    // things away from what stands on it.
    s.areas.push_back(
        wallArea(70, tableFar - 70, 95, 0.35,
                 {{winX - 80, 0, winX + 370, 290}, {shelfX0 - 60, 0, shelfX1 + 60, shelfY + 70}}));
    s.tint = tintFor(v);
    return s;
}

// Two arrangements share this builder: a bookcase with two boards, or in layout 3 a fireplace
// whose mantel is the only board. The fireplace flag has to be treated alike in the painting and
// in the areas, or objects would stand on boards that are not there.
BackdropScene buildLivingRoom(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    const RoomColours looks[] = {
        {0xf1e4cf, 0xe9d8bc, Wallpaper::Stripes}, {0xd9e6e0, 0xcbdcd4, Wallpaper::Diamonds},
        {0xe8dcea, 0xdccce0, Wallpaper::Dots},    {0xf3d6c0, 0xe8c4a8, Wallpaper::Planks},
        {0xe4e8ee, 0xd6dce4, Wallpaper::Plain},   {0xdfe8d0, 0xd0dcbe, Wallpaper::Stripes}};
    RoomColours look = looks[static_cast<size_t>(v.layout) % 6];
    double wallBottom = H * rng.uniform(0.54, 0.58);
    bool caseLeft = rng.chance(0.5);
    double caseX0 = caseLeft ? W * 0.04 : W * 0.62, caseX1 = caseX0 + W * 0.34;
    double winX = caseLeft ? W * 0.58 : W * 0.1;
    bool fireplace = v.layout == 3;
    std::vector<double> boards = {wallBottom - 330, wallBottom - 180};
    // The single board lies at the top of the brickwork, which is also 170 pixels high, so it
    // serves as the mantel.
    if (fireplace) boards = {wallBottom - 170};
    // The low table lies between 42% and 70% of the way down the floor. These values place the
    // rug, the table, the area on its top and the box that keeps floor objects away.
    double tableCx = W * rng.uniform(0.4, 0.6), tableFar = wallBottom + (H - wallBottom) * 0.42,
           tableNear = wallBottom + (H - wallBottom) * 0.7;
    std::uint64_t seed = rng.next();
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        wall(cr, 0, wallBottom, pal(look.wall), pal(look.pattern), look.paper);
        if (fireplace) {
            double fx = (caseX0 + caseX1) / 2;
            setColour(cr, pal(0xa8584a));
            cairo_rectangle(cr, fx - 230, wallBottom - 170, 460, 170);
            cairo_fill(cr);
            setColour(cr, pal(0x3a2622));
            cairo_rectangle(cr, fx - 120, wallBottom - 110, 240, 110);
            cairo_fill(cr);
            lampGlow(cr, fx, wallBottom - 30, 120, 0xffa040, 0.8);
            // The flame's colour skips pal, so it stays bright in a night scene while the bricks
            // around it are changed with the rest of the room.
            setColour(cr, 0xffc04a, 0.9);
            cairo_move_to(cr, fx - 60, wallBottom - 8);
            cairo_curve_to(cr, fx - 50, wallBottom - 80, fx - 10, wallBottom - 60, fx, wallBottom - 100);
            cairo_curve_to(cr, fx + 20, wallBottom - 60, fx + 50, wallBottom - 70, fx + 60, wallBottom - 8);
            cairo_close_path(cr);
            cairo_fill(cr);
            shelfBoard(cr, fx - 250, fx + 250, boards[0], pal(0x8a5a3a));
        } else {
            // The case is painted as a full block and then a darker back is laid over it, 14
            // pixels smaller at the sides and top, which leaves the frame showing. The boards come
            // last so that they lie over the back.
            setColour(cr, pal(0x9a6a44));
            cairo_rectangle(cr, caseX0 - 14, boards.front() - 170, caseX1 - caseX0 + 28,
                            wallBottom - boards.front() + 170);
            cairo_fill(cr);
            setColour(cr, pal(mix(look.wall, 0x000000, 0.25)));
            cairo_rectangle(cr, caseX0, boards.front() - 156, caseX1 - caseX0,
                            wallBottom - boards.front() + 156);
            cairo_fill(cr);
            for (double y : boards)
                shelfBoard(cr, caseX0, caseX1, y, pal(0x9a6a44));
        }
        paint::window(cr, r, pal, winX, 50, 320, 230, pal(0xf8f8f8));
        // Curtains.
        setColour(cr, pal(v.layout % 2 ? 0xc8506a : 0x5a7ac8), 0.9);
        // The curtains are 50 pixels wide on each side of the 320 pixel window, so the whole runs
        // from winX - 50 to winX + 370.
        cairo_rectangle(cr, winX - 50, 30, 50, 280);
        cairo_rectangle(cr, winX + 320, 30, 50, 280);
        cairo_fill(cr);
        setColour(cr, pal(0xffffff));
        cairo_rectangle(cr, 0, wallBottom - 18, W, 18);
        cairo_fill(cr);
        if (v.layout == 4)
            tileFloor(cr, wallBottom, pal(0xe8e4dc), pal(0xc8c0b4), W * 0.5);
        else
            woodFloor(cr, wallBottom, pal(0xc8925a), pal(0xa0703e), W * r.uniform(0.35, 0.65));
        rug(cr, tableCx, (tableFar + tableNear) / 2 + 20, W * 0.34, (H - wallBottom) * 0.26,
            {pal(0xb04a4a), pal(0xe8c070), pal(0xb04a4a)});
        // The low table, its legs and top.
        setColour(cr, pal(0x6a4428));
        for (double dx : {-170.0, 160.0})
            cairo_rectangle(cr, tableCx + dx, tableNear, 14, 50);
        cairo_fill(cr);
        tableTop(cr, tableFar, tableNear, tableCx - 190, tableCx + 190, tableCx - 215, tableCx + 215,
                 pal(0x9a6a44), pal(0x6a4428), 14);
        if (v.light == Light::Evening || v.light == Light::Night)
            lampGlow(cr, caseLeft ? W * 0.9 : W * 0.1, wallBottom - 200, 300, 0xffe0a0, 0.35);
    };
    Area floor = groundArea(Floor, wallBottom + 30, H - 12, 160, 0.62, 2.4);
    // Keeps floor objects from overlapping the low table. The box goes 45 pixels past the near
    // corners (260 against 215) and 70 below the near edge, which takes in the 50 pixel legs.
    floor.avoid.push_back({tableCx - 260, tableFar - 20, tableCx + 260, tableNear + 70});
    s.areas.push_back(floor);
    // The limits lie 20 pixels inside the painted top at both edges: 170 against 190 at the far
    // one, 195 against 215 at the near one.
    s.areas.push_back(tableArea(tableFar + 8, tableNear - 6, tableCx - 170, tableCx + 170, tableCx - 195,
                                tableCx + 195, 150, 0.9, 1.2));
    if (fireplace) {
        double fx = (caseX0 + caseX1) / 2;
        s.areas.push_back(shelfArea(fx - 250, fx + 250, boards[0] - 6, 105, 150, 0.6));
    } else {
        for (size_t i = 0; i < boards.size(); ++i) {
            double room = i == 0 ? 150 : boards[i] - boards[i - 1] - 24;
            s.areas.push_back(shelfArea(caseX0, caseX1, boards[i] - 6, 100, room, 0.55));
        }
    }
    // The window's box goes 60 pixels beyond the curtains on both sides and 50 below them. The
    // second box blocks the case or chimney side down to the floor.
    std::vector<Box> avoid = {{winX - 110, 0, winX + 430, 360}, {caseX0 - 60, 0, caseX1 + 60, wallBottom}};
    s.areas.push_back(wallArea(70, wallBottom - 90, 95, 0.4, avoid));
    s.tint = tintFor(v);
    return s;
}

// The shop is a wall of three full-width boards above a counter, with no floor or wall area. Its
// colours, awning and wood depend on the layout, while the arrangement stays the same.
BackdropScene buildShop(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    const unsigned walls[] = {0xf4efe4, 0xf6e2c4, 0xdcefd8, 0xfbe0ec, 0xdbe6f8, 0xf0e0c8};
    unsigned wallColour = walls[static_cast<size_t>(v.layout) % 6];
    unsigned wood = v.layout == 1 || v.layout == 5 ? 0xa8703e : 0xd8d0c4;
    // Three boards on the back wall, then the counter in front, its top seen from above.
    double counterFar = H * rng.uniform(0.66, 0.68), counterNear = H * 0.8;
    // The boards are evenly spaced from 0.07 H down, and the third lands exactly 30 pixels above
    // the counter's far edge. With counterFar at 0.67 H the spacing is (0.6 H - 30) / 3, or 0.2 H
    // - 10.
    std::vector<double> boards;
    for (int k = 1; k <= 3; ++k)
        boards.push_back(H * 0.07 + (counterFar - 30 - H * 0.07) * k / 3.0);
    double unitX0 = 26, unitX1 = W - 26;
    unsigned counterTop = v.layout == 2 ? 0xe8e2d4 : v.layout == 3 ? 0xf4c4d8 : 0xc89866;
    std::uint64_t seed = rng.next();
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        wall(cr, 0, counterFar, pal(wallColour), pal(mix(wallColour, 0x000000, 0.05)), Wallpaper::Stripes);
        // A striped awning band at the top and the shelving unit's back.
        const unsigned bands[] = {0xe24b4b, 0x3f8fd8, 0x2fa86a, 0xf0a030, 0xd84a9a, 0x8a5ad8};
        unsigned band = bands[static_cast<size_t>(v.layout) % 6];
        // Each strip is 48 pixels wide and the strips alternate, beginning with the band colour at
        // x = 0 and white at x = 48. The curve's control points lie at 54, so the scallop itself
        // hangs to about y = 50. The last strip may run past the right edge.
        for (double x = 0; x < W; x += 48) {
            setColour(cr, pal(static_cast<int>(x / 48) % 2 ? 0xffffff : band));
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + 48, 0);
            cairo_line_to(cr, x + 48, 40);
            cairo_curve_to(cr, x + 36, 54, x + 12, 54, x, 40);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        setColour(cr, pal(mix(wood, 0x000000, 0.35)));
        cairo_rectangle(cr, unitX0 - 10, H * 0.065, unitX1 - unitX0 + 20, counterFar - H * 0.065);
        cairo_fill(cr);
        setColour(cr, pal(mix(wallColour, 0x000000, 0.12)));
        cairo_rectangle(cr, unitX0, H * 0.075, unitX1 - unitX0, counterFar - H * 0.075);
        cairo_fill(cr);
        for (double y : boards)
            shelfBoard(cr, unitX0, unitX1, y, pal(wood));
        tableTop(cr, counterFar, counterNear, -10, W + 10, -40, W + 40, pal(counterTop),
                 pal(mix(counterTop, 0x000000, 0.3)), 12);
        // The counter's front, in panels.
        fillRect(cr, 0, counterNear + 12, W, H - counterNear - 12,
                 {{0, pal(mix(counterTop, 0x000000, 0.22))}, {1, pal(mix(counterTop, 0x000000, 0.35))}});
        setColour(cr, pal(mix(counterTop, 0x000000, 0.45)), 0.5);
        cairo_set_line_width(cr, 3);
        // Panels are 200 wide and repeat every 240, the first from x = 20 to 220, which leaves 40
        // between them. The height is chosen so that they end 14 pixels above the bottom of the
        // picture.
        for (double x = 120; x < W; x += 240) {
            cairo_rectangle(cr, x - 100, counterNear + 30, 200, H - counterNear - 44);
        }
        cairo_stroke(cr);
        if (v.light == Light::Evening || v.light == Light::Night)
            for (double x = 200; x < W; x += 340)
                lampGlow(cr, x, 70, 200, 0xffe0a0, 0.35);
    };
    for (size_t i = 0; i < boards.size(); ++i) {
        // The first board measures from 0.07 H, where the spacing began, so all three shelves get
        // the same height: the spacing less 22.
        double room = (i == 0 ? boards[0] - H * 0.07 : boards[i] - boards[i - 1]) - 22;
        s.areas.push_back(shelfArea(unitX0, unitX1, boards[i] - 6, 150, room, 1.2));
    }
    // What stands on a shelf stands on the counter too, larger since it is nearer.
    Area counter = groundArea(Shelf, counterFar + 14, counterNear - 4, 200, 0.85, 1.5);
    counter.shadow = 0.24;
    s.areas.push_back(counter);
    s.tint = tintFor(v);
    return s;
}

} // namespace

// Appends to the list without clearing it. The number in each variant is the layout that the
// builder tests and uses to pick colours, so renumbering one changes its furniture as well as its
// look: the fireside has its fireplace only because it is layout 3. A variant may end with object
// sets of its own, joined with |.
void addIndoorThemes(std::vector<Theme>& t) {
    using L = Light;
    using S = Season;
    using Wx = Weather;
    t.push_back({"children's room",
                 Toys,
                 buildKidsRoom,
                 {{"blue room with a window", L::Noon, S::Summer, Wx::Clear, 0},
                  {"pink room at bedtime", L::Evening, S::Summer, Wx::Clear, 1},
                  {"room of two shelves", L::Noon, S::Spring, Wx::Clear, 2},
                  {"attic room", L::Morning, S::Autumn, Wx::Clear, 3},
                  {"night light", L::Night, S::Winter, Wx::Clear, 4},
                  {"playroom on a rainy day", L::Noon, S::Autumn, Wx::Rain, 5, Sports}}});
    t.push_back({"kitchen table",
                 Kitchen,
                 buildKitchen,
                 {{"breakfast table", L::Morning, S::Summer, Wx::Clear, 0},
                  {"green kitchen", L::Noon, S::Spring, Wx::Clear, 1},
                  {"blue tiles", L::Noon, S::Summer, Wx::Clear, 2, Bakery},
                  {"country kitchen at dusk", L::Evening, S::Autumn, Wx::Clear, 3},
                  {"rosy kitchen", L::Noon, S::Summer, Wx::Rain, 4, Sweets},
                  {"supper by lamplight", L::Night, S::Winter, Wx::Clear, 5}}});
    t.push_back({"living room",
                 Home,
                 buildLivingRoom,
                 {{"sunny living room", L::Noon, S::Summer, Wx::Clear, 0},
                  {"evening in", L::Evening, S::Autumn, Wx::Clear, 1},
                  {"reading corner", L::Noon, S::Spring, Wx::Clear, 2, Study},
                  {"winter fireside", L::Night, S::Winter, Wx::Snow, 3},
                  {"study", L::Morning, S::Autumn, Wx::Clear, 4, Study},
                  {"rainy afternoon", L::Noon, S::Autumn, Wx::Rain, 5}}});
    // The theme itself names no object set, so each shop variant has to bring its own.
    t.push_back({"shop",
                 0,
                 buildShop,
                 {{"grocery", L::Noon, S::Summer, Wx::Clear, 0, Grocery},
                  {"bakery", L::Morning, S::Summer, Wx::Clear, 1, Bakery | Sweets},
                  {"flower shop", L::Noon, S::Spring, Wx::Clear, 2, Flowers | Garden},
                  {"sweet shop", L::Noon, S::Summer, Wx::Clear, 3, Sweets | Bakery},
                  {"toy shop", L::Noon, S::Summer, Wx::Clear, 4, Toys},
                  {"market at dusk", L::Evening, S::Autumn, Wx::Clear, 5, Grocery | Bakery}}});
}

} // namespace assetgen::pictures
