// gameTypes.h — the four game types: their text keys, their manager and whether a bot plays.
#pragma once

#include <optional>
#include <string>

class QuestionManagerBase;

struct GameTypeDescriptor {
    std::string name;                      // "default", "days", "bonus", "online"
    std::optional<std::string> titleStars; // text key before the picture number; none for the duel
    std::string btnResult;                 // text key of the result scene's main button
    std::string btnComplete;               // text key of the set completion scene's main button
    QuestionManagerBase* manager = nullptr;
    bool enemy = false; // a bot opponent takes part
};
