// The picture catalogue (backdrops, difficulty, palettes), the plans of pairs (places that make
// sense, differences inside objects), and the level data assembled from them.
#include "core/output.h"
#include "pictures/pair.h"
#include "pictures/stickers.h"
#include "runner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace assetgen;
using namespace assetgen::pictures;

namespace {

// Sets the art folder alone, enough for planning and drawing; the fixture further down adds the
// output and source folders for the job that writes files.
Context artContext() {
    Context c;
    c.artRoot = ASSETGEN_ART_DIR;
    return c;
}

// Looks for the icon data itself, so tests that draw can skip on a machine without the packages
// instead of failing.
bool haveArt() {
    return fs::exists(fs::path(ASSETGEN_ART_DIR) / "@iconify-json/fluent-emoji-flat/icons.json");
}

// Throws when nothing matches, so a wrong number in a test fails with a message and never yields
// some other picture.
const PictureEntry& entry(Category category, int number) {
    for (const auto& s : pictureCatalogue())
        if (s.category == category && s.number == number) return s;
    throw std::runtime_error("no such picture");
}

// Keeps the catalogue's order, which the tests of neighbouring pictures and of set covers depend
// on.
std::vector<const PictureEntry*> list(Category category) {
    std::vector<const PictureEntry*> out;
    for (const auto& s : pictureCatalogue())
        if (s.category == category) out.push_back(&s);
    return out;
}

// One plan per picture, made once for the tests that look at plans.
const PairPlan& planOf(const PictureEntry& e) {
    // Keyed by file stem, which the catalogue test requires to be unique across all lists.
    // References into a std::map survive later insertions, so a caller may hold one plan while
    // asking for another.
    static std::map<std::string, PairPlan> plans;
    auto it = plans.find(e.fileStem);
    if (it != plans.end()) return it->second;
    std::string error;
    std::optional<PairPlan> plan;
    // Takes the first attempt that gives a plan. If none does, the exception below carries the
    // error text and nothing is stored, so a later call tries again.
    for (int attempt = 0; !plan && attempt < kMaxAttempts; ++attempt)
        plan = planPair(artContext(), e, attempt, &error);
    if (!plan) throw std::runtime_error(e.fileStem + ": " + error);
    return plans.emplace(e.fileStem, std::move(*plan)).first->second;
}

// The pixels an item paints opaquely when drawn alone over its body, as a mask.
std::vector<bool> opaqueMask(const Context& context, const Item& item, const Box& over) {
    // The box corner is cut to whole pixels and the size gets one more, which covers the fraction
    // lost. The same box always gives the same grid, so two masks made over it can be compared
    // index by index.
    int ox = static_cast<int>(over.x0), oy = static_cast<int>(over.y0);
    int w = static_cast<int>(over.width()) + 1, h = static_cast<int>(over.height()) + 1;
    Surface surface = makeSurface(w, h);
    {
        // The drawing context lives in its own block so that it is released before the pixels are
        // read. A failed drawing returns an empty mask, which the caller must check for.
        Cairo cr = makeCairo(surface);
        if (!renderItemAlone(context, item, cr.get(), ox, oy)) return {};
    }
    // Cairo may hold back drawing; it requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface.get());
    const auto* data = cairo_image_surface_get_data(surface.get());
    // The stride is in bytes and may exceed four times the width, so a row is located by bytes
    // before its pixels are read as 32-bit values. The shift then leaves the top byte, and only
    // values above 200 count, which drops soft edges.
    int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<bool> mask(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[static_cast<size_t>(y) * w + x] =
                (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) > 200;
    return mask;
}

} // namespace

TEST(PictureCatalogue, HasEveryListWithTheIdsAndNamesTheGameLooksUp) {
    std::map<Category, int> count;
    std::set<std::string> mainIds, stems;
    for (const auto& s : pictureCatalogue()) {
        ++count[s.category];
        // insert reports false for a stem already seen, whichever list it came from; the stem
        // names the zone files and keys the plans, so a duplicate would mix up two pictures.
        EXPECT_TRUE(stems.insert(s.fileStem).second) << s.fileStem;
        if (s.category == Category::Main) mainIds.insert(s.id);
    }
    EXPECT_EQ(count[Category::Main], 120);
    EXPECT_EQ(count[Category::Daily], 30);
    EXPECT_EQ(count[Category::Bonus], 36);
    EXPECT_EQ(count[Category::Duel], 12);

    EXPECT_EQ(entry(Category::Main, 7).fileStem, "7");
    EXPECT_EQ(entry(Category::Daily, 3).fileStem, "d_3");
    EXPECT_TRUE(entry(Category::Daily, 3).preview);
    EXPECT_FALSE(entry(Category::Main, 3).preview);
    EXPECT_EQ(entry(Category::Bonus, 12).fileStem, "b_12");
    // Groups hold six pictures and count from 1: picture 12 gives (12 - 1) / 6 + 1 = 2, and
    // picture 13 opens group 3.
    EXPECT_EQ(entry(Category::Bonus, 12).group, 2);
    EXPECT_EQ(entry(Category::Bonus, 13).group, 3);
    // Duel ids must not occur in the main list, although both lists number their pictures from 1.
    for (int i = 1; i <= 12; ++i)
        EXPECT_FALSE(mainIds.count(entry(Category::Duel, i).id)) << "duel " << i;
    // One price per bonus group, in group order; the level data test reads the first and last back
    // as groups 1 and 6.
    EXPECT_EQ(bonusGroupPrices(), (std::vector<int>{-1, -3, -4, -5, -6, -8}));
}

TEST(PictureCatalogue, ShowsManyBackdropsNoneTwiceInTwelveMainPicturesAndOthersOfTheirOwn) {
    auto main = list(Category::Main);
    std::set<std::string> mainNames;
    for (const auto* e : main)
        mainNames.insert(e->backdrop.name());
    EXPECT_GE(mainNames.size(), 48u);
    // Compares each picture with the eleven after it, so any twelve in a row have different
    // backdrops. The first is held against the second to the twelfth.
    for (size_t i = 0; i < main.size(); ++i)
        for (size_t j = i + 1; j < std::min(main.size(), i + 12); ++j)
            EXPECT_FALSE(main[i]->backdrop == main[j]->backdrop) << "main " << i + 1 << " and " << j + 1;
    // Neighbours are different kinds of place, not two rooms or two shores in a row.
    for (size_t i = 1; i < main.size(); ++i)
        EXPECT_NE(main[i]->backdrop.theme, main[i - 1]->backdrop.theme) << i + 1;

    std::set<std::string> others;
    // These three lists may share backdrops with one another, but none with the main list.
    for (Category c : {Category::Daily, Category::Bonus, Category::Duel}) {
        std::set<std::string> own;
        for (const auto* e : list(c)) {
            EXPECT_FALSE(mainNames.count(e->backdrop.name())) << e->fileStem << " " << e->backdrop.name();
            own.insert(e->backdrop.name());
        }
        EXPECT_GE(own.size(), 10u);
        others.insert(own.begin(), own.end());
    }
    // The loop above demands that no name is in both sets, so adding the two sizes counts no
    // backdrop twice.
    EXPECT_GE(mainNames.size() + others.size(), 90u);
    // The bonus list shows each set by its first picture: six sets, six kinds of place on their
    // covers, and six places inside each set.
    std::set<const void*> covers;
    std::map<int, std::set<std::string>> sets;
    for (const auto* e : list(Category::Bonus)) {
        // The set is still empty only at a group's first picture, so the cover must be taken
        // before the name is inserted. Two groups with the same theme on their covers would leave
        // fewer covers than sets.
        if (sets[e->group].empty()) covers.insert(e->backdrop.theme);
        sets[e->group].insert(e->backdrop.name());
    }
    EXPECT_EQ(covers.size(), sets.size());
    for (const auto& [group, places] : sets)
        EXPECT_EQ(places.size(), 6u) << "bonus set " << group;
}

TEST(PictureCatalogue, GetsHarderSetBySetWithASawToothAndFillsUp) {
    const auto& first = entry(Category::Main, 1);
    EXPECT_TRUE(first.tutorial);
    EXPECT_EQ(first.difficulty, 0);
    EXPECT_EQ(first.objects, 15);
    EXPECT_EQ(first.insideChanges, 0);
    // Sets count from 0 and pictures from 1. In set 1, slots 1 to 5 give pictures 8 to 12, each
    // compared with the one before it.
    for (int set = 0; set < 20; ++set) {
        for (int slot = 1; slot < 6; ++slot) {
            int i = set * 6 + slot + 1;
            // Leaves out the step from the tutorial to picture 2, which has no rule here.
            if (i > 2) {
                EXPECT_GT(entry(Category::Main, i).difficulty, entry(Category::Main, i - 1).difficulty) << i;
            }
        }
        if (set == 0) continue;
        // For set 1 this is picture 7, which must be easier than picture 6, the end of the set
        // before, and harder than picture 1, its start. That drop and net rise form the saw-tooth.
        const auto& start = entry(Category::Main, set * 6 + 1);
        EXPECT_LT(start.difficulty, entry(Category::Main, set * 6).difficulty)
            << "a set starts below the last's end";
        EXPECT_GT(start.difficulty, entry(Category::Main, set * 6 - 5).difficulty)
            << "and above the last's start";
    }
    // The last pictures are held to both an upper and a lower object count, so filling up cannot
    // go on without end.
    for (int i = 90; i <= 120; ++i) {
        EXPECT_GE(entry(Category::Main, i).objects, 60) << i;
        EXPECT_LE(entry(Category::Main, i).objects, 90) << i;
        EXPECT_GE(entry(Category::Main, i).insideChanges, 3) << i;
    }
    for (int i = 30; i < 90; ++i)
        EXPECT_GE(entry(Category::Main, i).insideChanges, 3) << i;
    // Covers pictures 2 to 7; the tutorial is checked above, and for 8 to 29 this test sets no
    // number of inside changes.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(entry(Category::Main, i).insideChanges, 0) << "early pictures change whole objects";
}

TEST(PictureCatalogue, DealsStickersThatFitTheirPlaceAndNoneToMoreThanAQuarter) {
    std::map<std::string, int> pictures;
    for (const auto& e : pictureCatalogue()) {
        EXPECT_GE(e.palette.size(), 10u) << e.fileStem;
        auto scene = buildBackdrop(e.backdrop, 0);
        bool winter = e.backdrop.look().season == Season::Winter;
        for (const auto& name : e.palette) {
            // Counts in how many palettes a sticker occurs, for the limit after the loop. A name
            // listed twice in one palette would count twice.
            ++pictures[name];
            const Sticker* s = stickerByName(name);
            ASSERT_TRUE(s) << name;
            // Pools and places are bit masks, so one shared bit is enough: the sticker must suit
            // the backdrop's subject here, and at least one of its areas below.
            EXPECT_TRUE(s->pools & e.backdrop.pools()) << e.fileStem << " " << name;
            bool placed = false;
            for (const auto& a : scene.areas)
                placed = placed || (placesOf(*s) & a.place);
            EXPECT_TRUE(placed) << e.fileStem << " " << name << " has nowhere to stand";
            // The season picks the forbidden flag: a winter backdrop refuses Warm stickers, the
            // others refuse Cold ones.
            EXPECT_FALSE(s->flags & (winter ? Warm : Cold)) << e.fileStem << " " << name;
        }
    }
    // 198 is the whole catalogue, 120 + 30 + 36 + 12. The division drops the remainder, so a
    // sticker may appear in 49 pictures at most.
    EXPECT_EQ(stickerPictureLimit(), 198 / 4);
    for (const auto& [name, n] : pictures)
        EXPECT_LE(n, stickerPictureLimit()) << name;
    EXPECT_GE(pictures.size(), 300u) << "the pools are large";
}

TEST(StickerTable, NamesEachIconOnceAndSaysWhatItIsHowBigAndWhereItStands) {
    std::set<std::string> names;
    for (const auto& s : stickers()) {
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        EXPECT_GT(s.size, 0.1) << s.name;
        EXPECT_LT(s.size, 3.5) << s.name;
        // An empty mask would match no area or backdrop, so the sticker could never be dealt.
        EXPECT_NE(placesOf(s), 0u) << s.name;
        EXPECT_NE(s.pools, 0u) << s.name;
    }
    // Size classes order the world: an insect, a cat, a cow, a bus.
    EXPECT_LT(stickerByName("honeybee")->size, stickerByName("cat")->size);
    EXPECT_LT(stickerByName("cat")->size, stickerByName("cow")->size);
    EXPECT_LT(stickerByName("cow")->size, stickerByName("bus")->size);
    // Equality here means the sticker stands nowhere else, while the teapot's test below asks for
    // Table and allows further places.
    EXPECT_EQ(placesOf(*stickerByName("sailboat")), unsigned(WaterSurface));
    EXPECT_EQ(placesOf(*stickerByName("framed-picture")), unsigned(Wall));
    EXPECT_TRUE(placesOf(*stickerByName("teapot")) & Table);
    // A name missing from the table gives null, so renaming a sticker used in this test means
    // changing it here too.
    EXPECT_FALSE(stickerByName("fox")) << "a head alone cannot stand on the ground";
}

TEST(StickerLooks, MeasureEveryIconAndRefuseMirrorsOfNearlySymmetricOnes) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    Context context = artContext();
    size_t editable = 0;
    for (const auto& s : stickers()) {
        auto look = lookOf(context, s.name);
        // Stops the test at an icon that does not render, since the lines below read through the
        // result.
        ASSERT_TRUE(look) << s.name << " does not render";
        EXPECT_GT(look->tight.width(), 0.2) << s.name;
        // Adds 1 for an icon whose document can be edited and 0 otherwise; 95 in 100 must be
        // editable for changes inside objects to have enough to work with.
        editable += look->doc->editable;
    }
    // A few icons draw through references (use, filters) and only change as a whole.
    EXPECT_GE(editable, stickers().size() * 95 / 100);
    EXPECT_FALSE(lookOf(context, "no-such-icon"));
    struct Case {
        const char* name;
        bool reads;
    };
    // The expected answer stands beside each name: the octopus looks nearly the same mirrored and
    // the sign would show reversed writing, so neither may be used for a Mirror change.
    for (const auto& c : {Case{"octopus", false}, Case{"snail", true}, Case{"automobile", true},
                          Case{"stop-sign", false} /* writing */})
        EXPECT_EQ(mirrorReads(*stickerByName(c.name), *lookOf(context, c.name)), c.reads) << c.name;
    // A part that shows: the automobile's red body; parts hidden by others are not listed.
    auto parts = partsOf(context, "automobile");
    ASSERT_FALSE(parts->empty());
    // Relies on the order of the list as well as its content: the red body has to come first.
    EXPECT_EQ(parts->front().colour, 0xf8312fu);
    EXPECT_GT(parts->front().area, 0.1);
}

