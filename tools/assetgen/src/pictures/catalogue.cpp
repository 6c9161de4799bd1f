#include "plan.h"

namespace assetgen::pictures {

namespace {

std::vector<PictureEntry> makeCatalogue() {
    const auto& all = themes();
    auto theme = [&](int k) { return &all[static_cast<size_t>(k) % all.size()]; };
    std::vector<PictureEntry> list;
    for (int i = 1; i <= 120; ++i) {
        std::string id = std::to_string(i);
        list.push_back({.category = Category::Main,
                        .number = i,
                        .id = id,
                        .fileStem = id,
                        .theme = theme(i - 1),
                        .difficulty = i == 1 ? 0 : 0.04 + 0.92 * (i - 2) / 118.0,
                        .tutorial = i == 1});
    }
    for (int i = 1; i <= 30; ++i) {
        std::string id = std::to_string(i);
        list.push_back({.category = Category::Daily,
                        .number = i,
                        .id = id,
                        .fileStem = "d_" + id,
                        .theme = theme(i + 4),
                        .difficulty = 0.2 + 0.5 * (i - 1) / 29.0,
                        .preview = true});
    }
    for (int i = 1; i <= 36; ++i) {
        std::string id = std::to_string(i);
        int group = (i - 1) / 6 + 1, slot = (i - 1) % 6;
        list.push_back({.category = Category::Bonus,
                        .number = i,
                        .id = id,
                        .fileStem = "b_" + id,
                        .group = group,
                        .theme = theme(group * 7 + slot),
                        .difficulty = 0.3 + 0.11 * (group - 1) + 0.02 * slot,
                        .preview = true});
    }
    // Duel pictures of their own: ids above every main picture, so none names a main picture.
    for (int i = 1; i <= 12; ++i) {
        std::string id = std::to_string(1000 + i);
        list.push_back({.category = Category::Duel,
                        .number = i,
                        .id = id,
                        .fileStem = id,
                        .theme = theme(i + 8),
                        .difficulty = 0.3 + 0.35 * (i - 1) / 11.0});
    }
    return list;
}

} // namespace

const std::vector<PictureEntry>& pictureCatalogue() {
    static const std::vector<PictureEntry> list = makeCatalogue();
    return list;
}

const std::vector<int>& bonusGroupPrices() {
    static const std::vector<int> prices = {-1, -3, -4, -5, -6, -8};
    return prices;
}

} // namespace assetgen::pictures
