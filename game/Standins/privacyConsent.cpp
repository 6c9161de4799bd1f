/*
 * Keeps a yes or no for each template and reports them to one listener. start() passes the first
 * notification to latency_, which decides when it goes out, and the optional second one is timed
 * from there. Answers and the error flag are read when a notification is built, so changes made
 * while it is held still count.
 */
#include "Standins/privacyConsent.h"

#include "Utils/times.h"

namespace standins {

Json ConsentNotification::toJson() const {
    Json out = {{"isInit", isInit}};
    // Absent parts are left out rather than written as null.
    if (consentData) out["consentData"] = *consentData;
    if (error) out["error"] = *error;
    return out;
}

ConsentStandin::~ConsentStandin() {
    // The timer's callback captures this, so it must not outlive the object.
    times::cancelTimer(secondTimer_);
}

void ConsentStandin::setAll(bool consent) {
    for (auto& [id, answer] : answers_)
        answer = consent;
}

std::string ConsentStandin::consentData(std::optional<bool> all) const {
    Json list = Json::array();
    // A value in `all` overrides the stored answers without changing them: with a=yes and b=no,
    // `all` = false lists false for both, while nullopt lists true and false.
    for (const auto& [id, answer] : answers_)
        list.push_back({{"templateId", id}, {"status", all.value_or(answer)}});
    return list.dump();
}

void ConsentStandin::send(const ConsentNotification& n) {
    // Counted even when no listener is set.
    ++sent_;
    if (listener_) listener_(n);
}

void ConsentStandin::start(const std::string& rulesetId, Listener listener) {
    rulesetId_ = rulesetId;
    listener_ = std::move(listener);
    latency_.deliver([this] {
        if (error_)
            send({.isInit = true, .error = "The consent service could not be initialised."});
        else
            send({.isInit = true, .consentData = consentData(std::nullopt)});
        // The delay starts once the first notification is sent, not at start(): if that one is
        // released at 2000 ms, a second of 500 comes at 2500. It follows an error too.
        if (secondMs_)
            secondTimer_ = times::newTimer(
                {.delay = *secondMs_, .tag = "consentSecond", .onComplete = [this](const auto&) {
                     send({.isInit = true, .consentData = consentData(secondConsent_)});
                 }});
    });
}

Json ConsentStandin::steer(const Args& args) {
    if (args.empty() || args[0] == "state") {
        Json answers = Json::object();
        for (const auto& [id, answer] : answers_)
            answers[id] = answer;
        return ok({{"answers", answers}, {"error", error_}, {"sent", sent_}, {"held", latency_.heldCount()}});
    }
    Json answer;
    if (latency_.steer(args, 0, answer)) return answer;
    auto yesNo = [](const std::string& s) -> std::optional<bool> {
        if (s == "yes") return true;
        if (s == "no") return false;
        return std::nullopt;
    };
    if (args.size() == 2 && args[0] == "all" && yesNo(args[1])) return setAll(*yesNo(args[1])), ok();
    if (args.size() == 3 && args[0] == "template" && yesNo(args[2])) {
        // Checked here because setAnswer() would add an unknown id as a new template.
        if (!answers_.count(args[1])) return fail("consent: no template " + args[1]);
        return setAnswer(args[1], *yesNo(args[2])), ok();
    }
    if (args.size() == 2 && args[0] == "error" && (args[1] == "on" || args[1] == "off"))
        return setError(args[1] == "on"), ok();
    if (args.size() == 2 && args[0] == "second" && args[1] == "off")
        return setSecond(std::nullopt, false), ok();
    if (args.size() == 3 && args[0] == "second" && number(args[1]) && yesNo(args[2]))
        return setSecond(*number(args[1]), *yesNo(args[2])), ok();
    return fail("consent: all yes|no, template ID yes|no, error on|off, second MS yes|no|off, "
                "now|late MS|held|answer, state");
}

} // namespace standins
