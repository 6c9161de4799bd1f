// screen_audit.h — what a player can tap and read on the screen shown now, checked through the
// driver's `controls` and `texts`: every control takes taps over at least 88 × 88 canvas units and
// a tap at its centre reaches it, the controls the screen must offer are among them (so an empty
// list cannot pass), and no text renders under 24 canvas units.
//
//   auditScreen(game, "menu", {"menu.start", "panel.settings"});
//   auditScreen(game, "bonus", {"bonus.tile.*"});   // a trailing * matches any name with that start
#pragma once

#include "game_session.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace screenaudit {

inline constexpr double minTouch = 88; // canvas units each way
inline constexpr double minText = 24;  // canvas units, the rendered font size

inline bool matches(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

} // namespace screenaudit

// Checks the screen; returns how many controls and texts it looked at, for the caller's figures.
struct AuditCount {
    size_t controls = 0, texts = 0;
};

inline AuditCount auditScreen(GameSession& game, const std::string& screen,
                              const std::vector<std::string>& expected) {
    using Json = nlohmann::json;
    AuditCount count;
    const Json controls = game.send("controls");
    EXPECT_TRUE(controls.value("ok", false)) << screen << ": " << controls.dump();
    std::vector<std::string> names;
    for (const Json& c : controls.value("controls", Json::array())) {
        const std::string name = c["name"];
        names.push_back(name);
        ++count.controls;
        const Json& touch = c["touch"];
        if (!touch.is_object()) {
            ADD_FAILURE() << screen << ": " << name << " takes taps but reports no touch area";
            continue;
        }
        // A float's rounding either way of the exact 88.
        EXPECT_GE(touch["width"].get<double>(), screenaudit::minTouch - 0.01) << screen << ": " << c.dump();
        EXPECT_GE(touch["height"].get<double>(), screenaudit::minTouch - 0.01) << screen << ": " << c.dump();
    }
    for (const std::string& want : expected) {
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || screenaudit::matches(want, n);
        EXPECT_TRUE(seen) << screen << ": no control " << want
                          << " takes a tap at its centre (controls: " << testing::PrintToString(names) << ")";
    }
    const Json texts = game.send("texts");
    EXPECT_TRUE(texts.value("ok", false)) << screen << ": " << texts.dump();
    // An outlined text is drawn as several copies: each small one is told once.
    std::set<std::string> small;
    for (const Json& t : texts.value("texts", Json::array())) {
        ++count.texts;
        if (t["size"].get<double>() >= screenaudit::minText - 0.01) continue;
        const std::string what = t["owner"].get<std::string>() + " \"" + t["text"].get<std::string>() +
                                 "\" at " + std::to_string(t["size"].get<double>());
        if (small.insert(what).second)
            ADD_FAILURE() << screen << ": text under 24: " << what << " " << t.dump();
    }
    EXPECT_GT(count.texts, 0u) << screen << ": no text at all";
    return count;
}