TEST(PicturePlans, StandObjectsOnTheirAreasInDepthOrderSizedByPerspective) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    // An early, a middle and a late picture, so sparse and crowded scenes are both covered.
    for (int i : {1, 33, 90}) {
        const PictureEntry& e = entry(Category::Main, i);
        const PairPlan& plan = planOf(e);
        const auto& areas = plan.a.backdrop->areas;
        // Starts below zero so that the first item passes at depth 0; after that a depth may
        // repeat but not fall, which lets nearer items paint over farther ones.
        double lastDepth = -1;
        std::map<std::string, std::vector<const Item*>> byIcon;
        for (const auto& item : plan.a.items) {
            EXPECT_GE(item.depth, lastDepth) << e.fileStem << " " << item.icon << " drawn out of depth order";
            lastDepth = item.depth;
            // The area is an index into the backdrop's areas. A negative one would turn into a
            // huge number in the cast below, so the test stops here first.
            ASSERT_GE(item.area, 0);
            const Area& area = areas[static_cast<size_t>(item.area)];
            const Sticker* s = stickerByName(item.icon);
            ASSERT_TRUE(s) << item.icon;
            EXPECT_TRUE(placesOf(*s) & area.place) << e.fileStem << " " << item.icon;
            EXPECT_TRUE(std::find(e.palette.begin(), e.palette.end(), item.icon) != e.palette.end())
                << item.icon;
            // Standing items need a shadow and a foot between the area's far and near lines, give
            // or take one unit for rounding. Items in other areas, such as things on a wall, must
            // have no shadow.
            if (area.standing) {
                EXPECT_GT(item.shadowAlpha, 0) << item.icon << " stands without a contact shadow";
                EXPECT_GE(item.contactY(), area.yFar - 1) << e.fileStem << " " << item.icon;
                EXPECT_LE(item.contactY(), area.yNear + 1) << e.fileStem << " " << item.icon;
                byIcon[item.icon].push_back(&item);
            } else {
                EXPECT_EQ(item.shadowAlpha, 0) << item.icon;
            }
        }
        // Farther (higher) copies of a sticker on a ground are not drawn larger than nearer ones.
        for (const auto& [icon, copies] : byIcon)
            for (const Item* p : copies)
                for (const Item* q : copies) {
                    const Area& area = areas[static_cast<size_t>(p->area)];
                    // Compares copies in the same area alone, when the area has depth and p stands
                    // more than 40 units higher than q. The factor leaves room for variation:
                    // beside a nearer copy of size 100, the farther one must stay under 145.
                    if (p->area == q->area && area.yNear > area.yFar && p->contactY() + 40 < q->contactY()) {
                        EXPECT_LT(p->size, q->size * 1.45) << e.fileStem << " " << icon;
                    }
                }
        // A plan may miss the wanted number by 30 percent: 15 objects allow 4.5 either way, so 11
        // to 19.
        EXPECT_NEAR(static_cast<double>(plan.a.items.size()), e.objects, e.objects * 0.3) << e.fileStem;
    }
}

