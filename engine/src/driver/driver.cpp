/*
 * Drives the app from text: a line is split into words, carried out as one command against the
 * App, and answered with one line of JSON. run() reads the lines and passes them through handle()
 * to command(). Gesture and key commands post input and then advance the app, so their effect has
 * had time to show before the answer is written. Under runStdio() the answers go to a saved copy
 * of the real stdout while descriptor 1 leads into a pipe. drainCaptured() empties that pipe into
 * stderr and the app's printed log, so it has to run regularly, and before the log is read.
 */
#include "engine/driver.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace engine {

using nlohmann::json;

namespace {

// Thrown by number() and integer() and caught at the end of command(), so a command can parse its
// words inline and a bad one still becomes an ordinary "ok": false answer.
struct BadArgument {
    std::string message;
};

// Reads word i as a finite double, and the whole word has to be the number: "12px" fails because
// strtod stops at the p. strtod also accepts "inf" and "nan", which the isfinite test turns away,
// and 1e999 is caught by ERANGE. The name in what only serves the error text.
double number(const std::vector<std::string>& w, size_t i, const char* what) {
    if (i >= w.size()) throw BadArgument{std::string("missing ") + what};
    const std::string& s = w[i];
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v))
        throw BadArgument{std::string(what) + " is not a number: \"" + s + "\""};
    return v;
}

// A whole number within [lo, hi]: touch ids and clock seconds become integers, and a double
// beyond the integer's range would not convert to anything meaningful.
int64_t integer(const std::vector<std::string>& w, size_t i, const char* what, double lo, double hi) {
    const double v = number(w, i, what);
    // The test is on the value, not the spelling, so "2.0" and "1e3" pass as 2 and 1000 while
    // "2.5" is refused.
    if (v != std::floor(v) || v < lo || v > hi)
        throw BadArgument{std::string(what) + " must be a whole number from " +
                          std::to_string(static_cast<int64_t>(lo)) + " to " +
                          std::to_string(static_cast<int64_t>(hi)) + ": \"" + w[i] + "\""};
    return static_cast<int64_t>(v);
}

// These limits are doubles because words are parsed as doubles. They lie far below 2^53, so whole
// numbers up to them are held exactly and the comparison and cast lose nothing.
constexpr double kMaxTouchId = 1e9;
constexpr double kMaxEpoch = 253402300799;               // the last second of the year 9999
constexpr double kMaxAdvanceMs = 7 * 24 * 3600 * 1000.0; // a typo of a few zeros must not hang the run

// The one shape of a failed answer; the service command relies on "ok" being present here to keep
// a handler's failure from being marked as a success.
json fail(const std::string& error) {
    return {{"ok", false}, {"error", error}};
}

json areaJson(const CanvasArea& a) {
    return {{"x", a.x}, {"y", a.y}, {"width", a.width}, {"height", a.height}};
}

// The "touch" key is present even when the object has no separate touch area; it is then null, so
// a reader can tell the two cases apart without testing for the key.
json objectJson(const NamedObject& o) {
    return {{"name", o.name},
            {"x", o.x},
            {"y", o.y},
            {"width", o.width},
            {"height", o.height},
            {"visible", o.visible},
            {"takesTaps", o.takesTaps},
            {"touch", o.touch ? areaJson(*o.touch) : json(nullptr)}};
}

json textJson(const ShownText& t) {
    return {{"text", t.text},  {"owner", t.owner}, {"fontSize", t.fontSize},  {"size", t.size},
            {"x", t.bounds.x}, {"y", t.bounds.y},  {"width", t.bounds.width}, {"height", t.bounds.height}};
}

} // namespace

// Splits at runs of whitespace, so "  tap 10   20 " gives tap, 10 and 20. There is no quoting: an
// argument cannot contain a space. The words returned are never empty, which lets callers look at
// a word's first character without a check.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // isspace is undefined for negative values, which a plain char can have for bytes above
        // 127, hence the cast.
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
            ++j;
        // After trailing whitespace both indexes stand at the end of the line, and without this
        // test an empty word would be added.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Registers the "native" service, which a script reaches as "service native alert 1". The handler
