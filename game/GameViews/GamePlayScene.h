// GamePlayScene.h — what the play views (pictures, loupe button, star row, countdown) ask of the
// play scene that holds them. GameScene and GameSceneOnline implement it; tests use a small fake.
// The views draw on the engine the toolkit is attached to (designScene::boundEngine) and read the
// game model through designScene::model().
#pragma once

#include "engine/display.h"

#include <memory>

class GameZoneObject;

// One judged tap of the local player on a picture.
struct GameViewTapAnswerArgs {
    bool isRight = false;
    std::shared_ptr<GameZoneObject> rightObject; // the zone found; null for a wrong tap
};

class GamePlayScene {
public:
    virtual ~GamePlayScene() = default;

    // The group the views are inserted into (the scene's view).
    virtual engine::GroupPtr playView() = 0;

    // A tap on a picture, already judged right or wrong by the picture pair view.
    virtual void gameViewTapAnswer(const GameViewTapAnswerArgs& args) = 0;
    // A release of the loupe button (single-player scene only).
    virtual void loupeViewTap() {}
};

// A new group inside the scene's view, for one of its views.
inline engine::GroupPtr newPlayGroup(GamePlayScene* scene) {
    auto group = engine::Group::create();
    if (scene)
        if (auto parent = scene->playView()) parent->insert(group);
    return group;
}
