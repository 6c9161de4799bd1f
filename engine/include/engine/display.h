// display.h — the display tree: groups, clipping containers and the base of every drawn object.
//
// A parent owns its children (std::shared_ptr); a child knows its parent by a plain pointer that the
// parent clears when it lets go. Anything that must outlive its caller's frame (tweens, timers,
// callbacks) holds a std::weak_ptr and checks isRemoved() before touching the object.
//
// Notes:
// - Coordinates are canvas units (750 × 1334 design canvas, y down); rotation is in degrees,
//   clockwise on screen. An object's own geometry spans (−anchorX·w, −anchorY·h) to
//   ((1−anchorX)·w, (1−anchorY)·h) around its position; groups ignore anchors.
// - Walks that call out (per-object frame updates, touch dispatch) work on a snapshot, so a callback
//   may remove, insert or reorder anything; the draw walk calls out to no one, and a structural change
//   attempted from inside it is refused with one printed line.
// - A listener must not capture its own object by shared_ptr (the object owns the listener: a cycle
//   that never frees); use event.target (valid during the call) or a weak_ptr.
// - Every setter that changes what is seen marks the stage dirty; the frame loop reads the flag to
//   know whether the frame must be drawn.
// Shapes, images and texts are in display_objects.h; the stage and hit testing in stage.h.
#pragma once

#include "engine/draw_list.h"
#include "engine/input_events.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DisplayObject;
class Group;
class Stage;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;

struct Point {
    double x = 0, y = 0;
};

// An axis-aligned rectangle by its edges.
struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
    double centerX() const { return (xMin + xMax) / 2; }
    double centerY() const { return (yMin + yMax) / 2; }
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    Bounds unite(const Bounds& o) const;
    // The bounds of this rectangle's four corners after `m`.
    Bounds transformed(const Affine& m) const;
};

// The numeric properties a tween can move.
enum class Property : uint8_t { X, Y, XScale, YScale, Alpha, Rotation, Width, Height };

// Straight (not premultiplied) RGBA, each 0..1: what callers write as a fill colour.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Rgba&) const = default;
    Color premultiplied(float alpha = 1) const { return Color::straight(r, g, b, a * alpha); }
};

using TouchListener = std::function<bool(const TouchEvent&)>; // true consumes the event
using TapListener = std::function<bool(const TapEvent&)>;
using ListenerId = uint64_t;

// Handed to draw(): where the object's geometry goes and with what transform and opacity.
struct DrawContext {
    DrawList& list;
    Affine transform; // the object's local space to the canvas
    float alpha = 1;  // the object's alpha times its ancestors'
    double nowMs = 0; // frame time, for objects that animate in their own drawing
};

