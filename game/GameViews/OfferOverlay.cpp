/*
 * Shows a modal popup with one of three lists of offers and carries out the tapped one. rowsFor
 * describes the rows as data, buildRow draws each according to its kind, and onRow pays for it by
 * purchase, rewarded video or exchange of currencies. After a successful deal the rows are thrown
 * away and built again, which brings prices and affordability up to date, while the frame, header
 * and close button stay. Purchases and videos answer later, when the overlay may be gone, so their
 * callbacks hold it weakly and check that it is still shown.
 */
#include "GameViews/OfferOverlay.h"

#include "GameModel/Ads.h"
#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "GameModel/Purchases.h"
#include "GameModel/Sounds.h"
#include "GameViews/GameListTile.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"

#include <cstdlib>

DESIGN_SCENE_REGISTER(OfferOverlay, "GameViews.OfferOverlay");

namespace {

constexpr double popupWidth = 611.52;
// Rows follow each other every 150 points, which leaves a gap of 10 between them.
constexpr double rowWidth = 611.52, rowHeight = 140, rowFrameWidth = 527.5;
constexpr double rowPitch = 150;
constexpr double iconSize = 150;
// The x values count from the row's centre. With the frame 527.5 wide, the icon is centred at
// -218.75, the amount starts at -133.75 and the price button is centred at 168.75.
constexpr double iconX = -rowFrameWidth / 2 + 45;
constexpr double amountX = -rowFrameWidth / 2 + 130; // where "+N" starts
constexpr double priceX = rowFrameWidth / 2 - 95;    // centre of the price button

std::string currencyTitle(const std::string& id, int64_t amount) {
    const auto localize = [](const std::string& key) { return locales.text(key); };
    // The model's own entry for the currency is preferred; without a model or an entry, a
    // temporary Economy with the same id supplies the title.
    if (GameModel* model = designScene::model())
        if (const Economy* e = model->_economyManager.getEconomy(id)) return e->title(amount, localize);
    return Economy(id, 0).title(amount, localize);
}

std::string currencyImage(const std::string& id) {
    if (GameModel* model = designScene::model())
        if (const Economy* e = model->_economyManager.getEconomy(id)) return e->imageFile();
    return Economy(id, 0).imageFile();
}

// "+N" in 50 points and the currency's name in 36 after it, left-aligned at x; the name shrinks to
// end before `right`, where the row's button begins.
void grantLine(const engine::GroupPtr& row, const std::string& currency, int64_t amount,
               designColor::Color color, double right = priceX - 75) {
    // The amount is created first because its measured width decides where the name begins.
    auto plus = designText::defaultText({.group = row,
                                         .text = "+" + std::to_string(amount),
                                         .x = amountX,
                                         .y = -4,
                                         .fontSize = 50,
                                         .fillColor = color,
                                         .anchorX = 0});
    // The name may fill the space up to `right` less 8 points. By default `right` is 168.75 - 75 =
    // 93.75, the button's left edge; an amount 100 wide puts the name at -23.75 and leaves it
    // 109.5.
    designText::defaultText({.group = row,
                             .text = currencyTitle(currency, amount),
                             .x = amountX + plus->width() + 10,
                             .y = 0,
                             .fontSize = 36,
                             .anchorX = 0,
                             .maxWidth = right - (amountX + plus->width() + 10) - 8});
}

} // namespace

// Price amounts are negative and grants positive, since both go through the same performEconomy
// call. Purchase rows name only a catalogue key, because what they give and cost comes from the
// catalogue; video rows have a grant and no price; exchange rows need both.
std::vector<OfferOverlay::Row> OfferOverlay::rowsFor(const std::string& listName) {
    using K = Row::Kind;
    if (listName == "hints")
        return {{.kind = K::purchase, .icon = "hints_100", .iapKey = "hints_100_sale", .sale = true},
                {.kind = K::purchase, .icon = "hints_10", .iapKey = "hints_10"},
                {.kind = K::video, .icon = "hints_1", .grant = {{"loupe", 1}}}};
    // Five keys together cost 450 coins, against 500 for five single ones.
    if (listName == "keys")
        return {{.kind = K::purchase, .icon = "keys_10", .iapKey = "keys_10"},
                {.kind = K::exchange, .icon = "keys_5", .price = {{"coin", -450}}, .grant = {{"key", 5}}},
                {.kind = K::exchange, .icon = "keys_1", .price = {{"coin", -100}}, .grant = {{"key", 1}}},
                {.kind = K::purchase, .icon = "coins_600", .iapKey = "coins_600"}};
    // Any other name ends here, so this list doubles as the fallback.
    return {{.kind = K::purchase, .icon = "hints_100", .iapKey = "hints_100"},
            {.kind = K::purchase, .icon = "coins_600", .iapKey = "coins_600"},
            {.kind = K::exchange, .icon = "hints_1", .price = {{"coin", -100}}, .grant = {{"loupe", 1}}},
            {.kind = K::video, .icon = "hints_1", .grant = {{"loupe", 1}}}};
}

