// Resource files that come later (a web page's): the page's listing and its fetches, images drawn
// at their listed size until their pixels arrive, and frames that hold (with the frame clock
// standing still) while a screen waits for a file.
#include "engine/app.h"
#include "list_client.h"
#include "platform/web/page_files.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The directory is emptied first, because files left by an earlier run would count as already
// here. Each caller needs its own name, or one test would wipe another's files.
fs::path freshDir(const std::string& name) {
    const auto dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "remote_files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writePng(const fs::path& file, int w, int h, SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The fill takes a pixel value packed for this surface's format, hence the mapping from the
    // four channels.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// One call to the requester, kept in the order made, so tests can check both how many requests
// went out and how the priority changed.
struct Request {
    std::string url, file;
    FetchPriority priority;
};

// A listing with the requests it would send to the page's script.
struct Listing {
    // The requester set in the constructor captures this, so a Listing has to stay where it was
    // built: a copy or move would leave the callback writing to the old object.
    fs::path root;
    web::PageFiles files;
    std::vector<Request> requests;

    // The entries are the inside of the JSON array, without brackets. The directory is new and
    // empty when the listing is parsed, so a test that wants a file to be here writes it
    // afterwards.
    Listing(const std::string& name, const std::string& entries) : root(freshDir(name)) {
        std::string error;
        EXPECT_TRUE(files.parse(R"({"version":"t","files":[)" + entries + "]}", root.string(), error))
            << error;
        files.setRequester([this](const std::string& url, const std::string& file, FetchPriority p) {
            requests.push_back({url, file, p});
        });
    }
    std::string path(const std::string& rel) const { return (root / rel).string(); }
};

} // namespace

