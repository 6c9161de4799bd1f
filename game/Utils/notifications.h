// notifications.h — the game's one local notification (the daily present's reminder).
//
// The platform keeps scheduled notifications and the app badge: the game binds the engine's
// (NotificationCenter, see game/wiring.h), which the driver's state shows and which delivers what is
// due while the app is away. Without one (model tests) a small store of its own keeps what a
// phone would.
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

// The platform's local notification service.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual uint64_t schedule(const std::string& alert, int64_t fireAt, int badge) = 0;
    virtual void cancelAll() = 0;
    virtual std::vector<Scheduled> scheduled() const = 0;
    virtual int badge() const = 0;
    virtual void setBadge(int number) = 0;
    // Delivers what is due at `now`: each sets the badge and leaves the list.
    virtual void deliverDue(int64_t now) = 0;
};
// The service the game talks to; null goes back to the store of its own.
void bind(NotificationCenter* center);

uint64_t newNotification(const NewNotificationArgs& args);
void cancelNotification(); // cancels every scheduled notification of the app

std::vector<Scheduled> scheduled();
int badge();
void setBadge(int number);
// The app goes to the background; on iOS the icon's badge is cleared then.
void onSuspend();
// Delivers the notifications that are due by the wall clock, as the system would while the app
// is away (the engine's service does so by itself every frame).
void deliverDue();
void reset(); // forget everything of the store of its own (tests, a new installation)

} // namespace notifications