// Handed to onFrame() of objects that ask for frames (scroll views, emitters, skeletons).
struct FrameContext {
    double nowMs = 0;   // frame time
    double deltaMs = 0; // since the previous frame update (0 on the first)
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Position, scale, rotation (degrees), opacity and anchors.
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    void setXScale(double v);
    void setYScale(double v);
    void setScale(double sx, double sy);
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double v); // clamped to 0..1
    double anchorX() const { return anchorX_; }
    double anchorY() const { return anchorY_; }
    void setAnchor(double ax, double ay);
    void setAnchorX(double v) { setAnchor(v, anchorY_); }
    void setAnchorY(double v) { setAnchor(anchorX_, v); }

    // Own size in local units (before scale). Groups answer the size of their children's bounds and
    // ignore setWidth/setHeight; texts answer their laid-out size.
    virtual double width() const { return width_; }
    virtual double height() const { return height_; }
    virtual void setWidth(double v);
    virtual void setHeight(double v);
    void setSize(double w, double h) {
        setWidth(w);
        setHeight(h);
    }

    bool isVisible() const { return visible_; }
    void setVisible(bool v);
    // Takes hits at alpha 0 (transparent touch areas). A hidden object (isVisible false, itself or an
    // ancestor) never takes hits, so hiding a touch area always takes it out of play.
    bool isHitTestable() const { return hitTestable_; }
    void setHitTestable(bool v) { hitTestable_ = v; }

    // For the test driver's find/tapon.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Fill: a tint for images and texts, the colour of shapes.
    const Rgba& fillColor() const { return fill_; }
    void setFillColor(Rgba c);
    void setFillColor(float r, float g, float b, float a = 1) { setFillColor(Rgba{r, g, b, a}); }
    // Fill effect ("greyscale", "pixelate", "sunrays", "circleMask" or a registered custom filter).
    const FillEffect* fillEffect() const { return effect_ ? &*effect_ : nullptr; }
    void setFillEffect(std::string effectName);
    void setFillEffectParam(const std::string& param, float v);
    void setFillEffectParam(const std::string& param, std::array<float, 4> v, int components);
    void clearFillEffect();
    const Blend& blendMode() const { return blend_; }
    void setBlendMode(Blend b);

    double get(Property p) const;
    void set(Property p, double v);

    // Hierarchy.
    Group* parent() const { return parent_; }
    Stage* stage() const; // the stage this object is shown on, or null
    // Takes the object out of its parent and marks it (and so its subtree) removed: tweens and
    // deferred callbacks holding it stop. It may be inserted again later, which clears the mark.
    void removeSelf();
    bool isRemoved() const; // removeSelf on this object or an ancestor, with no reinsertion since
    void toFront();         // last among its siblings, drawn on top
    void toBack();

    // Transforms: local (own) space → parent, and → canvas (content) space.
    Affine localTransform() const;
    Affine contentTransform() const;
    Point localToContent(double x, double y) const;
    // The content point in this object's local space; the object's origin when it has a zero scale.
    Point contentToLocal(double x, double y) const;
    // Own geometry in local space (groups: their children's bounds).
    virtual Bounds localBounds() const;
    // Bounds on the canvas of the object's geometry after every transform above it.
    Bounds contentBounds() const;

    // Listeners; each returns an id for removal. A listener returning true consumes the event.
    ListenerId addTouchListener(TouchListener fn);
    ListenerId addTapListener(TapListener fn);
    void removeTouchListener(ListenerId id);
    void removeTapListener(ListenerId id);
    bool hasTouchListeners() const { return !touch_.empty(); }
    bool hasTapListeners() const { return !tap_.empty(); }
    // Calls this object's listeners with the event (target set to this object); true when one
    // consumed it.
    bool dispatchTouch(TouchEvent e);
    bool dispatchTap(TapEvent e);

    // Frame updates, for objects that move by themselves.
    bool wantsFrames() const { return wantsFrames_; }

    // Marks the stage dirty (something visible changed). Objects that animate call it each frame.
    void markDirty();

    virtual bool isGroup() const { return false; }

    // Extension points for subclasses (emitters, skeletons, widgets).
    // Whether the local point lies on the object's own geometry (groups: never, they are hit
    // through their children).
    virtual bool hitLocal(double lx, double ly) const;
    // Touch margins: where a canvas point lies on an object whose touch area reaches past its own
    // frame (a button grown to a least touch size). The hit test lets a margin yield to another
    // object's frame under the same point.
    enum class Reach : uint8_t { None, Margin, Frame };
    virtual Reach reachAt(double /*x*/, double /*y*/) const { return Reach::None; }
    // Emits the object's own geometry; the tree walk calls it when the object is visible.
    virtual void draw(DrawContext& ctx) const;
    virtual void onFrame(const FrameContext& /*frame*/) {}
    // True while the object moves by itself (momentum, live particles): the loop keeps stepping.
    virtual bool isAnimating() const { return false; }

protected:
    DisplayObject() = default;
    void setWantsFrames(bool v) { wantsFrames_ = v; }
    // The local rectangle of a w × h geometry placed by the anchors.
    Bounds anchoredRect(double w, double h) const;
    // The draw state with this object's blend and effect.
    DrawState drawState(TextureHandle texture = kNoTexture) const;

    double width_ = 0, height_ = 0;

