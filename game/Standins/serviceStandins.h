// serviceStandins.h — what every stand-in of an outside service shares: the stage messages of the
// simulated forms and the steering registry.
//
// Stage messages: the simulated purchase and ad forms put a big white text on the stage, and the
// services switch the platform's activity indicator and show native alerts. The engine implements
// StageMessages later; until then (and in model tests) a recording implementation keeps what a
// player would see.
//
// Steering: every stand-in registers a handler under its name ("cloud", "store", "ads", …) so the
// driver's `service NAME ARGS…` command and tests can make it go offline, cancel, fail or answer
// late. A handler answers one JSON object, {"ok": true, …} or {"ok": false, "error": "…"}.
#pragma once

#include "Utils/Utils.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standins {

struct StageText {
    std::string text;
    double fontSize = 120; // points
    std::string color = "white";
    double maxWidth = 650; // canvas units
    double offsetY = -300; // from the screen centre, canvas units (negative: above)
};

struct NativeAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class StageMessages {
public:
    virtual ~StageMessages() = default;
    virtual int showText(const StageText& text) = 0; // a handle for removeText
    virtual void removeText(int handle) = 0;
    virtual void setActivityIndicator(bool on) = 0;
    virtual void showAlert(const NativeAlert& alert) = 0;
};

// Keeps what is on stage, and every alert shown, for tests and the driver.
class RecordingStage final : public StageMessages {
public:
    int showText(const StageText& text) override;
    void removeText(int handle) override;
    void setActivityIndicator(bool on) override;
    void showAlert(const NativeAlert& alert) override;

    std::vector<std::string> textsShown() const; // texts on stage now, oldest first
    bool activityIndicator() const { return indicator_; }
    const std::vector<NativeAlert>& alerts() const { return alerts_; }
    Json toJson() const;

private:
    std::map<int, StageText> texts_;
    int next_ = 1;
    bool indicator_ = false;
    std::vector<NativeAlert> alerts_;
};

// The stage every service talks to; the engine installs its own, null restores the recording one.
StageMessages& stage();
void setStage(StageMessages* stage);
RecordingStage& recordingStage();

using Args = std::vector<std::string>;
using SteeringHandler = std::function<Json(const Args& args)>;

class SteeringRegistry {
public:
    void add(const std::string& name, SteeringHandler handler); // replaces a handler of that name
    void remove(const std::string& name);
    Json steer(const std::string& name, const Args& args) const;
    std::vector<std::string> names() const;
    void clear() { handlers_.clear(); }

private:
    std::map<std::string, SteeringHandler> handlers_;
};

SteeringRegistry& steering();

// When a stand-in answers: at once (a warm service), after a delay on the game's timers, or held
// until told to answer (steering "answer"), so tests can put any step of start-up in between.
class Latency {
public:
    enum class Mode { now, late, held };
    Latency() = default;
    Latency(const Latency&) = delete;
    Latency& operator=(const Latency&) = delete;
    ~Latency(); // a late answer never reaches a stand-in that is gone
    void deliver(std::function<void()> answer);
    void releaseHeld(); // runs every held answer, oldest first
    void setNow() { mode_ = Mode::now; }
    void setLate(double ms) { mode_ = Mode::late, delayMs_ = ms; }
    void setHeld() { mode_ = Mode::held; }
    Mode mode() const { return mode_; }
    size_t heldCount() const { return held_.size(); }
    // Reads "now", "late MS", "held" or "answer" from steering arguments at `from`; false when
    // they are none of these.
    bool steer(const Args& args, size_t from, Json& answer);

private:
    Mode mode_ = Mode::now;
    double delayMs_ = 0;
    std::vector<std::function<void()>> held_;
    std::vector<uint64_t> timers_;
};

// Answer helpers for handlers.
Json ok(Json fields = Json::object());
Json fail(const std::string& error);
// A whole number from a steering argument, or nothing for text that is not one.
std::optional<double> number(const std::string& text);
// A whole value as an integer, anything else as a floating number.
Json numberJson(double value);

} // namespace standins
