// GameListTile.h — what the daily pictures list and the bonus groups list share: the full-screen
// list scroller with its header image, the two-column grid of 312.5 × 270 tiles, the tile itself
// (frame, preview, green band with the arched title, play or lock icon) and the card touch that
// hands a vertical drag to the list.
#pragma once

#include "Utils/Design/designButton.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designScroll.h"

#include "engine/display_objects.h"

#include <functional>
#include <memory>
#include <string>

namespace gameListTile {

inline constexpr double tileWidth = 312.5, tileHeight = 270; // canvas units
inline constexpr double columnGap = 40, rowGap = 20;
inline constexpr double dragToScroll = 10; // vertical move (canvas units) that hands a touch to the list

// The list of a list scene: a scroller over the whole visible screen, with its header spacer (top
// panel height plus the header image) holding the localised header image of `headerKey`.
// Sets the top panel's type for a list scene, whose topPanelTap then hears the panel's taps.
void setPanelType(DesignScene& scene, const std::string& type);
// The top panel's height, or its row height while there is no panel.
double panelHeight();

struct ListParams {
    engine::GroupPtr group; // the scene's view
    std::string headerKey;  // "everydayImage", "bonusImage"
    double panelHeight = 70;
};
designScroll::List newList(const ListParams& params);

// The centre of grid cell `cell` (0: top left, 1: top right, 2: second row left, …) in the content
// of `list`.
engine::Point cellCentre(const designScroll::List& list, int cell);
// The first right-hand cell after `cells` filled cells: the free right cell of the last row when
// it is half full, else the right cell of a new row.
inline int rightCellAfter(int cells) {
    return cells % 2 == 1 ? cells : cells + 1;
}
// Where the content ends below the row of `cell`.
double rowBottom(const designScroll::List& list, int cell);

// A card touch: a move of more than 10 units vertically from the start hands the touch to the
// list (the card then hears `cancelled` and does nothing); an end on the card runs `action`.
engine::ButtonHandler cardTouch(std::weak_ptr<engine::ScrollView> scroll, std::function<void()> action);

struct TileParams {
    engine::GroupPtr group; // the list's content
    engine::Point centre;
    std::string title;   // drawn arched on the green band
    std::string preview; // image path
    bool locked = false;
    bool popIcon = false; // the play icon pops in
    // Pictures of the tile played, of `progressOf`: all of them show a done mark (a green badge
    // with a tick), some of them an "n/m" plate; none or a locked tile show nothing.
    int progress = 0, progressOf = 0;
    std::string name;             // for the driver: "days.tile.3"
    std::function<void()> action; // on a tap
    std::weak_ptr<engine::ScrollView> scroll;
};

struct Tile {
    engine::GroupPtr group;
    std::shared_ptr<engine::Image> preview;
    std::shared_ptr<engine::Image> icon; // play or lock
    engine::GroupPtr mark;               // the done or "n/m" mark, named `<name>.done` / `<name>.progress`
    DesignButtonPtr button;
};

// The tile without its bottom line: a locked tile's lock text or price is added by the scene.
Tile newTile(const TileParams& params);
// Frame, the coming-soon picture and the "comsoon" text; no action.
engine::GroupPtr newComingSoonTile(const engine::GroupPtr& group, engine::Point centre,
                                   const std::string& image);

// The image path of the localised header image record under `key`, and its size; empty when
// the texts hold no such record.
struct HeaderImage {
    std::string path;
    double width = 0, height = 0;
    double y = 0; // the record's own offset, when it gives one
};
HeaderImage headerImage(const std::string& key);

} // namespace gameListTile
