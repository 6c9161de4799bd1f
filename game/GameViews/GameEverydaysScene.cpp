/*
 * Builds the daily pictures list once, when the scene is created, and turns taps on its tiles into
 * a game or an alert. Each question from the model's day manager becomes one grid tile; its state
 * is settled first, stored in tiles_ and copied into the tile's tap handler, so the drawn tile and
 * its tap agree. An open tile sets the question index and moves to the game scene, while a locked
 * one shows its lock text in an alert. Reaching the manager can itself start a daily game on the
 * shared model.
 */
#include "GameViews/GameEverydaysScene.h"

#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "GameViews/AlertOverlay.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designText.h"
#include "Utils/times.h"

#include <cmath>

DESIGN_SCENE_REGISTER(GameEverydaysScene, "GameViews.GameEverydaysScene");

std::string GameEverydaysScene::lockText(int days) {
    if (days == 0) return locales.text("unlocktoday");
    if (days == 1) return locales.text("unlocktotomo");
    return locales.text("unlockin") + " " + std::to_string(days) + " " + locales.text("days");
}

// Null only without a model, so callers test the result. Although const, it can replace the
// model's current game.
QuestionDayManager* GameEverydaysScene::manager() const {
    GameModel* model = designScene::model();
    if (!model) return nullptr;
    // The menu starts a daily game before it opens this list; any other way in starts one here, so
    // a tapped tile plays as a daily picture.
    if (model->_gameSceneModel.gameQuestionManager() != &model->_questionDayManager)
        model->_gameSceneModel.newGame({.gameType = model->_gameSceneModel.gameTypeByName("days")});
    return &model->_questionDayManager;
}

void GameEverydaysScene::onCreate(const CreateEvent&) {
    buildList();
    gameListTile::setPanelType(*this, "everydaysscene");
}

void GameEverydaysScene::buildList() {
    list_ = gameListTile::newList(
        {.group = view(), .headerKey = "everydayImage", .panelHeight = gameListTile::panelHeight()});
    tiles_.clear();
    QuestionDayManager* days = manager();
    // Without a model the list is empty, and the coming-soon tile then takes cell 0.
    const auto questions = days ? days->getQuestions() : std::vector<std::shared_ptr<QuestionDay>>{};
    std::weak_ptr<DesignScene> weak = weak_from_this();
    int cell = 0;
    for (const auto& q : questions) {
        const int i = cell + 1;
        const int d = times::daysBetweenDatesRelative(q->openDate());
        // Has to run before the state below is built, since that reads isOpen(). A count of 0 does
        // not open the picture: unless it is already open, it stays locked with the "today" text.
        if (d < 0) q->setOpen(true);
        TileState state{.day = i,
                        .open = q->isOpen(),
                        .daysLeft = d,
                        .lockText = q->isOpen() ? "" : lockText(d),
                        .played = q->getPlaysAmount() > 0};
        tiles_.push_back(state);
        const auto tile = gameListTile::newTile(
            {.group = list_.scrollView->content(),
             .centre = gameListTile::cellCentre(list_, cell),
             .title = locales.textWithNumber("day", i, ""),
             .preview = q->questionImageFileSmall().value_or(""),
             .locked = !state.open,
             .progress = state.played ? 1 : 0,
             .progressOf = 1,
             .name = "days.tile." + std::to_string(i),
             .action =
                 [weak, state] {
                     // The handler holds the scene weakly, because the scene owns the list the
                     // handler lives in. The state is a copy, so it does not depend on tiles_,
                     // whose elements may move as it grows.
                     if (auto self = std::static_pointer_cast<GameEverydaysScene>(weak.lock()))
                         self->tileAction(state);
                 },
             .scroll = list_.scrollView});
        if (!state.open)
            designText::newText(
                {.group = tile.group,
                 .text = state.lockText,
                 .x = 0,
                 .y = gameListTile::tileHeight / 2 - 30 + designFont::titleFont.platformSpec().y,
                 .font = designFont::titleFont,
                 .fontSize = 24,
                 .align = engine::TextAlign::Center,
                 .fillColor = designColor::brown,
                 .maxWidth = gameListTile::tileWidth - 30});
        ++cell;
    }
    // By now cell equals the number of pictures: after 5 of them the extra tile goes to cell 5, on
    // the right of the third row, and the footer starts below that same row.
    gameListTile::newComingSoonTile(list_.scrollView->content(), gameListTile::cellCentre(list_, cell),
                                    "comingsoon1.jpg");
    list_.addFooterView(
        {.height = std::abs(designDisplay::safeOriginY) + 200, .y = gameListTile::rowBottom(list_, cell)});
}

void GameEverydaysScene::tileAction(const TileState& tile) {
    if (tile.open) {
        // Counts from 1, as the tile titles do.
        if (QuestionDayManager* days = manager()) days->setQuestionIndex(tile.day);
        openScene({.name = "GameScene", .effect = designScene::Effect::ZoomInOutFade});
        return;
    }
    // Refused (and nothing shown) while another overlay is open.
    designScene::SceneCreateParams params;
    params.parent = weak_from_this();
    params.viewData = AlertViewData{.name = "daysclosealert", .text = tile.lockText};
    openScene({.name = "AlertOverlay", .isModal = true, .params = std::move(params)});
}

void GameEverydaysScene::deviceBackButtonCallback() {
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}