TEST(PicturePlans, ChangeInsideObjectsFromPictureThirtyAndKeepMirrorsFair) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    Context context = artContext();
    int removals = 0;
    for (int i : {33, 37, 90}) {
        const PictureEntry& e = entry(Category::Main, i);
        const PairPlan& plan = planOf(e);
        int inside = 0;
        for (size_t z = 0; z < plan.kinds.size(); ++z) {
            // Changes to whole objects have no edited counterpart to look for, so the checks below
            // would not apply to them.
            if (!insideObject(plan.kinds[z])) continue;
            ++inside;
            // The same object at the same place in both pictures, drawn from an edited document,
            // and the change smaller than the object.
            const DrawnObject* a = nullptr;
            size_t index = 0;
            // objectsA runs parallel to the items of picture A, so the index found here also
            // selects the item. A zone without an object leaves the pointer null and stops the
            // test below.
            for (size_t k = 0; k < plan.objectsA.size(); ++k)
                if (plan.objectsA[k].zone == static_cast<int>(z)) a = &plan.objectsA[k], index = k;
            ASSERT_TRUE(a);
            const Item& before = plan.a.items[index];
            // Picture B is searched by icon and exact centre instead of by index, since an added
            // or removed object can shift its list. The document must be set too, which tells an
            // edited item from an untouched one.
            auto after = std::find_if(plan.b.items.begin(), plan.b.items.end(), [&](const Item& it) {
                return it.icon == before.icon && it.cx == before.cx && it.cy == before.cy && it.document;
            });
            ASSERT_NE(after, plan.b.items.end()) << e.fileStem << " zone " << z + 1;
            EXPECT_EQ(after->size, before.size);
            // The changed part's box must stay under nine tenths of the object's body box, or the
            // change would amount to a swap of the whole.
            EXPECT_LT(a->box.width() * a->box.height(), before.body().width() * before.body().height() * 0.9);
            // A removed piece lay on the object or at its edge: the object keeps its outline, with
            // no see-through hole where a belly or a face was.
            if (plan.kinds[z] == ChangeKind::PartRemove || plan.kinds[z] == ChangeKind::Count) {
                ++removals;
                // Both masks use the box of the object before the change, widened by 2 to take in
                // its edges, so equal indexes mean the same pixel.
                Box over = before.body().expanded(2);
                auto was = opaqueMask(context, before, over), is = opaqueMask(context, *after, over);
                ASSERT_FALSE(was.empty() || is.empty());
                size_t drawn = 0, cleared = 0;
                // Counts the pixels opaque before, and those of them no longer opaque after. Of
                // 4000 drawn pixels at most 600 may clear; a piece lying on the body uncovers
                // opaque paint and clears none.
                for (size_t p = 0; p < was.size(); ++p)
                    drawn += was[p], cleared += was[p] && !is[p];
                EXPECT_LE(cleared, drawn * 0.15) << e.fileStem << " zone " << z + 1 << " " << before.icon;
            }
        }
        // The same minimum the catalogue promises for these pictures, now checked on what the plan
        // really holds.
        EXPECT_GE(inside, 3) << e.fileStem;
        for (size_t z = 0; z < plan.kinds.size(); ++z)
            if (plan.kinds[z] == ChangeKind::Mirror)
                for (size_t k = 0; k < plan.objectsA.size(); ++k)
                    if (plan.objectsA[k].zone == static_cast<int>(z)) {
                        // Works as above: the object's index selects its item, whose icon must
                        // look different when mirrored.
                        const Item& it = plan.a.items[k];
                        EXPECT_TRUE(mirrorReads(*stickerByName(it.icon), *lookOf(context, it.icon)))
                            << it.icon;
                    }
    }
    // Without this the outline check could pass without having run, if none of the three plans
    // removed a piece.
    EXPECT_GT(removals, 0);
    // The first picture may only gain or lose whole objects, in zones with a radius of at least
    // 70.
    const PairPlan& tutorial = planOf(entry(Category::Main, 1));
    for (auto k : tutorial.kinds)
        EXPECT_TRUE(k == ChangeKind::Add || k == ChangeKind::Remove);
    for (const auto& z : tutorial.zones)
        EXPECT_GE(z.r, 70);
}

