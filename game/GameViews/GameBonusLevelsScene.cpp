/*
 * Builds a scrolling list with one tile per bonus group and lets the player open groups with keys
 * and play them. The list is not patched in place: showListGroup throws it away and rebuilds it
 * from the groups whenever their state or the key count may have changed. A tap goes through
 * tileAction, which plays the group, charges for it or opens the key shop. After the scene has
 * appeared, firstGroupOpening may fly a key to tile 1, and until it lands flightBlocker_ covers
 * the list; onHide clears both.
 */
#include "GameViews/GameBonusLevelsScene.h"

#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"

#include "engine/scene.h"

#include <algorithm>
#include <cmath>

DESIGN_SCENE_REGISTER(GameBonusLevelsScene, "GameViews.GameBonusLevelsScene");

namespace {

// Half the tile's height is its bottom edge, so the line sits 38 units above that edge.
constexpr double priceY = gameListTile::tileHeight / 2 - 38; // the price line of a locked tile
constexpr double keyIconSize = 60;

// A price without a "key" entry counts as 0. The amount is signed, with spending negative, so the
// tile shows its absolute value.
int64_t keyAmount(const EconomyPrice& price) {
    const auto it = price.find("key");
    return it == price.end() ? 0 : it->second;
}

} // namespace

// This is more than a getter: when the model's current question manager is not the bonus one, it
// starts a bonus game first. It returns null without a model, so callers check the result before
// they use it.
QuestionBonusManager* GameBonusLevelsScene::manager() const {
    GameModel* model = designScene::model();
    if (!model) return nullptr;
    // The menu starts a bonus game before it opens this list; any other way in starts one here.
    if (model->_gameSceneModel.gameQuestionManager() != &model->_questionBonusManager)
        model->_gameSceneModel.newGame({.gameType = model->_gameSceneModel.gameTypeByName("bonus")});
    return &model->_questionBonusManager;
}

void GameBonusLevelsScene::onCreate(const CreateEvent&) {
    showListGroup();
    gameListTile::setPanelType(*this, "bonusscene");
}

