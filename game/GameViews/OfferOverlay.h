// OfferOverlay.h — the shop: a modal overlay with one list of offers, each a store purchase of a
// currency pack, a rewarded video or an exchange of coins.
//
// The list comes from the view data's name: "hints" (loupes), "shop" (loupes and coins) or "keys".
// Rows are rebuilt after every successful purchase, rewarded video or exchange, so prices, colours
// and enabled states always match the balances. Closing (button or back key) plays "closeTap";
// the opener then hears "onClose" and nothing else.
#pragma once

#include "BusinessLayer/Managers/EconomyManager.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designScene.h"

#include <string>
#include <vector>

struct IapEntry;

class OfferOverlay final : public DesignScene {
public:
    struct Row {
        enum class Kind { purchase, video, exchange } kind = Kind::purchase;
        std::string icon;   // interface image name without ".png"
        std::string iapKey; // purchase: the catalogue key
        bool sale = false;  // purchase: the sale mark
        EconomyPrice price; // exchange: currency -> negative amount
        EconomyPrice grant; // video and exchange: currency -> amount
    };
    // What a built row shows, for tests and the driver.
    struct RowState {
        Row::Kind kind = Row::Kind::purchase;
        bool enabled = true;
        std::string priceText; // purchase: the price; exchange: the amount paid
        std::string grantText; // "+10"
        bool sale = false;
        bool affordable = true; // exchange: drawn normally, else red on a grey button
    };

    // The rows of a list, top to bottom; those of "shop" for a name the shop does not know.
    static std::vector<Row> rowsFor(const std::string& listName);

    void onCreate(const CreateEvent& event) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override { close(); }

    // Removes the rows and builds them anew for the list.
    void createSubView();

    const std::string& listName() const { return listName_; }
    const std::vector<RowState>& rowStates() const { return rowStates_; }
    int builds() const { return builds_; } // how often the rows were built

private:
    void close();
    void buildRow(const Row& row, int index, double y);
    void onRow(const Row& row);
    const IapEntry* entry(const std::string& key) const;
    // Rebuilds the rows of the overlay behind `weak` when they are still shown.
    static void rebuildIfShown(const std::weak_ptr<DesignScene>& weak);

    std::string listName_;
    engine::GroupPtr content_; // the popup, raised
    engine::GroupPtr rows_;
    std::vector<RowState> rowStates_;
    double firstRowY_ = 0;
    int builds_ = 0;
    bool closing_ = false;
};