// keeps this, so the Driver must stay alive and in place for as long as the app can call the
// service.
Driver::Driver(App& app) : app_(app) {
    app_.registerService("native", [this](const std::vector<std::string>& a) -> json {
        Native& n = app_.native();
        if (a.size() == 2 && a[0] == "alert") {
            const int index = std::atoi(a[1].c_str());
            // Buttons count from 1. Native also accepts 0, an answer that names no button, and
            // refuses when no alert is open or the number is above the button count.
            if (!n.answerTopAlert(index)) return fail("no open alert with a button " + a[1]);
            return {{"ok", true}};
        }
        if (a.size() == 1 && a[0] == "contextloss") {
            if (!app_.simulateContextLoss()) return fail("the GL context could not be rebuilt");
            return {{"ok", true}};
        }
        return fail("native: alert N | contextloss");
    });
}

Driver::~Driver() {
    if (capturedFd_ >= 0) close(capturedFd_);
    if (answerFd_ >= 0) close(answerFd_);
}

void Driver::frames(double ms) {
    app_.advance(ms);
}

// Presses, lets 50 ms of app time pass, releases, then runs one more frame length so the release
// can be handled before the caller answers. It uses touch id 1, as drag and the first pinch finger
// do, so it should not be mixed with a touch 1 that a script still holds down.
void Driver::tapAt(float x, float y) {
    app_.postInput(InputEvent::touch(InputPhase::Began, 1, x, y));
    frames(50);
    app_.postInput(InputEvent::touch(InputPhase::Ended, 1, x, y));
    frames(App::kFrameMs);
}

// Builds a snapshot of the app for the state command. Captured output is drained first, so that
// the log includes what was printed up to this moment.
json Driver::state() {
    drainCaptured();
    json s;
    s["time"] = {{"frame", app_.nowMs()}, {"epoch", app_.clock().epochSeconds()}};
    FrameInfo f = app_.lastFrame();
    // Kept before f is replaced below: "drawn" tells about the last regular frame, while the
    // counts come from the extra draw when one is possible.
    const bool drawn = f.drawn;
    if (app_.renderer().hasGL() || app_.client()) f = app_.drawNow(); // figures of what is on screen now
    s["frame"] = {{"drawn", drawn}, {"drawCalls", f.drawCalls}, {"vertices", f.vertices}};
    s["log"] = json::array();
    for (const auto& l : app_.printed())
        s["log"].push_back(l);
    const Native& n = app_.native();
    json notes = json::array();
    for (const auto& x : n.notifications())
        notes.push_back({{"alert", x.alert}, {"time", x.fireAt}});
    s["notifications"] = {{"scheduled", notes}, {"badge", n.badge()}};
    json alerts = json::array();
    for (const auto& a : n.pendingAlerts())
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    s["native"] = {{"alerts", alerts},
                   {"urls", n.openedUrls()},
                   {"reviewRequests", n.reviewRequests()},
                   {"activityIndicator", n.activityIndicator()}};
    s["suspended"] = app_.isSuspended();
    // Providers run last, when the driver's own sections are already in the document.
    for (const auto& p : app_.stateProviders())
        p(s);
    return s;
}

