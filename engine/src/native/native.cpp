#include "engine/native.h"

#include <SDL2/SDL_messagebox.h>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
// On a web page a link opens in a new tab, with no hold on this one.
EM_JS(void, kestrelleOpenUrl, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
#endif

extern char** environ;

namespace engine {

// The stand-ins log what a phone would show, so a run's output tells the story.
void Native::setActivityIndicator(bool shown) {
    if (shown != activity_)
        std::fprintf(stderr, "native: activity indicator %s\n", shown ? "shown" : "hidden");
    activity_ = shown;
}

void Native::requestReview() {
    ++reviews_;
    std::fprintf(stderr, "native: store review prompt\n");
}

void Native::requestExit() {
    exitRequested_ = true;
    std::fprintf(stderr, "native: the app asks to end\n");
}

uint64_t Native::showAlert(AlertRequest request) {
    const uint64_t id = nextId_++;
    if (request.buttons.empty()) request.buttons = {"OK"};
    std::fprintf(stderr, "native: alert \"%s\": %s\n", request.title.c_str(), request.message.c_str());
    if (mode_ == NativeMode::Desktop) {
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (size_t i = 0; i < request.buttons.size(); ++i)
            buttons.push_back({0, static_cast<int>(i + 1), request.buttons[i].c_str()});
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION,
                                      nullptr,
                                      request.title.c_str(),
                                      request.message.c_str(),
                                      static_cast<int>(buttons.size()),
                                      buttons.data(),
                                      nullptr};
        int chosen = 0;
        if (SDL_ShowMessageBox(&data, &chosen) == 0) {
            if (request.onComplete) request.onComplete(std::max(0, chosen));
            return id;
        }
        // No message box on this desktop: keep it pending like the headless form.
    }
    alerts_.push_back({{id, request.title, request.message, request.buttons}, std::move(request.onComplete)});
    return id;
}

bool Native::answerAlert(uint64_t id, int buttonIndex) {
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const Alert& a) { return a.shown.id == id; });
    if (it == alerts_.end()) return false;
    if (buttonIndex < 0 || buttonIndex > static_cast<int>(it->shown.buttons.size())) return false;
    auto done = std::move(it->onComplete);
    alerts_.erase(it); // before the callback, which may show the next alert
    if (done) done(buttonIndex);
    return true;
}

bool Native::answerTopAlert(int buttonIndex) {
    return !alerts_.empty() && answerAlert(alerts_.back().shown.id, buttonIndex);
}

std::vector<PendingAlert> Native::pendingAlerts() const {
    std::vector<PendingAlert> out;
    for (const auto& a : alerts_)
        out.push_back(a.shown);
    return out;
}

bool Native::isAllowedUrl(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0;
    if (!scheme || url.size() > 4096) return false;
    // Control characters and spaces have no place in a link; they would only confuse the opener.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

OpenUrlResult Native::openUrl(const std::string& url) {
    if (!isAllowedUrl(url)) return {false, "only https: and mailto: links are opened"};
    urls_.push_back(url);
    std::fprintf(stderr, "native: open %s\n", url.c_str());
    if (mode_ == NativeMode::Recorded) return {true, {}};
#ifdef __EMSCRIPTEN__
    kestrelleOpenUrl(url.c_str()); // the checked link; the browser opens it as the page's
    return {true, {}};
#endif
    // An argument vector, not a shell: the link is one argument whatever it holds.
    std::string prog = "xdg-open";
    std::vector<char*> argv = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0)
        return {false, "xdg-open is not available"};
    // xdg-open returns quickly; reap it (and any earlier one) without holding the frame for it.
    children_.push_back(pid);
    std::erase_if(children_, [](int p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    return {true, {}};
}

uint64_t Native::scheduleNotification(const std::string& alert, int64_t fireAt, int badge) {
    const uint64_t id = nextId_++;
    notifications_.push_back({id, alert, fireAt, badge});
    return id;
}

bool Native::cancelNotification(uint64_t id) {
    const auto n = notifications_.size();
    std::erase_if(notifications_, [&](const LocalNotification& x) { return x.id == id; });
    return notifications_.size() != n;
}

void Native::deliverDue(int64_t nowEpoch) {
    std::erase_if(notifications_, [&](const LocalNotification& n) {
        if (n.fireAt > nowEpoch) return false;
        if (n.badge > 0) badge_ = n.badge;
        return true;
    });
}

} // namespace engine