// Finds a catalogue entry by key, or gives null while there is no catalogue or no such key. The
// pointer leads into the catalogue itself, so it is looked up afresh for each build and each tap
// and not kept in the overlay.
const IapEntry* OfferOverlay::entry(const std::string& key) const {
    if (!purchases._iaps) return nullptr;
    for (const auto& e : *purchases._iaps)
        if (e.key == key) return &e;
    return nullptr;
}

void OfferOverlay::onCreate(const CreateEvent& event) {
    onShowModal();
    // Cleared so that a scene created again after a close can be closed again.
    closing_ = false;
    // The pointer form of any_cast gives null for data of another type, where the reference form
    // would throw.
    const auto* data = std::any_cast<designScene::OverlayViewData>(&event.params.viewData);
    listName_ = data ? data->name : "";
    if (listName_ != "hints" && listName_ != "keys" && listName_ != "shop") {
        utils::printLine("OfferOverlay: no list \"" + listName_ + "\", showing the shop");
        listName_ = "shop";
    }

    // The hints list has three rows and fits the small popup; the other two have four and need the
    // big one.
    const bool small = listName_ == "hints";
    const double popupHeight = small ? 681.2 : 782.6;
    content_ = engine::Group::create();
    content_->setY(small ? -150 : -97);
    mainView->insert(content_);
    designImage::newImage({.group = content_,
                           .image = designImage::interfacePath(small ? "popupsmall.png" : "popupbig.png"),
                           .width = popupWidth,
                           .height = popupHeight});
    // The popup is centred in content_, so its top edge is at minus half its height, -391.3 for
    // the big one. The header, the close button and the rows are placed from there.
    const double top = -popupHeight / 2;
    const auto header = gameListTile::headerImage(small                 ? "hintsImage"
                                                  : listName_ == "keys" ? "keysImage"
                                                                        : "shophelpImage");
    if (!header.path.empty())
        designImage::newImage({.group = content_,
                               .image = header.path,
                               .width = header.width / 2,
                               .height = header.height / 2,
                               .y = top + header.y});
    // The button lives inside the overlay, so its callback holds the overlay weakly to avoid a
    // cycle.
    std::weak_ptr<DesignScene> weak = weak_from_this();
    designButton::newButton({.group = content_,
                             .x = popupWidth / 2 - 40,
                             .y = top + 40,
                             .width = 75,
                             .height = 75,
                             .image = designImage::interfacePath("close.png"),
                             .onRelease =
                                 [weak](DesignButton&) {
                                     if (auto self = std::static_pointer_cast<OfferOverlay>(weak.lock()))
                                         self->close();
                                 },
                             .name = "shop.close"});
    // This has to be known before createSubView places the rows. In the big popup with the
    // fallback of 70, the first row is at -391.3 + 70 + 130 = -191.3 and the fourth at 258.7, its
    // lower edge at 328.7 and so inside the frame.
    firstRowY_ = top + (header.y > 0 ? header.y : 70) + 130;
    createSubView();
}

void OfferOverlay::close() {
    if (closing_) return; // one close, so the opener hears "onClose" once
    closing_ = true;
    sounds.playSound({.key = "closeTap"});
    onHideModal();
}

void OfferOverlay::rebuildIfShown(const std::weak_ptr<DesignScene>& weak) {
    // The callers are late callbacks, so the overlay may be destroyed; the cast then passes the
    // null on and the next test stops.
    auto self = std::static_pointer_cast<OfferOverlay>(weak.lock());
    // An overlay that still exists may have lost its view or its rows, and building into those
    // would be pointless, so all are checked first.
    if (self && self->view() && self->rows_ && !self->rows_->isRemoved()) self->createSubView();
}

