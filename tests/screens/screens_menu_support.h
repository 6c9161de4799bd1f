// screens_menu_support.h — the in-process game of lists_support.h with a recording audio bound to
// the game's sounds, for the menu, top panel, settings, alert and tutorial overlay tests.
#pragma once

#include "../services/progression_support.h"
#include "lists_support.h"

#include "GameModel/Sounds.h"

#include <algorithm>
#include <string>

namespace menu_test {

class MenuFixture : public lists_test::GameFixture {
protected:
    void SetUp() override {
        lists_test::GameFixture::SetUp();
        if (HasFatalFailure()) return;
        sounds.bind(&audio);
        model->_studyManager.setStudyWithValue("completed", true);
        removePresents(); // its alert would cover every menu; the tests about it arm one
    }
    void TearDown() override {
        lists_test::GameFixture::TearDown();
        sounds.bind(nullptr);
    }

    // The menu as a player reaches it, with its opening played.
    void openMenu(double settleMs = 1600) {
        ASSERT_TRUE(designScene::gotoScene({.name = "menu"}));
        app->advance(settleMs);
    }
    void removePresents() {
        app->advance(1100); // a new event joins the running list at the ticker's next second
        auto& events = model->_timeEventManager;
        for (auto& e : events.timeEventsByCategory(model->_presentManager.category()))
            events.removeTimeEvent(e);
    }
    // The one-second present the game starts with while a daily picture is closed.
    void armPresent() {
        Json unused = Json::object();
        model->_presentManager.startGame(unused);
    }
    int openDailyPictures() const {
        const auto& days = model->_questionDayManager;
        int n = 0;
        for (size_t i = 1; i <= days.count(); ++i)
            n += days.day(i)->isOpen() ? 1 : 0;
        return n;
    }
    // Sounds played since the last mark.
    void markSounds() { mark_ = audio.played().size(); }
    int playedSinceMark(const std::string& key) const {
        const auto& p = audio.played();
        return static_cast<int>(
            std::count(p.begin() + static_cast<long>(std::min(mark_, p.size())), p.end(), key));
    }
    void backKey() {
        app->postInput(engine::InputEvent::backKey(app->nowMs()));
        app->advance(1000.0 / 60);
    }
    std::string textOf(const engine::DisplayObjectPtr& o) const {
        if (auto* t = dynamic_cast<engine::Text*>(o.get())) return t->text();
        if (auto* g = dynamic_cast<designText::OutlineText*>(o.get()))
            if (auto* m = g->mainDesignText()) return m->text();
        return {};
    }

    progression_test::RecordingAudio audio;

private:
    size_t mark_ = 0;
};

} // namespace menu_test
