/*
 * Shows progress as a row of slots, each a pair of stacked images: an unlit star that stays and a
 * lit one that starts hidden, so lighting a slot only reveals an image. newGame() lays everything
 * out around the group's origin, startQuestion() takes the title from the model's current game
 * type, and performAnswer() lights the slot whose number equals the count of finds. Callers number
 * slots from 1, the vectors from 0.
 */
#include "GameViews/GameStarsView.h"

#include "BusinessLayer/Managers/QuestionManagerBase.h"
#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"

#include "engine/utf8.h"

namespace {

constexpr double starWidth = 48, starHeight = 45;
constexpr double titleY = -60;   // the title's centre above the row's
constexpr double titleSize = 40; // font size

} // namespace

std::shared_ptr<GameStarsView> GameStarsView::newGame(const GameStarsViewNewGameArgs& args) {
    std::shared_ptr<GameStarsView> v(new GameStarsView());
    v->gameScene_ = args.gameScene;
    v->view_ = newPlayGroup(v->gameScene_);

    v->title_ = designText::defaultText({.group = v->view_, .text = " ", .y = titleY, .fontSize = titleSize});
    for (int i = 0; i < slots; ++i) {
        // Centres the row on x 0: with six slots 53 points apart, the stars run from -132.5 to
        // 132.5.
        const double x = (i - (slots - 1) / 2.0) * slotStep;
        v->starsOff_.push_back(designImage::newImage({.group = v->view_,
                                                      .image = designImage::interfacePath("star-off.png"),
                                                      .width = starWidth,
                                                      .height = starHeight,
                                                      .x = x}));
        auto on = designImage::newImage({.group = v->view_,
                                         .image = designImage::interfacePath("star-on.png"),
                                         .width = starWidth,
                                         .height = starHeight,
                                         .x = x});
        on->setVisible(false);
        v->starsOn_.push_back(on);
    }
    return v;
}

GameStarsView::~GameStarsView() {
    if (view_) view_->removeSelf();
}

// The arguments are not used; type and index come from the model. A type without titleStars leaves
// the title as it was.
void GameStarsView::startQuestion(const GameStarsViewStartQuestionArgs&) {
    GameModel* model = designScene::model();
    if (!model) return;
    const GameTypeDescriptor* type = model->_gameSceneModel.gameType();
    if (!type || !type->titleStars) return;
    const QuestionManagerBase* manager = model->_gameSceneModel.gameQuestionManager();
    const int index = manager ? manager->getQuiestionIndex() : 0;
    titleText_ = engine::utf8::upper(locales.textWithNumber(*type->titleStars, index));
    if (title_) title_->setText(titleText_);
}

// Converted at the time of the call, so the point follows the group if it has been moved. A slot
// out of range gives the group's origin.
engine::Point GameStarsView::starOnPosition(int slot) const {
    if (slot < 1 || slot > static_cast<int>(starsOn_.size()))
        return view_ ? view_->localToContent(0, 0) : engine::Point{};
    const auto& star = starsOn_[static_cast<size_t>(slot - 1)];
    return star->localToContent(0, 0);
}

void GameStarsView::performAnswer(const GameStarsViewPerformAnswerArgs& args) {
    if (args.rights < 1 || args.rights > static_cast<int>(starsOn_.size())) return;
    starsOn_[static_cast<size_t>(args.rights - 1)]->setVisible(true);
}

bool GameStarsView::isLit(int slot) const {
    if (slot < 1 || slot > static_cast<int>(starsOn_.size())) return false;
    return starsOn_[static_cast<size_t>(slot - 1)]->isVisible();
}

// Drops only the title; the stars stay until the destructor removes the group.
void GameStarsView::release() {
    if (title_) title_->removeSelf();
    title_.reset();
}