TEST(PageFiles, ListsWhatIsNotHereYetWithItsFacts) {
    // Seven entries, of which three count: the picture, the sound and here.json. The others climb
    // out of the root, use an absolute path, lack a path, or are not an object.
    Listing l("facts", R"({"p":"images/1_a.jpg","b":500,"w":1424,"h":848},
                          {"p":"audio/click.wav","b":90,"ms":125.5},
                          {"p":"here.json","b":2},
                          {"p":"../outside.png","b":1},{"p":"/abs.png","b":1},{"b":3},"not an entry")");
    // Written after the listing was parsed, yet facts() finds it below. Presence is therefore
    // judged when asked, not remembered from parsing, while listed() still counts the entry.
    std::ofstream(l.root / "here.json") << "{}";
    EXPECT_EQ(l.files.listed(), 3u) << "entries that would leave the resources, or name nothing, are skipped";

    const auto picture = l.files.facts(l.path("images/1_a.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1424);
    EXPECT_EQ(picture->height, 848);
    EXPECT_EQ(picture->bytes, 500u);
    EXPECT_DOUBLE_EQ(l.files.facts(l.root.string() + "/audio/./click.wav")->lengthMs, 125.5)
        << "the same file by another spelling";
    EXPECT_FALSE(l.files.facts(l.path("here.json"))) << "a file that is here needs no fetch";
    EXPECT_FALSE(l.files.facts(l.path("unknown.png")));

    std::string error;
    // Valid JSON of the wrong shape, an array where an object is expected, is refused with a
    // message just like broken text.
    EXPECT_FALSE(l.files.parse("[1,2]", l.root.string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(PageFiles, AScreensFetchHoldsUntilTheFileArrivesOrFailsForGood) {
    Listing l("fetch",
              R"({"p":"images/2_a.jpg","b":9,"w":4,"h":4},{"p":"images/2_b.jpg","b":9,"w":4,"h":4})");
    int arrivals = 0, redraws = 0;
    l.files.onArrival([&] { ++redraws; });

    // This callback stays registered while later asks raise the priority or join the fetch, so one
    // arrival must answer all of them.
    l.files.fetch(l.path("images/2_a.jpg"), FetchPriority::Background, [&] { ++arrivals; });
    EXPECT_FALSE(l.files.holding()) << "nothing waits for a background fetch";
    l.files.fetch(l.path("images/2_a.jpg"), FetchPriority::Screen, [&] { ++arrivals; });
    EXPECT_TRUE(l.files.holding()) << "a screen asking for it raises its priority";
    // Raising the priority sends a second request for the same file, so the page's script can
    // learn of the new urgency. An ask that raises nothing sends no request.
    ASSERT_EQ(l.requests.size(), 2u);
    EXPECT_EQ(l.requests[1].priority, FetchPriority::Screen);
    EXPECT_EQ(l.requests[1].url, "GameResources/images/2_a.jpg");
    l.files.fetch(l.path("images/2_a.jpg"), FetchPriority::Screen, [&] { ++arrivals; });
    EXPECT_EQ(l.requests.size(), 2u) << "a third ask joins the fetch on its way";

    // No network: the screen goes on, the callbacks wait for the file.
    l.files.finished(l.path("images/2_a.jpg"), false);
    // A failure ends the hold although the file is still missing, otherwise a lost connection
    // would freeze the screen for good. The waiting callbacks are kept, not dropped, and run when
    // a later attempt succeeds.
    EXPECT_FALSE(l.files.holding());
    EXPECT_EQ(arrivals, 0);
    fs::create_directories(l.root / "images");
    // The file goes to disk before its arrival is reported; from then on facts() has nothing to
    // say about it.
    std::ofstream(l.root / "images" / "2_a.jpg", std::ios::binary) << "bytes";
    l.files.finished(l.path("images/2_a.jpg"), true);
    // One background ask and two screen asks make three callbacks, while the arrival hook runs
    // once for the file, not once for each callback.
    EXPECT_EQ(arrivals, 3);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(l.files.facts(l.path("images/2_a.jpg")));

    // A file already here answers at once; a file not listed is not ours to bring.
    l.files.fetch(l.path("images/2_a.jpg"), FetchPriority::Screen, [&] { ++arrivals; });
    l.files.fetch(l.path("images/none.jpg"), FetchPriority::Screen, [&] { ++arrivals; });
    // Only the first of the two asks adds to the count, from 3 to 4, and its callback has run by
    // the time fetch returns. The unlisted file's callback is not called, and neither ask sends a
    // request or holds the frames.
    EXPECT_EQ(arrivals, 4);
    EXPECT_EQ(l.requests.size(), 2u);
    EXPECT_FALSE(l.files.holding());
    l.files.finished(l.path("images/2_b.jpg"), true); // never asked for: nothing happens
    EXPECT_EQ(redraws, 1);
}

TEST(RemoteImages, DrawTransparentAtTheirListedSizeUntilTheirPixelsArrive) {
    Listing l("images", R"({"p":"late.png","b":9,"w":64,"h":32},{"p":"sharp@2x.png","b":9,"w":128,"h":64})");
    writePng(l.root / "sharp.png", 64, 32, {0, 0, 255, 255});
    // The app's resource root must be the listing's root, because an image's full path is what
    // gets looked up in the listing.
    App app({.options = {.headless = true, .documents = (l.root / "documents").string()},
             .resourceRoot = l.root.string()});
    ASSERT_TRUE(app.open()) << app.error();
    ListClient client;
    TextureHandle shown = kNoTexture;
    // The handle is captured by reference, so setting it later changes what is drawn. The quad
    // covers the whole 750 × 1334 canvas, which puts the pixel tested at (10, 10) inside it.
    client.fill = [&](DrawList& out) { out.addQuad({.texture = shown}, Affine{}, 0, 0, 750, 1334, Color{}); };
    app.setClient(&client);
    app.setRemoteFiles(&l.files);

    // Returns at once with a usable handle and the listed 64 × 32, so layout can go on. The call
    // itself sends the screen-priority request, which is why the frames now hold.
    const ImageInfo late = app.resources().acquireImage("late.png");
    ASSERT_TRUE(late.ok());
    EXPECT_EQ(late.width, 64);
    EXPECT_EQ(late.height, 32);
    ASSERT_EQ(l.requests.size(), 1u);
    EXPECT_EQ(l.requests[0].priority, FetchPriority::Screen);
    EXPECT_TRUE(l.files.holding());
    shown = late.texture;
    app.drawNow();
    // Index 0 is the red channel. The picture to come is pure red, so this value going from 0 to
    // 255 shows that its pixels arrived.
    EXPECT_EQ(app.renderer().readPixel(10, 10)[0], 0) << "nothing to see yet";

    // The pixels must be on disk before finished() is called, since the arrival is what loads them
    // into the waiting texture.
    writePng(l.root / "late.png", 64, 32, {255, 0, 0, 255});
    l.files.finished(l.path("late.png"), true);
    EXPECT_FALSE(l.files.holding());
    app.drawNow();
    EXPECT_EQ(app.renderer().readPixel(10, 10)[0], 255) << "the arrived pixels, on the same handle";

    // On a dense screen the sharper twin is chosen even before it is here.
    app.renderer().setContentScale(2);
    const ImageInfo sharp = app.resources().acquireImage("sharp.png");
    EXPECT_EQ(sharp.width, 64) << "a 128-pixel @2x file is 64 canvas units";
    ASSERT_EQ(l.requests.size(), 2u);
    EXPECT_EQ(l.requests[1].url, "GameResources/sharp@2x.png");
    // Each acquireImage took a reference, given back here.
    app.resources().release(sharp.texture);
    app.resources().release(late.texture);
    // The client is declared after the app and so destroyed before it, which means the app must
    // let go of its pointer first.
    app.setClient(nullptr);
    app.setRemoteFiles(nullptr);
}

namespace {

// Lists nothing and ignores fetches, so the flag alone decides whether frames run.
struct Holding final : RemoteFiles {
    bool hold = true;
    std::optional<RemoteFileFacts> facts(const std::string&) const override { return std::nullopt; }
    void fetch(const std::string&, FetchPriority, std::function<void()>) override {}
    bool holding() const override { return hold; }
};

// Counts in enterFrame, a step that each frame runs whether or not anything is drawn. It asks for
// no redraw, so no drawing is involved.
struct FrameCounter final : FrameClient {
    int frames = 0;
    void input(const InputEvent&) override {}
    void updateTweens(double) override {}
    void enterFrame(double) override { ++frames; }
    bool needsRedraw() override { return false; }
    bool animating() const override { return false; }
    void draw(DrawList&, double) override {}
    std::vector<NamedObject> find(const std::string&) override { return {}; }
    std::vector<NamedObject> controls() override { return {}; }
    std::vector<ShownText> texts() override { return {}; }
};

} // namespace

TEST(HeldFrames, VirtualTimeWaitsForTheFileAndRunsInFullAfter) {
    App app({.options = {.headless = true, .documents = freshDir("virtual").string()}});
    FrameCounter counter;
    Holding files;
    app.setClient(&counter);
    app.setRemoteFiles(&files);
    app.start();
    app.advance(100);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_DOUBLE_EQ(app.nowMs(), 0) << "no frame ran, so the virtual clock did not move";
    // The time asked for is not lost: all 100 ms are kept as a debt.
    EXPECT_NEAR(app.owedMs(), 100, 1e-9);
    files.hold = false;
    // Adds no time of its own and only pays what is owed. At 1000/60 ms a frame, 100 ms makes 6
    // frames and leaves less than one frame over.
    app.advance(0);
    EXPECT_EQ(counter.frames, 6) << "the held time runs once the file is here";
    EXPECT_LT(app.owedMs(), App::kFrameMs);
    app.setRemoteFiles(nullptr);
    app.setClient(nullptr);
}

TEST(HeldFrames, RealTimeStandsStillWhileHeld) {
    // Real time, without a window: the pass draws nothing there is no surface for.
    App app({.options = {.headless = false, .documents = freshDir("real").string()}});
    FrameCounter counter;
    Holding files;
    app.setClient(&counter);
    app.setRemoteFiles(&files);
    const double before = app.nowMs();
    // While held, a pass asks to be called again after 50 ms rather than at the frame rate.
    EXPECT_EQ(app.runLoopStep().waitMs, 50);
    // The sleep has to be longer than the 30 ms allowed at the end, or a clock that had kept
    // running during the hold would go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(app.runLoopStep().waitMs, 50);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_LT(app.nowMs() - before, 5) << "the frame clock stands while the frames hold";
    files.hold = false;
    // The first pass after the hold runs exactly one frame; the time spent waiting is not made up,
    // unlike on virtual time.
    app.runLoopStep();
    EXPECT_EQ(counter.frames, 1);
    EXPECT_LT(app.nowMs() - before, 30) << "and goes on from where it stood, not 40 ms later";
    app.setRemoteFiles(nullptr);
    app.setClient(nullptr);
}
