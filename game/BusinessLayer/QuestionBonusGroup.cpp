/*
 * Restores a bonus group from its saved record and reads its opening price from the level data.
 */
#include "BusinessLayer/QuestionBonusGroup.h"

#include "GameModel/ServiceConfigs.h"

std::shared_ptr<QuestionBonusGroup> QuestionBonusGroup::createNewObject(const std::string& id,
                                                                        const Json& saved, LevelData data,
                                                                        const Json* base) {
    auto g = std::make_shared<QuestionBonusGroup>(id, std::move(data), base);
    g->o_ = savedRecords::flag(saved, "o", false);
    const int64_t qi = savedRecords::wholeNumber(saved, "qi", 1);
    // The range is checked on the 64-bit value, because narrowing first would turn 4294967298 into
    // a valid-looking 2.
    g->setQuestionIndex(qi > groupSize || qi < 1 ? 1 : static_cast<int>(qi));
    return g;
}

EconomyPrice QuestionBonusGroup::openPrice() const {
    int64_t price = 0;
    // Without a record or a whole-number price the price is 0.
    if (base_ && base_->is_object()) price = savedRecords::wholeNumber(*base_, "price", 0);
    return EconomyPrice{{serviceConfigs._economy.key, price}};
}