void GameBonusLevelsScene::showListGroup() {
    double scrollY = 0;
    // The scroll position has to be read before the old view is removed and list_ is overwritten
    // below. On the first build there is no scroll view and the position stays 0.
    if (list_.scrollView) {
        scrollY = list_.scrollView->scrollY(); // a rebuild keeps the player's place in the list
        list_.scrollView->removeSelf();
    }
    ++rebuilds_;
    tiles_.clear();
    list_ = gameListTile::newList(
        {.group = view(), .headerKey = "bonusImage", .panelHeight = gameListTile::panelHeight()});
    GameModel* model = designScene::model();
    QuestionBonusManager* bonus = manager();
    const auto entries = bonus ? bonus->getBonusList() : std::vector<QuestionBonusManager::BonusListEntry>{};
    std::weak_ptr<DesignScene> weak = weak_from_this();
    // Cells count from 0 and group numbers from 1: the first entry goes into cell 0 and is named
    // "bonus.tile.1". The number is also what tileAction passes to group(), so the list order and
    // the group numbers must agree.
    int cell = 0;
    for (const auto& entry : entries) {
        const int i = cell + 1;
        const auto& group = entry.group;
        const int slot = group->getQuestionIndex();
        // The slot counts from 1, so slot 1 reads element 0. The entry may be null, in which case
        // the tile gets an empty preview name.
        const auto& next = entry.questions[static_cast<size_t>(slot - 1)];
        const EconomyPrice price = group->openPrice();
        // canPay comes from a "checkCanSpend" request, which asks without charging, and it is
        // false when there is no model. The played count skips null questions.
        TileState state{
            .group = i,
            .open = group->isOpen(),
            .price = std::llabs(keyAmount(price)),
            .canPay = model && model->performEconomy({.price = price, .type = "checkCanSpend"}).result,
            .played =
                static_cast<int>(std::count_if(entry.questions.begin(), entry.questions.end(),
                                               [](const auto& q) { return q && q->getPlaysAmount() > 0; }))};
        const auto tile = gameListTile::newTile(
            {.group = list_.scrollView->content(),
             .centre = gameListTile::cellCentre(list_, cell),
             .title = locales.textWithNumber("set", i, ""),
             .preview = next ? next->questionImageFileSmall().value_or("") : "",
             .locked = !state.open,
             .popIcon = true,
             .progress = state.played,
             .progressOf = static_cast<int>(entry.questions.size()),
             .name = "bonus.tile." + std::to_string(i),
             .action =
                 [weak, i] {
                     if (auto self = std::static_pointer_cast<GameBonusLevelsScene>(weak.lock()))
                         self->tileAction(i);
                 },
             .scroll = list_.scrollView});
        if (!state.open) {
            auto line = engine::Group::create();
            line->setPosition(0, priceY);
            tile.group->insert(line);
            auto amount =
                designText::newText({.group = line,
                                     .text = std::to_string(state.price),
                                     .y = designFont::titleFont.platformSpec().y,
                                     .font = designFont::titleFont,
                                     .fontSize = 36,
                                     .fillColor = state.canPay ? designColor::brown : designColor::red,
                                     .anchorX = 0});
            const double gap = 8;
            // Centres icon, gap and number as one line. With a number 40 wide the line is 60 + 8 +
            // 40 = 108, so left is -54, the icon's centre is at -24 and the number runs from 14 to
            // 54. The number has anchorX 0, so its x is its left edge.
            const double left = -(keyIconSize + gap + amount->width()) / 2;
            auto icon = designImage::newImage({.group = line,
                                               .image = designImage::interfacePath("keys_1.png"),
                                               .width = keyIconSize,
                                               .height = keyIconSize,
                                               .x = left + keyIconSize / 2});
            amount->setX(left + keyIconSize + gap);
            // firstGroupOpening looks up "bonus.price.1" by this name to find where the key lands,
            // so the two must change together.
            icon->setName("bonus.price." + std::to_string(i));
        }
        tiles_.push_back(state);
        ++cell;
    }
    // Coming soon takes the right-hand column of the row after the last group.
    const int comingSoon = gameListTile::rightCellAfter(cell);
    gameListTile::newComingSoonTile(list_.scrollView->content(), gameListTile::cellCentre(list_, comingSoon),
                                    "comingsoon2.jpg");
    list_.addFooterView({.height = std::abs(designDisplay::safeOriginY) + 200,
                         .y = gameListTile::rowBottom(list_, comingSoon)});
    // Restored last, when the tiles and the footer are back in the content.
    if (scrollY != 0) list_.scrollView->scrollToY(scrollY);
    // The flying key stays above the new list.
    if (flightBlocker_) flightBlocker_->toFront();
}

// Reads the group again at the time of the tap instead of trusting TileState, which only describes
// the tile as it was built.
void GameBonusLevelsScene::tileAction(int groupNumber) {
    QuestionBonusManager* bonus = manager();
    GameModel* model = designScene::model();
    if (!bonus || !model) return;
    const auto group = bonus->group(groupNumber);
    if (!group) return;
    if (group->isOpen()) {
        startGroup(group);
        return;
    }
    const EconomyPrice price = group->openPrice();
    // This first request only checks, so a player short of keys is sent to the shop with nothing
    // taken.
    if (!model->performEconomy({.price = price, .type = "checkCanSpend"}).result) {
        showKeys();
        return;
    }
    // Without a type the request really charges. The group is opened only after the charge
    // succeeds, so a refusal leaves it locked.
    if (!model->performEconomy({.price = price}).result) return;
    group->setOpen(true);
    startGroup(group);
}

void GameBonusLevelsScene::startGroup(const std::shared_ptr<QuestionBonusGroup>& group) {
    QuestionBonusManager* bonus = manager();
    if (!bonus) return;
    // The manager gets its question index and current group before GameScene is opened, so the
    // choice is in place when that scene is created.
    bonus->setQuestionIndex(group->gameQuestionIndex());
    bonus->setCurrentGroup(group);
    openScene({.name = "GameScene", .effect = designScene::Effect::ZoomInOutFade});
}

