// native.h — stand-ins for what a phone's system shows or does for the app.
//
// Activity indicator, alerts, links, the store review prompt, the request to end the app and local
// notifications. Headless, everything is recorded (the driver reads it and answers alerts); with a
// window, alerts are SDL message boxes and links open in the desktop's browser or mail program.
// Links: only "https:" and "mailto:" are opened, through `xdg-open` with an argument vector (never a
// shell), so a link cannot run a command.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons = {"OK"};
    std::function<void(int index)> onComplete; // 1-based button index; 0 when dismissed otherwise
};

struct PendingAlert {
    uint64_t id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
};

struct LocalNotification {
    uint64_t id = 0;
    std::string alert;
    int64_t fireAt = 0; // wall clock, seconds
    int badge = 0;      // badge number it sets when delivered (0 leaves the badge alone)
};

struct OpenUrlResult {
    bool opened = false; // handed to the system (or recorded, headless)
    std::string error;   // why not
};

enum class NativeMode : uint8_t { Recorded, Desktop };

class Native {
public:
    explicit Native(NativeMode mode) : mode_(mode) {}

    void setActivityIndicator(bool shown);
    bool activityIndicator() const { return activity_; }

    // Desktop: a blocking message box answered at once. Recorded: pending until answerAlert.
    uint64_t showAlert(AlertRequest request);
    bool answerAlert(uint64_t id, int buttonIndex); // false when there is no such alert
    bool answerTopAlert(int buttonIndex);
    std::vector<PendingAlert> pendingAlerts() const;

    OpenUrlResult openUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return urls_; }
    static bool isAllowedUrl(const std::string& url);

    void requestReview();
    int reviewRequests() const { return reviews_; }

    // The app asks to end; the frame loop sends suspend, then exit.
    void requestExit();
    bool exitRequested() const { return exitRequested_; }

    uint64_t scheduleNotification(const std::string& alert, int64_t fireAt, int badge = 1);
    bool cancelNotification(uint64_t id);
    void cancelAllNotifications() { notifications_.clear(); }
    const std::vector<LocalNotification>& notifications() const { return notifications_; }
    // Delivers what is due at `nowEpoch`, as the system does while the app is away.
    void deliverDue(int64_t nowEpoch);
    int badge() const { return badge_; }
    void setBadge(int n) { badge_ = n < 0 ? 0 : n; }

private:
    struct Alert {
        PendingAlert shown;
        std::function<void(int)> onComplete;
    };
    NativeMode mode_;
    bool activity_ = false;
    std::vector<Alert> alerts_;
    std::vector<std::string> urls_;
    std::vector<LocalNotification> notifications_;
    uint64_t nextId_ = 1;
    int reviews_ = 0;
    int badge_ = 0;
    bool exitRequested_ = false;
    std::vector<int> children_; // opener processes not yet reaped
};

} // namespace engine