// Runs one command and answers with an object holding "ok" plus its results or an "error". Once
// the app has quit, every command is refused, "state" included.
json Driver::command(const std::vector<std::string>& w) {
    if (w.empty()) return fail("empty command");
    const std::string& c = w[0];
    if (app_.hasQuit()) return fail("the app has ended");
    try {
        if (c == "advance") {
            const double ms = number(w, 1, "MS");
            if (ms < 0) return fail("advance needs a time of 0 or more");
            // The limit itself, 604800000 ms, still runs; anything above it is refused before a
            // single frame does.
            if (ms > kMaxAdvanceMs) return fail("advance runs at most a week of virtual time per command");
            frames(ms);
            return {{"ok", true}, {"time", app_.nowMs()}};
        }
        if (c == "tap") {
            // Both numbers are parsed before tapAt() is entered, so a bad Y leaves no
            // half-finished tap behind.
            tapAt(static_cast<float>(number(w, 1, "X")), static_cast<float>(number(w, 2, "Y")));
            return {{"ok", true}};
        }
        if (c == "touch") {
            static const std::pair<const char*, InputPhase> phases[] = {{"began", InputPhase::Began},
                                                                        {"moved", InputPhase::Moved},
                                                                        {"ended", InputPhase::Ended},
                                                                        {"cancelled", InputPhase::Cancelled}};
            if (w.size() < 2) return fail("touch began|moved|ended|cancelled ID X Y");
            const auto it =
                std::find_if(std::begin(phases), std::end(phases), [&](auto& p) { return w[1] == p.first; });
            if (it == std::end(phases)) return fail("unknown touch phase \"" + w[1] + "\"");
            const int64_t id = integer(w, 2, "ID", 0, kMaxTouchId);
            // A missing or bad coordinate throws while the arguments are evaluated, before
            // anything is posted. A finger put down with "began" stays down across later commands
            // until the script sends "ended" or "cancelled" for the same ID.
            app_.postInput(InputEvent::touch(it->second, id, static_cast<float>(number(w, 3, "X")),
                                             static_cast<float>(number(w, 4, "Y"))));
            frames(App::kFrameMs);
            return {{"ok", true}};
        }
        if (c == "drag" || c == "pinch") {
            // Both gestures take five numbers and share the variables: a drag reads X1 Y1 X2 Y2
            // MS, a pinch reads CX CY D1 D2 MS. The names chosen here only appear in error
            // messages.
            const double a = number(w, 1, c == "drag" ? "X1" : "CX"),
                         b = number(w, 2, c == "drag" ? "Y1" : "CY");
            const double p = number(w, 3, c == "drag" ? "X2" : "D1"),
                         q = number(w, 4, c == "drag" ? "Y2" : "D2");
            // A negative duration counts as 0, which still gives a complete gesture with one move.
            const double ms = std::max(0.0, number(w, 5, "MS"));
            if (c == "pinch" && (p < 0 || q < 0)) return fail("pinch distances are 0 or more");
            if (ms > kMaxAdvanceMs) return fail(c + " runs at most a week of virtual time per command");
            // One move per frame length, rounded to the nearest count. The minimum of 1 keeps the
            // division by steps valid and makes sure a Moved reaches the end point even for 0 ms.
            const int steps = std::max(1, static_cast<int>(std::lround(ms / App::kFrameMs)));
            // One finger from (a,b) to (p,q), or two fingers either side of (a,b) spreading p → q.
            auto post = [&](InputPhase ph, double k) {
                if (c == "drag") {
                    app_.postInput(InputEvent::touch(ph, 1, static_cast<float>(a + (p - a) * k),
                                                     static_cast<float>(b + (q - b) * k)));
                } else {
                    // The distance is between the fingers, so each lies half of it from the
                    // centre, along x only. For "pinch 100 200 40 120 MS" the fingers start at x
                    // 80 and 120, are at 60 and 140 halfway, and end at 40 and 160, with y at 200
                    // throughout.
                    const double half = (p + (q - p) * k) / 2;
                    app_.postInput(
                        InputEvent::touch(ph, 1, static_cast<float>(a - half), static_cast<float>(b)));
                    app_.postInput(
                        InputEvent::touch(ph, 2, static_cast<float>(a + half), static_cast<float>(b)));
                }
            };
            post(InputPhase::Began, 0);
            frames(App::kFrameMs);
            // k runs from 1/steps to 1. With 4 steps a drag from x 0 to 100 moves to 25, 50, 75
            // and 100, so the Ended that follows at k = 1 adds no movement. The whole gesture
            // takes steps + 2 frame lengths, one each for Began and Ended.
            for (int i = 1; i <= steps; ++i) {
                post(InputPhase::Moved, static_cast<double>(i) / steps);
                frames(App::kFrameMs);
            }
            post(InputPhase::Ended, 1);
            frames(App::kFrameMs);
            return {{"ok", true}};
        }
        if (c == "key") {
            if (w.size() != 2 || (w[1] != "back" && w[1] != "f11")) return fail("key back|f11");
            app_.postInput(InputEvent::keyPress(w[1] == "back" ? KeyCode::Back : KeyCode::FullScreen));
            frames(App::kFrameMs);
            return {{"ok", true}};
        }
        if (c == "suspend" || c == "resume") {
            c == "suspend" ? app_.suspend() : app_.resume();
            return {{"ok", true}, {"suspended", app_.isSuspended()}};
        }
        if (c == "clock") {
            VirtualClock* v = app_.virtualClock();
            if (!v) return fail("the clock runs on real time");
            if (w.size() != 2) return fail("clock EPOCH | clock +SECONDS");
            // A leading sign makes the move relative: "clock +3600" goes an hour ahead, "clock
            // -60" a minute back, while "clock 0" sets the epoch itself.
            const bool move = w[1][0] == '+' || w[1][0] == '-';
            if (move) {
                const int64_t by = integer(w, 1, "SECONDS", -kMaxEpoch, kMaxEpoch);
                const int64_t to = v->epochSeconds() + by;
                // Checked before the clock is touched, so a refused move leaves it as it was. At
                // epoch 100, "clock -200" would reach -100 and is refused.
                if (to < 0 || to > static_cast<int64_t>(kMaxEpoch))
                    return fail("the clock would leave the years 1970 to 9999");
                v->moveEpoch(by);
            } else {
                v->setEpoch(integer(w, 1, "EPOCH", 0, kMaxEpoch));
            }
            return {{"ok", true}, {"epoch", v->epochSeconds()}};
        }
        if (c == "find" || c == "tapon") {
            if (w.size() != 2) return fail(c + " NAME");
            // Without a client nothing is found: find then answers with an empty list and tapon
            // with an error.
            std::vector<NamedObject> found =
                app_.client() ? app_.client()->find(w[1]) : std::vector<NamedObject>{};
            if (c == "find") {
                json list = json::array();
                for (const auto& o : found)
                    list.push_back(objectJson(o));
                return {{"ok", true}, {"objects", list}};
            }
            // Names need not be unique. The tap goes to the first visible match in the order the
            // client returned them, and hidden ones before it are passed over.
            const auto it =
                std::find_if(found.begin(), found.end(), [](const NamedObject& o) { return o.visible; });
            if (it == found.end())
                return fail(found.empty() ? "no object named \"" + w[1] + "\""
                                          : "\"" + w[1] + "\" is not visible");
            // The answer describes the object as it was before the tap, which may itself move or
            // remove it.
            const NamedObject o = *it;
            tapAt(o.x, o.y);
            return {{"ok", true}, {"object", objectJson(o)}};
        }
        if (c == "controls" || c == "texts") {
            if (w.size() != 1) return fail(c + " takes no arguments");
            json list = json::array();
            if (c == "controls") {
                for (const auto& o : app_.client() ? app_.client()->controls() : std::vector<NamedObject>{})
                    list.push_back(objectJson(o));
            } else {
                for (const auto& t : app_.client() ? app_.client()->texts() : std::vector<ShownText>{})
                    list.push_back(textJson(t));
            }
            // The command word is also the key, so the list comes back under "controls" or
            // "texts".
            return {{"ok", true}, {c, list}};
        }
        if (c == "state") return {{"ok", true}, {"state", state()}};
        // For benchmarks: a frame drawn as a screen would show it now, and the process's CPU so far.
        if (c == "draw") {
            const FrameInfo f = app_.drawNow();
            return {{"ok", true}, {"drawCalls", f.drawCalls}, {"vertices", f.vertices}};
        }
        if (c == "cputime") {
            timespec t{};
            // CPU time of the whole process, all threads together, rather than elapsed time: 1 s
            // and 500000000 ns give 1500 ms.
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return {{"ok", true},
                    {"ms", static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6}};
        }
        if (c == "screenshot") {
            if (w.size() != 2) return fail("screenshot PATH");
            const auto r = app_.screenshot(w[1]);
            if (!r.ok) return fail(r.error);
            return {{"ok", true}, {"path", w[1]}};
        }
        if (c == "service") {
            if (w.size() < 2) return fail("service NAME ARGS...");
            const auto& services = app_.services();
            const auto it = services.find(w[1]);
            // The handler sees only what follows the service name: "service native alert 1" passes
            // alert and 1.
            const std::vector<std::string> args(w.begin() + 2, w.end());
            // Brings whatever a service returns into the common answer shape. A plain 5 becomes an
            // object with "result" 5 and "ok" true, and an object that already has "ok" keeps it,
            // so a service can report its own failure.
            auto answer = [](json r) {
                if (!r.is_object()) r = json{{"result", r}};
                if (!r.contains("ok")) r["ok"] = true;
                return r;
            };
            // A registered service wins over the fallback. When a fallback is set it takes every
            // other name, and the unknown-service error below is not reached.
            if (it != services.end()) return answer(it->second(args));
            if (app_.serviceFallback()) return answer(app_.serviceFallback()(w[1], args));
            std::string known;
            for (const auto& [name, h] : services)
                known += (known.empty() ? "" : ", ") + name;
            return fail("unknown service \"" + w[1] + "\" (known: " + known + ")");
        }
        if (c == "quit") {
            app_.quit();
            return {{"ok", true}};
        }
    } catch (const BadArgument& e) {
        return fail(e.message);
    }
    return fail("unknown command \"" + c + "\"");
}