private:
    friend class Group;
    friend class Stage;
    template <class L> struct Listener {
        ListenerId id;
        L fn;
    };

    double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0, alpha_ = 1;
    double anchorX_ = 0.5, anchorY_ = 0.5;
    bool visible_ = true;
    bool hitTestable_ = false;
    bool removed_ = false;
    bool wantsFrames_ = false;
    bool isStage_ = false;
    std::string name_;
    Rgba fill_;
    std::optional<FillEffect> effect_;
    Blend blend_;
    Group* parent_ = nullptr;
    std::vector<Listener<TouchListener>> touch_;
    std::vector<Listener<TapListener>> tap_;
    ListenerId nextListener_ = 1;
};

// A display group: holds children drawn in order, the last on top.
class Group : public DisplayObject {
public:
    static GroupPtr create();
    ~Group() override;

    // Appends (or moves) `child` to the top of this group; a child of another group is taken from it.
    // Refused (false, one printed line) for null, for this group itself or one of its ancestors, and
    // while the stage is being drawn.
    bool insert(const DisplayObjectPtr& child) { return insert(SIZE_MAX, child); }
    // Inserts at `index` (0 = bottom), clamped to the children's count. Widgets with a content
    // group of their own (the scroll view) override it to insert there.
    virtual bool insert(size_t index, const DisplayObjectPtr& child);
    // Takes `child` out of this group (as removeSelf does); false when it is not a child.
    bool remove(const DisplayObjectPtr& child);
    void removeAll();

    size_t numChildren() const { return children_.size(); }
    const DisplayObjectPtr& child(size_t i) const { return children_[i]; }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }
    // Index of a child, or nullopt.
    std::optional<size_t> indexOf(const DisplayObject* child) const;
    // The first object of that name in this group's subtree (depth first, in drawing order), or null.
    DisplayObjectPtr findByName(const std::string& name) const;

    // Group size: the children's bounds.
    double width() const override { return localBounds().width(); }
    double height() const override { return localBounds().height(); }
    void setWidth(double) override {}
    void setHeight(double) override {}
    Bounds localBounds() const override;
    bool isGroup() const override { return true; }
    bool hitLocal(double, double) const override { return false; }

    // Clipping: a container's children are cut to its rectangle (see Container).
    virtual std::optional<Bounds> clipLocal() const { return std::nullopt; }

protected:
    Group() = default;

private:
    friend class DisplayObject;
    friend class Stage;
    bool mayMutate() const;
    void detach(DisplayObject* child); // erases without the removed mark
    std::vector<DisplayObjectPtr> children_;
};

// A clipping container: a group whose children show only inside its width × height rectangle
// (placed by its anchors, default centred on its position), and take touches only there. Drawing
// clips to the rectangle's bounds on the canvas (a turned container clips to its bounding box).
// Touches clip to the exact rectangle.
class Container : public Group {
public:
    static std::shared_ptr<Container> create(double width, double height);

    double width() const override { return width_; }
    double height() const override { return height_; }
    void setWidth(double v) override { DisplayObject::setWidth(v); }
    void setHeight(double v) override { DisplayObject::setHeight(v); }
    Bounds localBounds() const override { return anchoredRect(width_, height_); }
    std::optional<Bounds> clipLocal() const override { return anchoredRect(width_, height_); }

protected:
    Container() = default;
};

// Makes an object of type T (a DisplayObject with a protected default constructor) as a shared_ptr;
// subclasses use it in their create() functions.
template <class T, class... A> std::shared_ptr<T> makeDisplayObject(A&&... args) {
    struct Made final : T {
        explicit Made(A&&... a) : T(std::forward<A>(a)...) {}
    };
    return std::make_shared<Made>(std::forward<A>(args)...);
}

} // namespace engine