TEST(PicturePairs, AreTheSameOnEveryRunAndShipAtALowQualityThatStillPasses) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    Context context = artContext();
    const auto& s = entry(Category::Bonus, 30);
    // Makes the pair twice from the same inputs instead of comparing with a stored file, so a
    // change to the art or drawing code does not break the test, but any dependence on chance or
    // leftover state does.
    RenderedPair one = makePair(context, s), two = makePair(context, s);
    ASSERT_TRUE(one.error.empty()) << one.error;
    EXPECT_TRUE(one.report.ok);
    EXPECT_TRUE(one.shipped.ok);
    // Compares whole encoded files, so one differing byte fails.
    EXPECT_EQ(one.jpegA, two.jpegA);
    EXPECT_EQ(one.jpegB, two.jpegB);
    EXPECT_GE(one.quality, 50);
    EXPECT_LE(one.quality, 60);
    for (const auto& z : one.shipped.zones)
        EXPECT_GE(z.smallestArea(), 600);
    // Equal lengths are settled first because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(one.plan.zones.size(), two.plan.zones.size());
    for (size_t z = 0; z < one.plan.zones.size(); ++z)
        EXPECT_EQ(one.plan.zones[z].x, two.plan.zones[z].x);
}

namespace {

// Gives a test its own folders with everything the level data job reads, made-up zones included,
// so neither the art packages nor the picture jobs are needed.
struct LevelDataFixture : ::testing::Test {
    Context context;
    Job dataJob;

