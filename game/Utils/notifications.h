// notifications.h — the game's one local notification (the daily present's reminder).
//
// The platform keeps scheduled notifications; here a small stand-in store holds them with the app
// badge number, so tests and the driver can read what a phone would show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace notifications {

struct NewNotificationArgs {
    std::string alert = "Hello";
    int64_t time = 60; // seconds from now
};

struct Scheduled {
    uint64_t handle = 0;
    std::string alert;
    int64_t fireAt = 0; // wall-clock moment
    int badge = 1;
};

uint64_t newNotification(const NewNotificationArgs& args);
void cancelNotification(); // cancels every scheduled notification of the app

const std::vector<Scheduled>& scheduled();
int badge();
void setBadge(int number);
// The app goes to the background; on iOS the icon's badge is cleared then.
void onSuspend();
// Delivers the notifications that are due by the wall clock, as the system would while the app
// is away: each sets the badge and leaves the store.
void deliverDue();
void reset(); // forget everything (tests, a new installation)

} // namespace notifications