// Replaces the whole set of rows instead of updating single ones. The states are cleared with the
// group, so they describe only the rows now shown, and firstRowY_ and content_ must already be
// set.
void OfferOverlay::createSubView() {
    if (rows_) rows_->removeSelf();
    rows_ = engine::Group::create();
    content_->insert(rows_);
    rowStates_.clear();
    ++builds_;
    const auto rows = rowsFor(listName_);
    // Row numbers start at 1, so the first button is named "shop.row.1" and its state is at index
    // 0.
    for (size_t i = 0; i < rows.size(); ++i)
        buildRow(rows[i], static_cast<int>(i) + 1, firstRowY_ + rowPitch * static_cast<double>(i));
}

void OfferOverlay::buildRow(const Row& row, int index, double y) {
    GameModel* model = designScene::model();
    RowState state{.kind = row.kind, .sale = row.sale};
    std::weak_ptr<DesignScene> weak = weak_from_this();
    // The callback takes its own copy of the row, because the list it comes from is local to
    // createSubView and is gone before any tap.
    auto button = designButton::gameNullButton(
        {.group = rows_,
         .y = y,
         .width = rowWidth,
         .height = rowHeight,
         .onRelease =
             [weak, row](DesignButton&) {
                 if (auto self = std::static_pointer_cast<OfferOverlay>(weak.lock())) self->onRow(row);
             },
         .name = "shop.row." + std::to_string(index)});
    auto g = button->buttonGroup;
    designImage::newImage({.group = g,
                           .image = designImage::interfacePath("popupbutton.png"),
                           .width = rowFrameWidth,
                           .height = rowHeight});
    designImage::newImage({.group = g,
                           .image = designImage::interfacePath(row.icon + ".png"),
                           .width = iconSize,
                           .height = iconSize,
                           .x = iconX});

    switch (row.kind) {
    case Row::Kind::purchase: {
        // Without a catalogue entry the row is still drawn, but with no grant and no price; a tap
        // on it is only logged by onRow.
        const IapEntry* iap = entry(row.iapKey);
        const designColor::Color color = index == 1 ? designColor::yellow : designColor::lightYellow;
        if (iap)
            for (const auto& [currency, amount] : iap->products_economy) {
                grantLine(g, currency, amount, color);
                state.grantText = "+" + std::to_string(amount);
            }
        state.priceText = iap ? iap->localizedPrice : "";
        designImage::newImage({.group = g,
                               .image = designImage::interfacePath("button_green_mini.png"),
                               .width = 150,
                               .height = 50,
                               .x = priceX});
        designText::defaultText({.group = g,
                                 .text = state.priceText,
                                 .x = priceX,
                                 .y = -2,
                                 .fontSize = 24,
                                 .align = engine::TextAlign::Center,
                                 .maxWidth = 136});
        // The badge sits on the button's lower right corner: the button reaches 75 to the right
        // and 25 down from its centre, and the badge is drawn in by 12 and 4 from there.
        if (row.sale)
            designImage::newImage({.group = g,
                                   .image = designImage::interfacePath("lb_25.png"),
                                   .width = 55,
                                   .height = 45,
                                   .x = priceX + 75 - 12,
                                   .y = 25 - 4});
        break;
    }
    case Row::Kind::video: {
        // The wider button is centred at 148.75, so its left edge is at 148.75 - 102.5 = 46.25.
        // That edge is passed to grantLine as the limit, because the default one is meant for the
        // 150-wide price button.
        const double x = priceX - 20; // the video button, 205 wide
        for (const auto& [currency, amount] : row.grant) {
            grantLine(g, currency, amount, designColor::white, x - 102.5);
            state.grantText = "+" + std::to_string(amount);
        }
        designImage::newImage({.group = g,
                               .image = designImage::interfacePath("button_yel.png"),
                               .width = 205,
                               .height = 65,
                               .x = x});
        designImage::newImage({.group = g,
                               .image = designImage::interfacePath("lb_ads.png"),
                               .width = 40,
                               .height = 40,
                               .x = x - 102.5 + 32});
        // The label is split over two lines, 13 above and below the centre, and moved 20 to the
        // right to make room for the badge.
        designText::defaultText({.group = g,
                                 .text = locales.text("watch"),
                                 .x = x + 20,
                                 .y = -13,
                                 .fontSize = 24,
                                 .align = engine::TextAlign::Center,
                                 .maxWidth = 140});
        designText::defaultText({.group = g,
                                 .text = locales.text("thevideo"),
                                 .x = x + 20,
                                 .y = 13,
                                 .fontSize = 24,
                                 .align = engine::TextAlign::Center,
                                 .maxWidth = 140});
        break;
    }
    case Row::Kind::exchange: {
        // Without a model the && gives false, so the row is drawn as one that cannot be paid for.
        state.affordable =
            model && model->performEconomy({.price = row.price, .type = "checkCanSpend"}).result;
        for (const auto& [currency, amount] : row.grant) {
            grantLine(g, currency, amount, designColor::lightYellow);
            state.grantText = "+" + std::to_string(amount);
        }
        auto face = designImage::newImage({.group = g,
                                           .image = designImage::interfacePath("button_green_mini.png"),
                                           .width = 150,
                                           .height = 50,
                                           .x = priceX});
        // The button's face goes grey and the price below turns red, so the player sees why the
        // row does not react.
        if (!state.affordable) designAnimation::shader({.target = face, .value = true, .name = "greyscale"});
        // Only the first currency of the price is shown, and the price must not be empty because
        // begin() is dereferenced; the exchange rows in rowsFor have exactly one each.
        const auto& [payCurrency, payAmount] = *row.price.begin();
        // Prices are stored as negative changes, so -450 is shown as 450.
        state.priceText = std::to_string(std::llabs(payAmount));
        auto amount =
            designText::defaultText({.group = g,
                                     .text = state.priceText,
                                     .y = -2,
                                     .fontSize = 24,
                                     .fillColor = state.affordable ? designColor::white : designColor::red,
                                     .anchorX = 0,
                                     .glowFillColor = state.affordable ? std::optional<designColor::Color>{}
                                                                       : designColor::lightBlack});
        const double iconW = 42.35, gap = 6;
        // Centres the amount and the coin icon as one block on the button. An amount 40 wide makes
        // a block of 40 + 6 + 42.35 = 88.35, which starts at 168.75 - 44.175 = 124.575. The text
        // is created without x because its width is needed first.
        const double left = priceX - (amount->width() + gap + iconW) / 2;
        amount->setX(left);
        designImage::newImage({.group = g,
                               .image = currencyImage(payCurrency),
                               .width = iconW,
                               .height = 45.5,
                               .x = left + amount->width() + gap + iconW / 2});
        // A row that cannot be paid for is disabled as a whole; the next rebuild checks it again.
        button->setEnabled(state.affordable);
        state.enabled = state.affordable;
        break;
    }
    }
    // States are added in the order of building, so they line up with the rows on screen.
    rowStates_.push_back(state);
}