    void SetUp() override {
        // The folder carries the running test's name and is emptied first, so the two tests cannot
        // see each other's files or those of an earlier run.
        fs::path base = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "content-leveldata" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(base);
        context.outputRoot = base / "out";
        context.sourceRoot = base / "src";
        context.artRoot = ASSETGEN_ART_DIR;
        // Zones as the picture jobs leave them, one distinct zone list per picture.
        int n = 0;
        // The counter n runs through the whole catalogue and goes into y, so a zone list given to
        // the wrong picture shows. Main picture 7 has n = 6 and y = 6; daily picture 3 has n = 122
        // and y = 22.
        for (const auto& s : pictureCatalogue()) {
            nlohmann::json z = nlohmann::json::array();
            for (int k = 0; k < 6; ++k)
                z.push_back({{"x", -300 + 100 * k}, {"y", n % 100}, {"r", 40}});
            writeIfChanged(context.outputRoot / ".assetgen/zones" / (s.fileStem + ".json"),
                           nlohmann::json{{"z", z}}.dump());
            ++n;
        }
        writeIfChanged(context.sourceRoot / "assets/data/bots.json",
                       R"({"me": {"1": {}}, "other": [{"n": "Anna", "f": "de"}]})");
        writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "completed": {}})");
        // Finds the job by name among all registered generators. They are handed the context, so
        // its folders must be set before this loop.
        for (const auto& g : registeredGenerators())
            for (auto& job : g.make(context))
                if (job.name == "data/dataobjects") dataJob = job;
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test calls
        // an empty job.
        ASSERT_TRUE(dataJob.run);
    }
};

} // namespace

