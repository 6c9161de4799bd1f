// GameQuestion.h — the picture being played: the level object with the calls the play screens use.
#pragma once

#include "BusinessLayer/Question.h"

#include <memory>
#include <string>
#include <vector>

class GameQuestion {
public:
    explicit GameQuestion(std::shared_ptr<Question> question) : question_(std::move(question)) {}

    const std::shared_ptr<Question>& question() const { return question_; }
    // true: the "_a" picture (the upper one), false: the "_b" picture.
    std::string questionImageFile(bool pictureA) const { return question_->questionImageFile(pictureA); }
    const std::vector<QuestionZone>& questionZones() const { return question_->questionZones(); }
    int getPlaysAmount() const { return question_->getPlaysAmount(); }

private:
    std::shared_ptr<Question> question_;
};
