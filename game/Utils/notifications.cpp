#include "Utils/notifications.h"

#include "Utils/Utils.h"
#include "Utils/times.h"

#include <algorithm>

namespace notifications {

namespace {
struct Store {
    std::vector<Scheduled> items;
    int badge = 0;
    uint64_t next = 1;
    bool loaded = false;
};
Store& store() {
    static Store s;
    // The platform's notification service is loaded on first use.
    s.loaded = true;
    return s;
}
} // namespace

uint64_t newNotification(const NewNotificationArgs& args) {
    Store& s = store();
    Scheduled n{.handle = s.next++, .alert = args.alert, .fireAt = times::osTime() + args.time, .badge = 1};
    s.items.push_back(n);
    return n.handle;
}

void cancelNotification() { store().items.clear(); }

const std::vector<Scheduled>& scheduled() { return store().items; }
int badge() { return store().badge; }
void setBadge(int number) { store().badge = number; }

void onSuspend() {
    if (platform.this_ == PlatformDescriptor::ios) store().badge = 0;
}

void deliverDue() {
    Store& s = store();
    const int64_t now = times::osTime();
    for (const auto& n : s.items)
        if (n.fireAt <= now) s.badge = n.badge;
    std::erase_if(s.items, [now](const Scheduled& n) { return n.fireAt <= now; });
}

void reset() {
    Store& s = store();
    s.items.clear();
    s.badge = 0;
}

} // namespace notifications