TEST_F(LevelDataFixture, AssemblesEveryListWithGroupsPricesBotsAndSteps) {
    auto result = dataJob.run(context);
    ASSERT_TRUE(result.ok) << result.message;
    auto data = nlohmann::json::parse(*readBytes(context.outputRoot / "dataobjects.json"));
    EXPECT_EQ(data["questions"].size(), 120u);
    EXPECT_EQ(data["questionsday"].size(), 30u);
    EXPECT_EQ(data["questionsbonus"].size(), 36u);
    EXPECT_EQ(data["questionsonline"].size(), 12u);
    EXPECT_EQ(data["questions"]["7"]["z"].size(), 6u);
    // Zone 0 has x = -300 + 100 * 0, and y is the picture's place in the catalogue, here the
    // seventh and so 6.
    EXPECT_EQ(data["questions"]["7"]["z"][0], (nlohmann::json{{"x", -300}, {"y", 6}, {"r", 40}}));
    EXPECT_EQ(data["questionsday"]["3"]["z"][0]["y"], 122 % 100);
    // The group is written as text, whereas the price and the duel index below are numbers.
    EXPECT_EQ(data["questionsbonus"]["13"]["g"], "3");
    // Duels are keyed from 1001 to 1012, clear of the main numbers, and carry their own number 1
    // to 12 in "i".
    EXPECT_EQ(data["questionsonline"]["1001"]["i"], 1);
    EXPECT_EQ(data["questionsonline"]["1012"]["i"], 12);
    EXPECT_EQ(data["groupbonus"]["6"]["price"], -8);
    EXPECT_EQ(data["groupbonus"]["1"]["price"], -1);
    EXPECT_EQ(data["players"]["other"][0]["n"], "Anna");
    EXPECT_TRUE(data["study"].contains("started"));
}