void OfferOverlay::onRow(const Row& row) {
    GameModel* model = designScene::model();
    std::weak_ptr<DesignScene> weak = weak_from_this();
    switch (row.kind) {
    case Row::Kind::purchase: {
        // The entry is looked up again at the tap, so a catalogue that changed after the row was
        // drawn is respected.
        const IapEntry* iap = entry(row.iapKey);
        if (!iap) {
            utils::printLine("OfferOverlay: no catalogue entry " + row.iapKey);
            return;
        }
        // The game model grants the pack on the same transaction; the rows only follow.
        purchases.doPurchase({.iap = iap, .callback = [weak](const TransactionResult& result) {
                                  // Only an activated transaction changes what the rows show;
                                  // after any other result they stay as they are.
                                  if (result.activate) rebuildIfShown(weak);
                              }});
        break;
    }
    case Row::Kind::video: {
        // The callback runs after onRow has returned, so it needs its own copy of the grant and
        // not the reference to the row.
        const EconomyPrice grant = row.grant;
        ads.showRewardedVideo({.callback = [weak, grant](const AdResult& result) {
            // A video that brought no reward changes nothing and leaves the rows alone.
            if (!result.reward) return;
            // A watched video pays even when the shop has gone meanwhile, and is saved at once.
            if (GameModel* m = designScene::model()) m->performEconomy({.price = grant, .saveGame = true});
            rebuildIfShown(weak);
        }});
        break;
    }
    case Row::Kind::exchange:
        // The price is taken first, and a refusal stops here before anything is granted. The
        // balance is tested again although the row was enabled, since it may have changed after
        // the row was drawn.
        if (!model || !model->performEconomy({.price = row.price}).result) return;
        // Saving is asked for with the grant and not with the payment, so the save is made when
        // both sides of the exchange are in place.
        model->performEconomy({.price = row.grant, .saveGame = true});
        // The payment can put other rows out of reach: 500 coins less 450 leaves 50, and then the
        // row for 100 has to be disabled too.
        createSubView();
        break;
    }
}
