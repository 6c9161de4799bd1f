/*
 * Passes scheduling, cancelling and badge calls to one service, chosen anew at each call: the
 * bound one, or a store in memory when none is bound. A new binding therefore counts from the next
 * call on, but notifications already scheduled are not carried over to it.
 */
#include "Utils/notifications.h"

#include "Utils/Utils.h"
#include "Utils/times.h"

#include <algorithm>

namespace notifications {

namespace {

// The store of its own, for runs without a platform service.
class OwnStore final : public NotificationCenter {
public:
    uint64_t schedule(const std::string& alert, int64_t fireAt, int badge) override {
        items_.push_back({.handle = next_, .alert = alert, .fireAt = fireAt, .badge = badge});
        return next_++;
    }
    void cancelAll() override { items_.clear(); }
    std::vector<Scheduled> scheduled() const override { return items_; }
    int badge() const override { return badge_; }
    void setBadge(int number) override { badge_ = std::max(0, number); }
    void deliverDue(int64_t now) override {
        // A moment equal to now counts as due. A badge of 0 removes the notification but leaves
        // the badge number as it was.
        std::erase_if(items_, [&](const Scheduled& n) {
            if (n.fireAt > now) return false;
            if (n.badge > 0) badge_ = n.badge;
            return true;
        });
    }
    void reset() {
        // next_ is kept, so handles given out before a reset are not used again.
        items_.clear();
        badge_ = 0;
    }

private:
    std::vector<Scheduled> items_;
    int badge_ = 0;
    uint64_t next_ = 1;
};

OwnStore& ownStore() {
    static OwnStore s;
    return s;
}
// Not owned: the bound service must stay alive until another one, or null, is bound.
NotificationCenter* g_bound = nullptr;

// The platform's notification service is loaded on first use.
NotificationCenter& center() {
    return g_bound ? *g_bound : ownStore();
}

} // namespace

void bind(NotificationCenter* c) {
    g_bound = c;
}

uint64_t newNotification(const NewNotificationArgs& args) {
    // The delay becomes a fixed moment here: at 1000, the default 60 gives 1060.
    return center().schedule(args.alert, times::osTime() + args.time, 1);
}

void cancelNotification() {
    center().cancelAll();
}

std::vector<Scheduled> scheduled() {
    return center().scheduled();
}
int badge() {
    return center().badge();
}
void setBadge(int number) {
    center().setBadge(number);
}

void onSuspend() {
    if (platform.this_ == PlatformDescriptor::ios) center().setBadge(0);
}

void deliverDue() {
    center().deliverDue(times::osTime());
}

void reset() {
    ownStore().reset();
}

} // namespace notifications