std::string Driver::handle(const std::string& line) {
    const auto words = splitWords(line);
    // Not commands, but answered like one, so a reader that pairs each line it sends with the
    // answer it reads stays in step through a script with blank lines and comments.
    json answer = words.empty()        ? json{{"ok", true}, {"skipped", "blank"}}
                  : words[0][0] == '#' ? json{{"ok", true}, {"skipped", "comment"}}
                                       : command(words);
    // Brings the command's output into the log before its answer is handed back, and keeps the
    // pipe from filling up over many commands.
    drainCaptured();
    // An indent of -1 keeps the JSON on one line, and newlines inside strings are escaped, so one
    // answer is one line. Invalid UTF-8 in app text is replaced; the default handler would throw.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Answers each line before reading the next. The answer to "quit" is still written, because
// hasQuit() is tested only when the loop comes round. The result is 0 whatever the commands
// answered.
int Driver::run(std::istream& in, const std::function<void(const std::string&)>& write) {
    if (!app_.hasQuit()) app_.start();
    std::string line;
    while (!app_.hasQuit() && std::getline(in, line))
        write(handle(line));
    if (!app_.hasQuit()) app_.quit(); // the end of input ends the app as closing it does
    // Picks up what the app printed while quitting, after the last command had been drained.
    drainCaptured();
    return 0;
}

void Driver::drainCaptured() {
    if (capturedFd_ < 0) return;
    // Text may still sit in the C or C++ stream buffers; without both flushes it would miss this
    // drain.
    std::fflush(stdout);
    std::cout.flush();
    char buf[4096];
    while (true) {
        const ssize_t n = read(capturedFd_, buf, sizeof buf);
        // The read end is non-blocking, so an empty pipe gives -1 here. A blocking read would wait
        // forever, since this process holds the write end itself as stdout.
        if (n <= 0) break;
        partial_.append(buf, static_cast<size_t>(n));
    }
    size_t nl;
    // Only complete lines are passed on. After "ab\ncd" the line ab is logged and cd waits in
    // partial_ for a later drain to bring its newline.
    while ((nl = partial_.find('\n')) != std::string::npos) {
        std::string line = partial_.substr(0, nl);
        partial_.erase(0, nl + 1);
        std::fprintf(stderr, "%s\n", line.c_str());
        app_.capturePrinted(line);
    }
}

// Separates the app's prints from the answers, then runs on stdin. The order matters: flush so
// that earlier text still reaches the real stdout, duplicate that descriptor, and only then put
// the pipe in its place.
int Driver::runStdio() {
    std::fflush(stdout);
    int fds[2];
    answerFd_ = dup(STDOUT_FILENO);
    if (answerFd_ >= 0 && pipe(fds) == 0) {
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK); // never stall the app on a full pipe
#ifdef F_SETPIPE_SZ
        // Asks for 1 MiB so that more output fits between drains. The result is ignored, as the
        // pipe also works at its default size.
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
#endif
        dup2(fds[1], STDOUT_FILENO);
        // Descriptor 1 is now the write end, so the first copy is no longer needed.
        close(fds[1]);
        capturedFd_ = fds[0];
    }
    // If stdout could not be duplicated it was not redirected either, and answers go straight to
    // it.
    const int out = answerFd_ >= 0 ? answerFd_ : STDOUT_FILENO;
    return run(std::cin, [&](const std::string& answer) {
        std::string l = answer + "\n";
        size_t off = 0;
        while (off < l.size()) {
            // Writes to the descriptor directly, so no answer waits in a stream buffer. A write
            // may take only part of the text, hence the offset; an interrupted one is retried, and
            // any other error drops the rest of this answer.
            const ssize_t n = ::write(out, l.data() + off, l.size() - off);
            if (n <= 0) {
                if (errno == EINTR) continue;
                break;
            }
            off += static_cast<size_t>(n);
        }
    });
}

} // namespace engine
