/*
 * Runs the app inside a browser, where the page's script holds the loop and calls in. runPage
 * builds the App, Engine and Page, and Page::serve hands the script the Page and PageFiles
 * pointers that it passes back to the exported functions at the end. Each frame call makes one
 * loop pass and tells the script how long it may wait. File requests leave through
 * kestrelleRequestFile and are answered through kestrelle_file_arrived, after which a redraw is
 * requested. Driver lines go through Page::drive, which refuses those that move time unless the
 * app is on virtual time.
 */
#include "platform/web/emscripten/page.h"

#include "engine/files.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>

// The script's side of the calls (web/kestrelle-page.js keeps Module.kestrellePage).
EM_JS(void, kestrelleRequestFile, (const char* url, const char* file, int screen),
      { Module.kestrellePage.fetchFile(UTF8ToString(url), UTF8ToString(file), screen != 0); });
// The pointers cross as plain numbers; the script must give each back to the functions that expect
// that type, since nothing checks them.
EM_JS(void, kestrelleServe, (void* page, void* files, int driver),
      { Module.kestrellePage.serve(page, files, driver != 0); });

namespace engine::web {

namespace {

constexpr const char* kListing = "/kestrelle-web/files.json"; // where the script puts the build's listing
constexpr const char* kShotFile = "/tmp/kestrelle-screenshot.png";

// Commands that run frames of their own: virtual time only.
bool movesTime(const std::string& c) {
    static const std::array<const char*, 7> words = {"advance", "tap", "touch", "drag",
                                                     "pinch",   "key", "tapon"};
    for (const char* w : words)
        if (c == w) return true;
    return false;
}

std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes, rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char stop bytes from 0x80 up being sign-extended and spilling ones
        // over the rest of n.
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += table[(n >> 6) & 63];
        out += table[n & 63];
    }
    // One or two bytes are left over; missing ones count as zero and '=' pads the group. "Ma"
    // (0x4D, 0x61) gives the indices 19, 22 and 4, hence "TWE=".
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace

int runPage(const LaunchOptions& options, const GameEntry& entry) {
    auto* app =
        new App({.options = options,
                 .resourceRoot = entry.resourceRootFor ? entry.resourceRootFor(options) : entry.resourceRoot,
                 .title = entry.title,
                 .defaultFont = entry.defaultFont});
    if (!app->open()) {
        std::fprintf(stderr, "%s\n", app->error().c_str());
        return 1;
    }
    auto* engine = new Engine(*app);
    auto* page = new Page(*app, *engine);
    // teardown also runs after a setup that failed, so a game's teardown has to cope with a
    // half-finished setup.
    if (entry.setup && !entry.setup(*engine)) {
        if (entry.teardown) entry.teardown(*engine);
        return 1;
    }
    page->serve(options.driver);
}

Page::Page(App& app, Engine& engine) : app_(app), engine_(engine) {
    std::string error;
    // A missing or bad listing is only a warning: the list stays empty, and PageFiles::fetch then
    // ignores every request.
    if (!files_.load(kListing, app_.config().resourceRoot, error))
        app_.print("WARNING: " + error + "; every resource must be on the device");
    // The c_str pointers are good only during the call, which is enough because the script side
    // turns them into its own strings at once.
    files_.setRequester([](const std::string& url, const std::string& file, FetchPriority p) {
        kestrelleRequestFile(url.c_str(), file.c_str(), p == FetchPriority::Screen ? 1 : 0);
    });
    files_.onArrival([this] { app_.requestRedraw(); });
    // The app is given the address of a member, so the Page has to stay alive as long as the app
    // uses it.
    app_.setRemoteFiles(&files_);
}

// driver_ must exist before kestrelleServe, because the script may call drive from then on and
// drive uses it unchecked. The app is started first so that a driver page has something to draw.
void Page::serve(bool driver) {
    driver_ = std::make_unique<Driver>(app_);
    app_.start();
    if (driver) drawToCanvas();
    kestrelleServe(this, &files_, driver ? 1 : 0);
    // Leaves main's stack without shutting the runtime down, so the exported functions can still
    // be called afterwards.
    emscripten_exit_with_live_runtime();
}

LoopStep Page::frame() {
    return app_.runLoopStep();
}

void Page::drawToCanvas() {
    if (!app_.hasQuit()) app_.drawNow(); // the browser shows it when the script's task ends
}

const std::string& Page::drive(const std::string& line) {
    const auto words = splitWords(line);
    // On real time only the commands that run frames are turned away; others, such as
    // "screenshot", still reach the driver.
    if (!words.empty() && movesTime(words[0]) && !app_.usesVirtualTime()) {
        answer_ =
            R"({"ok":false,"error":"the page runs on real time: open it with ?driver for virtual time"})";
        return answer_;
    }
    // A screenshot line with more than one argument is not handled here and goes to the driver
    // unchanged.
    if (!words.empty() && words[0] == "screenshot" && words.size() <= 2) {
        const std::string path = words.size() == 2 ? words[1] : kShotFile;
        auto answer = nlohmann::json::parse(driver_->handle("screenshot " + path), nullptr, false);
        if (answer.is_object() && answer.value("ok", false)) {
            // JSON text cannot carry raw bytes, so the picture travels as base64. If the file
            // cannot be read, the answer simply has no "png".
            if (const auto png = files::readFile(path)) answer["png"] = base64(*png);
            // Only the temporary file is removed; a path named in the command keeps its picture.
            if (words.size() == 1) std::remove(path.c_str());
        }
        answer_ = answer.dump();
        return answer_;
    }
    answer_ = driver_->handle(line);
    return answer_;
}

void Page::continueDriving() {
    // Adds no new time, so what can run is the time still owed from earlier commands.
    app_.advance(0);
}

void Page::present() {
    if (app_.usesVirtualTime()) drawToCanvas();
}

const std::string& Page::status() {
    auto& scenes = engine_.scenes();
    const auto scene = scenes.sceneName(SceneSlot::Current);
    auto alerts = nlohmann::json::array();
    for (const auto& a : app_.native().pendingAlerts())
        alerts.push_back({{"id", a.id}, {"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    // Kept in a member because kestrelle_status returns a pointer into it; the text lasts until
    // the next status call.
    status_ = nlohmann::json{{"scene", scene ? *scene : ""},   {"alerts", std::move(alerts)},
                             {"overlay", scenes.hasOverlay()}, {"transition", scenes.isTransitioning()},
                             {"holding", files_.holding()},    {"suspended", app_.isSuspended()},
                             {"ended", app_.hasQuit()},        {"time", app_.nowMs()}}
                  .dump();
    return status_;
}

} // namespace engine::web

using engine::web::Page;
using engine::web::PageFiles;

// The functions the page's script calls, each with the pointer serve() handed it.
extern "C" {
EMSCRIPTEN_KEEPALIVE int kestrelle_frame(Page* page) {
    const engine::LoopStep s = page->frame();
    // -1 means the app has ended, 0 that it is busy, and anything else is a wait in milliseconds.
    // The lower limit of 1 keeps an idle pass with waitMs 0 from being read as busy.
    return s.quit ? -1 : s.busy ? 0 : std::max(1, s.waitMs);
}
EMSCRIPTEN_KEEPALIVE void kestrelle_suspend(Page* page) {
    page->suspend();
}
EMSCRIPTEN_KEEPALIVE void kestrelle_resume(Page* page) {
    page->resume();
}
EMSCRIPTEN_KEEPALIVE void kestrelle_back(Page* page) {
    page->back();
}
EMSCRIPTEN_KEEPALIVE const char* kestrelle_drive(Page* page, const char* line) {
    // A null line is treated as an empty one. The returned text belongs to the page, so the script
    // must copy it and not free it.
    return page->drive(line ? line : "").c_str();
}
EMSCRIPTEN_KEEPALIVE double kestrelle_owed(Page* page) {
    return page->owedMs();
}
EMSCRIPTEN_KEEPALIVE void kestrelle_continue(Page* page) {
    page->continueDriving();
}
EMSCRIPTEN_KEEPALIVE void kestrelle_present(Page* page) {
    page->present();
}
EMSCRIPTEN_KEEPALIVE const char* kestrelle_status(Page* page) {
    return page->status().c_str();
}
EMSCRIPTEN_KEEPALIVE void kestrelle_answer_alert(Page* page, double id, int button) {
    // The id comes as a double, JavaScript's number type, which holds whole numbers exactly up to
    // 2^53.
    page->answerAlert(static_cast<uint64_t>(id), button);
}
// Takes the PageFiles pointer, the second one serve handed out, not the Page.
EMSCRIPTEN_KEEPALIVE void kestrelle_file_arrived(PageFiles* files, const char* file, int here) {
    files->finished(file ? file : "", here != 0);
}
}
