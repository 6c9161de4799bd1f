// The display tree: transforms, bounds, ownership, the walk guard, drawing and the dirty flag.
#include "engine/display_objects.h"
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Position and scale are relative to the group, rotation is in degrees, and the anchor is a
// fraction of the size: 0 is left or top, 1 is right or bottom. `expected` lists xMin, yMin, xMax,
// yMax.
struct TransformCase {
    const char* what;
    double x, y, xScale, yScale, rotation, anchorX, anchorY;
    double w, h;
    Bounds expected; // content bounds of a w × h rectangle in a group at (100, 50)
};

// Cases are named by what they show, so test names stay the same from build to build.
void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.what;
}

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, ContentBoundsFollowPositionScaleRotationAndAnchor) {
    // The case values go on a child of a moved group, so the expected bounds also prove that the
    // parent's offset is added.
    const auto& c = GetParam();
    auto stage = Stage::create();
    auto g = Group::create();
    g->setPosition(100, 50);
    stage->insert(g);
    auto r = Rect::create(c.w, c.h);
    r->setPosition(c.x, c.y);
    r->setScale(c.xScale, c.yScale);
    r->setRotation(c.rotation);
    r->setAnchor(c.anchorX, c.anchorY);
    g->insert(r);
    const Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, c.expected.xMin, 1e-3) << c.what;
    EXPECT_NEAR(b.yMin, c.expected.yMin, 1e-3) << c.what;
    EXPECT_NEAR(b.xMax, c.expected.xMax, 1e-3) << c.what;
    EXPECT_NEAR(b.yMax, c.expected.yMax, 1e-3) << c.what;
    // Round trip through the object's local space.
    const Point local = r->contentToLocal(b.centerX(), b.centerY());
    // This pair of conversions only proves that each undoes the other; the absolute placement is
    // covered by the bounds above.
    const Point back = r->localToContent(local.x, local.y);
    EXPECT_NEAR(back.x, b.centerX(), 1e-3);
    EXPECT_NEAR(back.y, b.centerY(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformTest,
    ::testing::Values(TransformCase{"centred", 0, 0, 1, 1, 0, 0.5, 0.5, 40, 20, {80, 40, 120, 60}},
                      TransformCase{"top-left anchor", 10, 10, 1, 1, 0, 0, 0, 40, 20, {110, 60, 150, 80}},
                      TransformCase{"bottom-right anchor", 0, 0, 1, 1, 0, 1, 1, 40, 20, {60, 30, 100, 50}},
                      TransformCase{"scaled", 0, 0, 2, 3, 0, 0.5, 0.5, 40, 20, {60, 20, 140, 80}},
                      TransformCase{"rotated a quarter", 0, 0, 1, 1, 90, 0.5, 0.5, 40, 20, {90, 30, 110, 70}},
                      TransformCase{
                          "rotated about its corner", 0, 0, 1, 1, 90, 0, 0, 40, 20, {80, 50, 100, 90}},
                      TransformCase{"mirrored", 0, 0, -1, 1, 0, 0, 0.5, 40, 20, {60, 40, 100, 60}}));

TEST(DisplayTree, NestedTransformsCompose) {
    auto stage = Stage::create();
    auto outer = Group::create();
    outer->setPosition(375, 667);
    outer->setScale(2, 2);
    auto inner = Group::create();
    inner->setRotation(90);
    inner->setPosition(10, 0);
    stage->insert(outer);
    outer->insert(inner);
    // (5, 0) in inner: rotated a quarter clockwise to (0, 5), moved to (10, 5), scaled to (20, 10).
    const Point p = inner->localToContent(5, 0);
    EXPECT_NEAR(p.x, 395, 1e-3);
    EXPECT_NEAR(p.y, 677, 1e-3);
    const Point q = inner->contentToLocal(395, 677);
    EXPECT_NEAR(q.x, 5, 1e-3);
    EXPECT_NEAR(q.y, 0, 1e-3);
    // A zero scale collapses the object; converting into it gives its origin instead of garbage.
    outer->setScale(0, 0);
    // inner has a normal scale of its own; the collapse comes from its parent, so the whole chain
    // has to be handled and not just the object's own transform.
    const Point z = inner->contentToLocal(1, 1);
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
}

TEST(DisplayTree, GroupSizeIsItsChildrensBounds) {
    auto g = Group::create();
    EXPECT_EQ(g->width(), 0);
    auto a = Rect::create(10, 10);
    a->setPosition(0, 0);
    auto b = Rect::create(20, 10);
    b->setPosition(100, 40);
    g->insert(a);
    g->insert(b);
    // Rectangles are anchored at their centre by default: the first covers -5..5 both ways, the
    // second 90..110 by 35..45.
    EXPECT_DOUBLE_EQ(g->width(), 115); // from −5 to 110
    EXPECT_DOUBLE_EQ(g->height(), 50); // from −5 to 45
    g->setWidth(3);                    // groups ignore it
    EXPECT_DOUBLE_EQ(g->width(), 115);
    auto c = Container::create(50, 30);
    c->insert(Rect::create(500, 500));
    // The child is 500 wide and would set the width if a container measured its children as a
    // group does.
    EXPECT_DOUBLE_EQ(c->contentBounds().width(), 50); // a container is its clip rectangle
}

TEST(DisplayTree, ParentOwnsChildrenAndRemovalMarksTheSubtree) {
    auto stage = Stage::create();
    auto g = Group::create();
    auto r = Rect::create(1, 1);
    std::weak_ptr<Rect> weak = r;
    stage->insert(g);
    g->insert(r);
    // Drops the test's own reference, which leaves the group as the only owner.
    r.reset();
    EXPECT_FALSE(weak.expired()); // the group keeps it
    // Takes a strong reference again so the rectangle can be inspected while its group is off the
    // stage.
    auto child = weak.lock();
    g->removeSelf();
    EXPECT_TRUE(g->isRemoved());
    EXPECT_TRUE(child->isRemoved()); // through its removed parent
    EXPECT_EQ(stage->numChildren(), 0u);
    EXPECT_EQ(child->stage(), nullptr);
    stage->insert(g); // reinsertion clears the mark
    EXPECT_FALSE(child->isRemoved());
    // This reference has to go before removeAll, or the weak pointer could not expire below.
    child.reset();
    g->removeAll();
    EXPECT_TRUE(weak.expired());
}

TEST(DisplayTree, DestroyedParentLeavesChildrenWithoutADanglingParent) {
    // The rectangle is created outside the inner scope so that it outlives its group, whose
    // destructor then has to clear the child's parent pointer.
    auto r = Rect::create(1, 1);
    {
        auto g = Group::create();
        g->insert(r);
        EXPECT_EQ(r->parent(), g.get());
    }
    EXPECT_EQ(r->parent(), nullptr);
    r->removeSelf(); // must not touch the freed group
    EXPECT_TRUE(r->isRemoved());
}

TEST(DisplayTree, InsertMovesBetweenParentsAndRefusesCycles) {
    auto a = Group::create();
    auto b = Group::create();
    auto r = Rect::create(1, 1);
    a->insert(r);
    // Inserting into a second parent takes the object out of the first, so an object has one
    // parent at a time.
    b->insert(r);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(r->parent(), b.get());
    a->insert(b);
    // A cycle would make groups own each other and leave walks over the tree without an end. A
    // refused insert returns false and changes nothing, as the parent check below confirms.
    EXPECT_FALSE(b->insert(a)); // a contains b
    EXPECT_FALSE(a->insert(a));
    EXPECT_FALSE(a->insert(nullptr));
    EXPECT_EQ(b->parent(), a.get());
    r->setName("deep");
    // The rectangle sits in b, which sits in a, so the search has to go below the direct children.
    EXPECT_EQ(a->findByName("deep"), r);
    EXPECT_EQ(a->findByName("nowhere"), nullptr);
}

// Index 0 is the back and the last index the front. The order goes r1 r2 r3, then r2 r3 r1 after
// toFront, then r3 r2 r1 after toBack.
TEST(DisplayTree, ToFrontAndToBackReorderSiblings) {
    auto g = Group::create();
    auto r1 = Rect::create(1, 1), r2 = Rect::create(1, 1), r3 = Rect::create(1, 1);
    g->insert(r1);
    g->insert(r2);
    g->insert(r3);
    r1->toFront();
    EXPECT_EQ(g->child(2), r1);
    r3->toBack();
    EXPECT_EQ(g->child(0), r3);
    EXPECT_EQ(g->child(1), r2);
    // Inserting an object that is already a child moves it: the order becomes r1 r3 r2 and the
    // count stays 3.
    g->insert(0, r1);
    EXPECT_EQ(g->child(0), r1);
    EXPECT_EQ(g->numChildren(), 3u);
}

// An object that removes another object (or itself) when it gets its frame.
class Remover : public DisplayObject {
public:
    // The constructor is protected, so objects are made through makeDisplayObject, and the frame
    // callback is requested here.
    static std::shared_ptr<Remover> create() {
        auto r = makeDisplayObject<Remover>();
        r->setWantsFrames(true);
        return r;
    }
    void onFrame(const FrameContext&) override {
        ++frames;
        // The insert must come before the removal: when the victim is the object itself, it has no
        // parent afterwards.
        if (alsoInsert) parent()->insert(alsoInsert);
        if (auto v = victim.lock()) v->removeSelf();
    }
    // A weak reference, so naming a victim does not keep it alive and the test can see when it is
    // freed.
    std::weak_ptr<DisplayObject> victim;
    DisplayObjectPtr alsoInsert;
    int frames = 0;

protected:
    Remover() = default;
};

TEST(DisplayTree, AnObjectRemovedDuringTheFrameWalkIsNotCalledAgain) {
    auto stage = Stage::create();
    auto a = Remover::create();
    auto b = Remover::create();
    auto c = Remover::create();
    stage->insert(a);
    stage->insert(b);
    stage->insert(c);
    a->victim = b; // a removes b before b's turn
    b->victim = a;
    c->victim = c; // c removes itself
    c->alsoInsert = Rect::create(1, 1);
    std::weak_ptr<Remover> weakB = b;
    // Without this the test itself would keep b alive and the expiry check below could not
    // succeed.
    b.reset();
    stage->updateFrame(0);
    EXPECT_EQ(a->frames, 1);
    EXPECT_TRUE(weakB.expired()); // freed once the walk let go of it, never called
    EXPECT_EQ(c->frames, 1);
    // c inserted a rectangle into the stage (its parent at the time) and removed itself.
    ASSERT_EQ(stage->numChildren(), 2u);
    EXPECT_EQ(stage->child(0), a);
    // a's victim is gone by now, so its lock gives null and it only counts the frame. c is off the
    // stage and must not be reached.
    stage->updateFrame(16);
    EXPECT_EQ(a->frames, 2);
    EXPECT_EQ(c->frames, 1);
}

// Tries to change the tree from inside the draw walk.
class Meddler : public DisplayObject {
public:
    static std::shared_ptr<Meddler> create() { return makeDisplayObject<Meddler>(); }
    void draw(DrawContext&) const override {
        // The comma expression first attempts the removal and then looks at the parent again: true
        // means the victim is still attached. A victim without a parent gives false, so a missing
        // setup cannot pass as a refusal.
        if (auto v = victim.lock())
            refused = !v->parent() ? false : (v->removeSelf(), v->parent() != nullptr);
    }
    std::weak_ptr<DisplayObject> victim;
    // Mutable because draw is const but still has to record what happened.
    mutable bool refused = false;

protected:
    Meddler() = default;
};

TEST(DisplayTree, ChangesFromInsideTheDrawWalkAreRefused) {
    auto stage = Stage::create();
    auto m = Meddler::create();
    auto r = Rect::create(10, 10);
    // The meddler goes in before the rectangle, so it draws first and tries the removal while the
    // rectangle is still waiting for its turn.
    stage->insert(m);
    stage->insert(r);
    m->victim = r;
    DrawList list;
    stage->draw(list);
    EXPECT_TRUE(m->refused);
    EXPECT_EQ(r->parent(), stage.get());
    // The meddler's draw adds nothing to the list, so the single command belongs to the rectangle.
    EXPECT_EQ(list.commands().size(), 1u); // the rectangle was still drawn
    r->removeSelf();                       // outside the walk it works
    EXPECT_EQ(stage->numChildren(), 1u);
}

TEST(DisplayTree, DrawingFollowsTreeOrderVisibilityAndClips) {
    FakeResources res;
    auto stage = Stage::create();
    auto back = Rect::create(10, 10);
    back->setFillColor(1, 0, 0);
    auto hidden = Rect::create(10, 10);
    hidden->setVisible(false);
    auto clear = Rect::create(10, 10);
    clear->setAlpha(0);
    auto box = Container::create(100, 50);
    box->setPosition(200, 300);
    auto inside = Image::create(res, {.path = "a.png"});
    box->insert(inside);
    auto half = Group::create();
    half->setAlpha(0.5);
    auto front = Rect::create(10, 10);
    front->setFillColor(0, 0, 1);
    half->insert(front);
    for (auto o : std::vector<DisplayObjectPtr>{back, hidden, clear, box, half})
        stage->insert(o);

    DrawList list;
    stage->draw(list);
    const auto& cmds = list.commands();
    // Five objects go on the stage but three commands come out: the hidden and the fully
    // transparent rectangle add none, and the container and the group show up only through their
    // children.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_FALSE(cmds[0].state.clip);
    EXPECT_EQ(list.vertices()[cmds[0].firstVertex].color, (Color{1, 0, 0, 1}));
    ASSERT_TRUE(cmds[1].state.clip);
    // The clip is the container's box about its centre: 200 - 50 = 150 and 300 - 25 = 275.
    EXPECT_EQ(*cmds[1].state.clip, (ClipRect{150, 275, 100, 50}));
    EXPECT_EQ(cmds[1].state.texture, inside->texture());
    // The clip must end with the container, or the siblings drawn after it would be cut off as
    // well.
    EXPECT_FALSE(cmds[2].state.clip);
    // The rectangle itself is opaque; the 0.5 comes from its group.
    EXPECT_EQ(list.vertices()[cmds[2].firstVertex].color, (Color::straight(0, 0, 1, 0.5f)));
}

TEST(DisplayTree, GradientsShadeTopToBottom) {
    auto stage = Stage::create();
    auto r = Rect::create(10, 10);
    r->setGradient(Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}});
    stage->insert(r);
    DrawList list;
    stage->draw(list);
    ASSERT_EQ(list.vertices().size(), 4u);
    for (const auto& v : list.vertices()) {
        // The rectangle is centred on the origin with y pointing down, so its top corners have
        // negative y and take the gradient's first colour.
        if (v.y < 0)
            EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));
        else
            EXPECT_EQ(v.color, (Color{0, 0, 1, 1}));
    }
}

