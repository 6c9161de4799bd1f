// The driver's protocol in-process: service routing (registered handlers, the app's fallback),
// the state provider hook, the printed-line log, skipped lines and the end of the app.
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace engine;
using nlohmann::json;

namespace {

// The log limit of 3 is deliberately below the five lines printed in the state test, so that test
// can see old lines dropped. Raising it changes what that test must expect.
AppConfig headless() {
    return {.options = {.headless = true, .documents = KESTRELLE_TEST_OUTPUT_DIR "/driver_protocol"},
            .logLines = 3};
}

// Parsing throws on text that is not JSON, so each call also checks that the driver answered with
// one well-formed document.
json answer(Driver& d, const std::string& line) {
    return json::parse(d.handle(line));
}

} // namespace

TEST(DriverProtocol, ServicesGetTheirArgumentsAndUnknownNamesGoToTheFallback) {
    App app(headless());
    std::vector<std::string> seen;
    // The handler covers two shapes of answer: with no arguments it sets ok to false itself,
    // otherwise it leaves ok out and the driver has to add it. It writes to a local by reference,
    // so that local must outlive the app's use of the handler.
    app.registerService("store", [&](const std::vector<std::string>& a) -> json {
        seen = a;
        if (a.empty()) return {{"ok", false}, {"error", "store: offline|online"}};
        return {{"mode", a[0]}};
    });
    Driver d(app);
    // The two spaces between the arguments must not produce an empty third one; the handler sees
    // exactly "offline" and "now".
    auto r = answer(d, "service store offline  now");
    EXPECT_EQ(r["ok"], true) << "ok is added when the handler leaves it out";
    EXPECT_EQ(r["mode"], "offline");
    EXPECT_EQ(seen, (std::vector<std::string>{"offline", "now"}));
    EXPECT_EQ(answer(d, "service store")["ok"], false);
    r = answer(d, "service ads fill off");
    EXPECT_EQ(r["ok"], false);
    EXPECT_NE(r["error"].get<std::string>().find("store"), std::string::npos) << "lists the known services";

    // The same "ads" command failed just above, so setting the fallback on a running app takes
    // effect at once, without a new driver.
    app.setServiceFallback([](const std::string& name, const std::vector<std::string>& a) -> json {
        // A bare string is returned here, not an object, and the driver wraps it under "result".
        // With the arguments "fill" and "off" it gives "ads:fill".
        return json(name + ":" + (a.empty() ? "" : a[0]));
    });
    r = answer(d, "service ads fill off");
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["result"], "ads:fill");
}

TEST(DriverProtocol, NativeAlertsAreAnsweredThroughTheService) {
    App app(headless());
    Driver d(app);
    int chosen = -1;
    app.native().showAlert(
        {.title = "Rate us", .buttons = {"Later", "Rate"}, .onComplete = [&](int i) { chosen = i; }});
    EXPECT_EQ(answer(d, "state")["state"]["native"]["alerts"][0]["buttons"][1], "Rate");
    // Buttons count from one, so 3 is out of range for two buttons. The refused answer leaves the
    // alert waiting, which is why the next command can still answer it.
    EXPECT_EQ(answer(d, "service native alert 3")["ok"], false);
    EXPECT_EQ(answer(d, "service native alert 2")["ok"], true);
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(answer(d, "state")["state"]["native"]["alerts"].empty());
}

TEST(DriverProtocol, StateCarriesTheEngineFieldsTheProvidersAndTheLastPrintedLines) {
    App app(headless());
    app.addStateProvider([](json& s) { s["balances"] = {{"coin", 5}}; });
    for (int i = 1; i <= 5; ++i)
        app.print("line " + std::to_string(i));
    // The due time lies 74400 seconds after the app's starting clock of 1767225600, so the
    // notification is still scheduled when the state is read.
    app.native().scheduleNotification("present", 1767300000, 1);
    Driver d(app);
    const json s = answer(d, "state")["state"];
    EXPECT_EQ(s["balances"]["coin"], 5);
    EXPECT_EQ(s["log"], (json{"line 3", "line 4", "line 5"})) << "only the last logLines, oldest first";
    EXPECT_EQ(s["notifications"]["scheduled"][0]["alert"], "present");
    EXPECT_EQ(s["time"]["epoch"], 1767225600);
    EXPECT_TRUE(s["frame"].contains("drawCalls"));
}

TEST(DriverProtocol, BlankAndCommentLinesGetAnOkAnswerAndQuitEndsTheApp) {
    App app(headless());
    std::vector<SystemEvent> events;
    app.onSystemEvent([&](SystemEvent e) { events.push_back(e); });
    Driver d(app);
    const double before = app.nowMs();
    // The last line has spaces before its # and a real command after it; it must count as a
    // comment and not move the clock.
    for (const char* line : {"", "   ", "# a comment", "  #advance 1000"}) {
        SCOPED_TRACE(line);
        const json a = answer(d, line);
        EXPECT_EQ(a["ok"], true);
        EXPECT_EQ(a["skipped"], std::string(line).find('#') == std::string::npos ? "blank" : "comment");
    }
    EXPECT_EQ(app.nowMs(), before) << "a comment runs nothing";
    EXPECT_EQ(answer(d, "quit")["ok"], true);
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(answer(d, "advance 10")["ok"], false) << "nothing runs after the end";
    // No Start appears, since this app never advanced: its only advance came after quit and was
    // refused. The second app below does advance, and gets Start first.
    EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::Suspend, SystemEvent::Exit}));

    // The end of the input ends the app the same way.
    App other(headless());
    std::vector<SystemEvent> ev2;
    other.onSystemEvent([&](SystemEvent e) { ev2.push_back(e); });
    Driver d2(other);
    std::istringstream in("advance 100\n");
    std::vector<std::string> out;
    // The callback runs once per answered line. Reaching the end of the input shuts the app down
    // but gives no answer of its own, hence one entry for one command.
    d2.run(in, [&](const std::string& a) { out.push_back(a); });
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(ev2, (std::vector<SystemEvent>{SystemEvent::Start, SystemEvent::Suspend, SystemEvent::Exit}));
}
