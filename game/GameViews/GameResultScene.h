// GameResultScene.h — what follows a completed picture in every game type: a victory title with six
// stars (or, in a lost duel, a defeat title), the completed picture with its differences circled,
// the progress within the set of six, and the reward of six coins flying one by one into the top
// panel. Replayed daily and bonus pictures pay only for a watched rewarded video. The picture is
// marked completed in its manager as the scene is built.
//
// resultVariant is the table of the seven cases on its own, tested without a screen.
#pragma once

#include <string>

struct ResultVariant {
    enum class AfterStars {
        payStars,           // pay the coins; the main button shows when the set progress has filled
        payStarsThenButton, // pay the coins, then show the main button
        replayOffer,        // "replayreward", then the main button and the video offer
        buttonOnly,         // show the main button; nothing is paid
    };
    enum class MainAction {
        nextPicture, // the set completion scene after the sixth picture of a set, else the next picture
        menu,        // save and back to the menu
    };
    bool showProgress = false;
    AfterStars afterStars = AfterStars::buttonOnly;
    bool mainButtonPulses = false;
    MainAction mainAction = MainAction::menu;
    bool defeat = false; // a lost duel: the defeat title takes the victory title's place
};

// `gameType` is the type's name ("default", "days", "bonus", "online").
ResultVariant resultVariant(const std::string& gameType, bool replay, bool botWon);
