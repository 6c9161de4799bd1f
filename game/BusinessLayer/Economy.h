// Economy.h — one currency balance: coins, loupes (hints) or keys. Balances are whole numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Economy {
public:
    Economy(std::string id, int64_t v) : id_(std::move(id)), v_(v) {}
    static Economy createNewEconomy(const std::string& id, int64_t v) { return Economy(id, v); }

    const std::string& id() const { return id_; }
    // "GameResources/interface/e_" + id + ".png"
    std::string imageFile() const;
    // The text key of the currency's name: "e_coin" for one, "e_coins" for more.
    std::string titleKey(int64_t n = 1) const;
    // The localised name, looked up through the texts layer's lookup.
    std::string title(int64_t n,
                      const std::function<std::string(const std::string& key)>& localizeText) const;

    int64_t valueCurrent() const { return v_; }
    void incValue(int64_t n) { v_ += n; }
    void setValue(int64_t n) { v_ = n; }

private:
    std::string id_;
    int64_t v_;
};