void GameBonusLevelsScene::showKeys() {
    // The shop can report back after this scene has gone, so the callback holds it weakly and also
    // checks that its view still exists before rebuilding.
    std::weak_ptr<DesignScene> weak = weak_from_this();
    showOfferOverlay({.name = "keys", .parentCallback = [weak](const designScene::ParentEvent&) {
                          if (auto self = std::static_pointer_cast<GameBonusLevelsScene>(weak.lock()))
                              if (self->view()) self->showListGroup();
                      }});
}

void GameBonusLevelsScene::onShow(const PhaseEvent& event) {
    if (event.phase == engine::ScenePhase::Did) firstGroupOpening();
}

void GameBonusLevelsScene::firstGroupOpening() {
    QuestionBonusManager* bonus = manager();
    if (!bonus || tiles_.empty()) return;
    const auto first = bonus->group(1);
    if (!first || first->isOpen()) return;
    // Opened before the flight starts, not on landing. The open state also serves as the mark that
    // this was done: a later call returns at the isOpen check above. The tile keeps its lock and
    // price icon until the rebuild.
    first->setOpen(true);
    // Start point used when there is no top panel; otherwise the panel supplies the position of
    // its key counter.
    engine::Point from{.x = designDisplay::centerX + 30, .y = TopPanel::rowHeight / 2};
    if (auto* panel = topPanel::get()) from = panel->panelOnPosition("key");
    const auto icon = view()->findByName("bonus.price.1");
    if (!icon || !designScene::isAttached()) return;
    const engine::Point to = icon->localToContent(0, 0); // where it is now, after the transition
    auto& stage = designScene::boundEngine().stage();
    // The list waits for the key to land, so tile 1 is not tapped while it still shows its lock;
    // the top panel (above the scenes) stays live, so the player can still leave.
    flightBlocker_ = engine::newTouchBlocker(designDisplay::centerX, designDisplay::centerY, 40000, 40000);
    view()->insert(flightBlocker_);
    // The key flies in the stage, not in the scene's view, so both ends of its path are given in
    // content coordinates.
    auto stageGroup = std::static_pointer_cast<engine::Group>(stage.shared_from_this());
    flyingKey_ = designAnimation::flyingObject({.group = stageGroup,
                                                .start = {.x = from.x, .y = from.y},
                                                .finish = {.x = to.x, .y = to.y},
                                                .size = {.w = 120, .h = 120},
                                                .image = "keys_1.png"});
    std::weak_ptr<DesignScene> weak = weak_from_this();
    // On landing the blocker is removed first, so that the rebuild does not bring it to the front
    // again. The key is charged before the rebuild, so the new tiles work out canPay from the
    // reduced count.
    flyingKey_->start({.onComplete = [weak] {
        auto self = std::static_pointer_cast<GameBonusLevelsScene>(weak.lock());
        if (!self || !self->view()) return;
        if (self->flightBlocker_) self->flightBlocker_->removeSelf();
        self->flightBlocker_.reset();
        self->flyingKey_.reset();
        // Always one key, whatever group 1 costs; with none left group 1 stays open for free.
        if (GameModel* model = designScene::model()) model->performEconomy({.price = {{"key", -1}}});
        self->showListGroup();
    }});
}

void GameBonusLevelsScene::onHide(const PhaseEvent& event) {
    // Acts at the start of hiding, so the flight cannot land during the transition. Both pointers
    // are checked because usually no key is flying.
    if (event.phase != engine::ScenePhase::Will) return;
    if (flyingKey_) flyingKey_->stop(); // its arrival never runs: group 1 stays open, no key is taken
    flyingKey_.reset();
    if (flightBlocker_) flightBlocker_->removeSelf();
    flightBlocker_.reset();
}

void GameBonusLevelsScene::deviceBackButtonCallback() {
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}