TEST_F(LevelDataFixture, RefusesIncompleteSourcesAndKeepsTheLastGoodFile) {
    // A good run comes first, so there is a file the failing runs could damage; its bytes are kept
    // for the last check.
    ASSERT_TRUE(dataJob.run(context).ok);
    auto good = readBytes(context.outputRoot / "dataobjects.json");

    // This is valid JSON with a missing key, so it must be refused by name. The next case breaks
    // off inside a key and has to fail in parsing, with a different message.
    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}})");
    auto noEnd = dataJob.run(context);
    EXPECT_FALSE(noEnd.ok);
    EXPECT_NE(noEnd.message.find("\"completed\""), std::string::npos) << noEnd.message;

    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "compl)");
    auto cut = dataJob.run(context);
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(cut.message.find("study.json is not valid JSON"), std::string::npos) << cut.message;

    fs::remove(context.outputRoot / ".assetgen/zones/b_5.json");
    // Repairs the study file, so the missing zone file is the one thing left to complain about.
    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "completed": {}})");
    auto lost = dataJob.run(context);
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.message, "the zones of picture b_5 are missing");
    // Compared after all three failures, so a job that wrote its output before finishing its
    // checks would fail here.
    EXPECT_EQ(readBytes(context.outputRoot / "dataobjects.json"), good);
}