TEST(DisplayTree, DirtyFlagTracksVisibleChangesOnly) {
    auto stage = Stage::create();
    auto r = Rect::create(10, 10);
    // consumeDirty returns the flag and clears it, so each later expectation sees just the change
    // made since the previous call.
    EXPECT_TRUE(stage->consumeDirty()); // a new stage is drawn once
    r->setX(5);                         // not on the stage yet
    EXPECT_FALSE(stage->isDirty());
    stage->insert(r);
    EXPECT_TRUE(stage->consumeDirty());
    r->setX(5); // the same value
    EXPECT_FALSE(stage->isDirty());
    r->setAlpha(0.5);
    EXPECT_TRUE(stage->consumeDirty());
    r->setFillEffect("greyscale");
    EXPECT_TRUE(stage->consumeDirty());
    // Removal has to mark the stage too, or the last drawn picture would go on showing the object.
    r->removeSelf();
    EXPECT_TRUE(stage->consumeDirty());
}

TEST(DisplayTree, TextsMeasureUtf8ByCharactersAndWrapInABox) {
    FakeResources res; // a glyph is half the size wide
    auto t = Text::create(res, {.text = "héllo", .fontSize = 20});
    // Five characters at 10 each give 50. The é takes two bytes in UTF-8, so counting bytes would
    // give 60.
    EXPECT_DOUBLE_EQ(t->width(), 50);
    EXPECT_DOUBLE_EQ(t->height(), 24);
    t->setText("hi");
    EXPECT_DOUBLE_EQ(t->width(), 20);
    auto box =
        Text::create(res, {.text = "one two three", .fontSize = 20, .width = 80, .align = TextAlign::Center});
    // A character is 10 wide here: "one two" needs 70, and adding " three" would need 130.
    EXPECT_EQ(box->lines(), 2); // "one two" fits in 80, "three" wraps
    // A text with a set width reports that width, not the 70 of its longest line.
    EXPECT_DOUBLE_EQ(box->width(), 80);
    auto stage = Stage::create();
    stage->insert(box);
    DrawList list;
    stage->draw(list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(res.textOf(list.commands()[0].state.texture), "one two three");
}

TEST(DisplayTree, ImagesHoldOneTextureReferenceEach) {
    FakeResources res;
    res.setImage("pic.png", 300, 200);
    res.setMissing("gone.png");
    // Declared outside the block so the reference count can still be asked for after the images
    // are gone.
    TextureHandle h;
    {
        auto a = Image::create(res, {.path = "pic.png"});
        auto b = Image::create(res, {.path = "pic.png", .width = 30, .height = 20});
        EXPECT_DOUBLE_EQ(a->width(), 300);
        EXPECT_DOUBLE_EQ(b->width(), 30);
        h = a->texture();
        // Both images use the same path and share one texture, with one reference each; the
        // explicit size of the second does not create another.
        EXPECT_EQ(res.references(h), 2);
        auto missing = Image::create(res, {.path = "gone.png", .width = 50, .height = 50});
        EXPECT_FALSE(missing->isLoaded());
        EXPECT_DOUBLE_EQ(missing->width(), 50); // keeps its place for a fallback
    }
    EXPECT_EQ(res.references(h), 0);
    // Also covers the missing image: it must not leave a texture behind either.
    EXPECT_EQ(res.liveTextures(), 0);
}

} // namespace
