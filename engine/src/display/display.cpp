/*
 * Implements the display tree: objects with a transform, a look and listeners, and groups that
 * hold their children by shared pointer. A child points back to its group with a raw pointer,
 * which is cleared when the child leaves. Setters built on assign compare before they write, then
 * climb to the root to mark its stage dirty; outside a stage there is nothing to mark. Changes to
 * a group's children are refused while the stage draws. Touch and tap events share one dispatch
 * routine.
 */
#include "engine/display.h"
#include "engine/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
void warn(const char* what) {
    std::fprintf(stderr, "display: %s\n", what);
}
} // namespace

std::string_view phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Cancelled:
        return "cancelled";
    }
    return "began";
}

Bounds Bounds::unite(const Bounds& o) const {
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
}

// All four corners are needed, since a rotation can make any of them the outermost. The result is
// the upright box round them: a 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
Bounds Bounds::transformed(const Affine& m) const {
    const auto p0 = m.apply(static_cast<float>(xMin), static_cast<float>(yMin));
    const auto p1 = m.apply(static_cast<float>(xMax), static_cast<float>(yMin));
    const auto p2 = m.apply(static_cast<float>(xMax), static_cast<float>(yMax));
    const auto p3 = m.apply(static_cast<float>(xMin), static_cast<float>(yMax));
    return {std::min({p0[0], p1[0], p2[0], p3[0]}), std::min({p0[1], p1[1], p2[1], p3[1]}),
            std::max({p0[0], p1[0], p2[0], p3[0]}), std::max({p0[1], p1[1], p2[1], p3[1]})};
}

// --- DisplayObject ----------------------------------------------------------------------------

DisplayObject::~DisplayObject() = default;

namespace {
// Assigns and reports whether the value changed, so unchanged writes do not dirty the frame.
template <class T> bool assign(T& field, const T& v) {
    // NaN differs from itself, so writing one counts as a change each time.
    if (field == v) return false;
    field = v;
    return true;
}
} // namespace

void DisplayObject::setX(double v) {
    if (assign(x_, v)) markDirty();
}
void DisplayObject::setY(double v) {
    if (assign(y_, v)) markDirty();
}
void DisplayObject::setPosition(double x, double y) {
    setX(x);
    setY(y);
}
void DisplayObject::setXScale(double v) {
    if (assign(xScale_, v)) markDirty();
}
void DisplayObject::setYScale(double v) {
    if (assign(yScale_, v)) markDirty();
}
void DisplayObject::setScale(double sx, double sy) {
    setXScale(sx);
    setYScale(sy);
}
void DisplayObject::setRotation(double degrees) {
    if (assign(rotation_, degrees)) markDirty();
}
void DisplayObject::setAlpha(double v) {
    // clamp would let NaN through, so it is turned into 0 first. The comparison uses the clamped
    // value: setting 1.5 on an object at 1 marks nothing.
    const double c = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    if (assign(alpha_, c)) markDirty();
}
void DisplayObject::setAnchor(double ax, double ay) {
    if (assign(anchorX_, ax)) markDirty();
    if (assign(anchorY_, ay)) markDirty();
}
void DisplayObject::setWidth(double v) {
    // The order of the arguments matters: with 0.0 first, std::max gives 0 for NaN as well as for
    // negative sizes.
    if (assign(width_, std::max(0.0, v))) markDirty();
}
void DisplayObject::setHeight(double v) {
    if (assign(height_, std::max(0.0, v))) markDirty();
}
void DisplayObject::setVisible(bool v) {
    if (assign(visible_, v)) markDirty();
}
void DisplayObject::setFillColor(Rgba c) {
    if (assign(fill_, c)) markDirty();
}
void DisplayObject::setBlendMode(Blend b) {
    if (assign(blend_, b)) markDirty();
}

// Starts with no parameters, so those of an earlier effect are gone and must be set again.
void DisplayObject::setFillEffect(std::string effectName) {
    effect_ = FillEffect{std::move(effectName), {}};
    markDirty();
}
void DisplayObject::setFillEffectParam(const std::string& param, float v) {
    // Without an effect the parameter is dropped, so setFillEffect has to come first.
    if (!effect_) return;
    effect_->set(param, v);
    markDirty();
}
void DisplayObject::setFillEffectParam(const std::string& param, std::array<float, 4> v, int components) {
    if (!effect_) return;
    effect_->set(param, v, components);
    markDirty();
}
void DisplayObject::clearFillEffect() {
    if (!effect_) return;
    effect_.reset();
    markDirty();
}

double DisplayObject::get(Property p) const {
    switch (p) {
    case Property::X:
        return x_;
    case Property::Y:
        return y_;
    case Property::XScale:
        return xScale_;
    case Property::YScale:
        return yScale_;
    case Property::Alpha:
        return alpha_;
    case Property::Rotation:
        return rotation_;
    case Property::Width:
        return width();
    case Property::Height:
        return height();
    }
    return 0;
}

// Goes through the setters, so their limits and dirty marks hold here too: Alpha set to 2 is
// stored as 1.
void DisplayObject::set(Property p, double v) {
    switch (p) {
    case Property::X:
        setX(v);
        break;
    case Property::Y:
        setY(v);
        break;
    case Property::XScale:
        setXScale(v);
        break;
    case Property::YScale:
        setYScale(v);
        break;
    case Property::Alpha:
        setAlpha(v);
        break;
    case Property::Rotation:
        setRotation(v);
        break;
    case Property::Width:
        setWidth(v);
        break;
    case Property::Height:
        setHeight(v);
        break;
    }
}

// Climbs to the root and returns it only if it is a stage; a detached tree gives null. The walk
// runs for each dirty mark, so its cost grows with the depth of the tree.
Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o->isStage_ ? static_cast<Stage*>(const_cast<DisplayObject*>(o)) : nullptr;
}

void DisplayObject::markDirty() {
    if (Stage* s = stage()) s->setDirty();
}

// Leaves the parent and flags the object as removed; one without a parent is flagged as well.
// While the stage draws, an attached object stays where it is and is not flagged.
void DisplayObject::removeSelf() {
    const auto keep = weak_from_this().lock(); // the parent may hold the last reference
    if (parent_) {
        if (!parent_->mayMutate()) return;
        // Must come before detach, which clears the parent link that leads to the stage.
        markDirty();
        parent_->detach(this);
    }
    removed_ = true;
}

// Removing a group flags only the group itself, so the ancestors are checked too. Inserting that
// group again brings its whole subtree back, apart from objects flagged themselves.
bool DisplayObject::isRemoved() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o->removed_) return true;
    return false;
}

void DisplayObject::toFront() {
    if (!parent_ || !parent_->mayMutate()) return;
    auto& c = parent_->children_;
    auto it = std::find_if(c.begin(), c.end(), [&](const DisplayObjectPtr& p) { return p.get() == this; });
    if (it == c.end() || it + 1 == c.end()) return;
    // Front is the end of the list. The others keep their order: B in A B C D gives A C D B.
    std::rotate(it, it + 1, c.end());
    markDirty();
}

void DisplayObject::toBack() {
    if (!parent_ || !parent_->mayMutate()) return;
    auto& c = parent_->children_;
    auto it = std::find_if(c.begin(), c.end(), [&](const DisplayObjectPtr& p) { return p.get() == this; });
    if (it == c.end() || it == c.begin()) return;
    // The range ends just past this object, so only those before it shift: C in A B C D gives C A
    // B D.
    std::rotate(c.begin(), it, it + 1);
    markDirty();
}

// Scale is applied first, then rotation, then position. With scale 2, rotation 90, x 10 and y 0,
// the local point (1, 0) lands at (10, 2).
Affine DisplayObject::localTransform() const {
    const double r = rotation_ * 3.14159265358979323846 / 180.0;
    const double cs = rotation_ == 0 ? 1.0 : std::cos(r), sn = rotation_ == 0 ? 0.0 : std::sin(r);
    return {
        static_cast<float>(cs * xScale_), static_cast<float>(sn * xScale_), static_cast<float>(-sn * yScale_),
        static_cast<float>(cs * yScale_), static_cast<float>(x_),           static_cast<float>(y_)};
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    // Each ancestor multiplies from the left, so a point passes through the object's own transform
    // first and the root's last.
    for (const DisplayObject* o = parent_; o; o = o->parent_)
        m = o->localTransform() * m;
    return m;
}

Point DisplayObject::localToContent(double x, double y) const {
    const auto p = contentTransform().apply(static_cast<float>(x), static_cast<float>(y));
    return {p[0], p[1]};
}

Point DisplayObject::contentToLocal(double x, double y) const {
    const auto inv = contentTransform().inverse();
    // A scale of zero here or in an ancestor leaves no inverse; the result is then the local
    // origin.
    if (!inv) return {0, 0};
    const auto p = inv->apply(static_cast<float>(x), static_cast<float>(y));
    return {p[0], p[1]};
}

Bounds DisplayObject::anchoredRect(double w, double h) const {
    return {-anchorX_ * w, -anchorY_ * h, (1 - anchorX_) * w, (1 - anchorY_) * h};
}

Bounds DisplayObject::localBounds() const {
    return anchoredRect(width(), height());
}

// For a group without a clip, the children are measured each with its own full transform and then
// united. This fits rotated trees more closely than turning the group's local box. A clipped group
// is measured by its local bounds like a plain object, and an empty one is a point at its origin.
Bounds DisplayObject::contentBounds() const {
    if (isGroup() && !static_cast<const Group*>(this)->clipLocal()) {
        const auto& g = *static_cast<const Group*>(this);
        if (g.numChildren() == 0) {
            const Point p = localToContent(0, 0);
            return {p.x, p.y, p.x, p.y};
        }
        Bounds b = g.child(0)->contentBounds();
        for (size_t i = 1; i < g.numChildren(); ++i)
            b = b.unite(g.child(i)->contentBounds());
        return b;
    }
    return localBounds().transformed(contentTransform());
}

bool DisplayObject::hitLocal(double lx, double ly) const {
    return localBounds().contains(lx, ly);
}

void DisplayObject::draw(DrawContext&) const {}

DrawState DisplayObject::drawState(TextureHandle texture) const {
    DrawState s;
    s.texture = texture;
    s.effect = fillEffect();
    s.blend = blend_;
    return s;
}

ListenerId DisplayObject::addTouchListener(TouchListener fn) {
    // Touch and tap listeners draw on the same counter, so an id from one list does not turn up in
    // the other.
    const ListenerId id = nextListener_++;
    touch_.push_back({id, std::move(fn)});
    return id;
}

ListenerId DisplayObject::addTapListener(TapListener fn) {
    const ListenerId id = nextListener_++;
    tap_.push_back({id, std::move(fn)});
    return id;
}

void DisplayObject::removeTouchListener(ListenerId id) {
    std::erase_if(touch_, [&](const auto& l) { return l.id == id; });
}

void DisplayObject::removeTapListener(ListenerId id) {
    std::erase_if(tap_, [&](const auto& l) { return l.id == id; });
}

namespace {
// Calls each listener present when the dispatch started and still present when its turn comes, on
// copies, so a listener may add or remove listeners (its own included) or remove the object.
template <class L, class E> bool callListeners(DisplayObject& self, const std::vector<L>& list, E& e) {
    if (list.empty()) return false;
    // A listener may drop the last reference to the object, and the live list, which belongs to
    // it, is still read after that call.
    const auto keep = self.weak_from_this().lock();
    const auto copy = list;
    bool consumed = false;
    for (const auto& l : copy) {
        const bool stillThere =
            std::any_of(list.begin(), list.end(), [&](const L& x) { return x.id == l.id; });
        if (!stillThere || !l.fn) continue;
        e.target = &self;
        // A consumed event still goes to the remaining listeners; the result says whether one of
        // them consumed it.
        if (l.fn(e)) consumed = true;
    }
    return consumed;
}
} // namespace

// The event is taken by value, so the target written during dispatch does not reach the caller's
// copy.
bool DisplayObject::dispatchTouch(TouchEvent e) {
    return callListeners(*this, touch_, e);
}
bool DisplayObject::dispatchTap(TapEvent e) {
    return callListeners(*this, tap_, e);
}

// --- Group -------------------------------------------------------------------------------------

GroupPtr Group::create() {
    return makeDisplayObject<Group>();
}

// Children can outlive the group through other shared pointers, so their raw parent pointers are
// cleared. They are not flagged as removed.
Group::~Group() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

// Prints the warning itself, so callers only have to return. A group outside a stage may change at
// any time.
bool Group::mayMutate() const {
    const Stage* s = stage();
    if (s && s->isDrawing()) {
        warn("the display tree cannot change while it is being drawn; change refused");
        return false;
    }
    return true;
}

// Only unlinks. The drawing check, the dirty mark and the removed flag are left to the callers.
void Group::detach(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const DisplayObjectPtr& p) { return p.get() == child; });
    if (it == children_.end()) return;
    // The list may hold the last reference; without this copy, erase would destroy the child
    // before its parent pointer is cleared.
    const DisplayObjectPtr keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
}

// Moves the child here from wherever it is, this same group included. The refusals all come before
// the first change, so a false result leaves both groups as they were.
bool Group::insert(size_t index, const DisplayObjectPtr& child) {
    if (!child) {
        warn("insert of a null object refused");
        return false;
    }
    if (child->isStage_) {
        warn("the stage cannot be inserted into a group");
        return false;
    }
    // An ancestor placed below itself would close a loop: the walks along parent_ would not end,
    // and the shared pointers would keep each other alive.
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o == child.get()) {
            warn("a group cannot be inserted into itself or its own children");
            return false;
        }
    if (!mayMutate()) return false;
    if (child->parent_ && !child->parent_->mayMutate()) return false;
    // The argument may refer to the very list entry that is erased below, so this copy is what
    // gets inserted.
    const DisplayObjectPtr keep = child;
    if (child->parent_ == this) {
        const auto at = *indexOf(child.get());
        children_.erase(children_.begin() + static_cast<ptrdiff_t>(at));
    } else if (child->parent_) {
        // Marks the old stage while the child still hangs from it; the mark at the end reaches
        // only the new one.
        child->markDirty();
        child->parent_->detach(child.get());
    }
    // Counted after the child was taken out: in A B C, inserting A at 2 gives B C A. An index past
    // the end appends.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), keep);
    keep->parent_ = this;
    keep->removed_ = false;
    markDirty();
    return true;
}

bool Group::remove(const DisplayObjectPtr& child) {
    // A child of another group is left alone and gives false.
    if (!child || child->parent_ != this) return false;
    child->removeSelf();
    return child->parent_ == nullptr;
}

void Group::removeAll() {
    if (!mayMutate()) return;
    // The children stay alive in the local list until their links and flags are set, and are
    // released on return, when the group is already empty.
    auto taken = std::move(children_);
    children_.clear();
    for (auto& c : taken) {
        c->parent_ = nullptr;
        c->removed_ = true;
    }
    markDirty();
}

std::optional<size_t> Group::indexOf(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return std::nullopt;
}

// Searches depth first in child order, so a match deep inside the first child comes before a
// direct child further on. The group's own name is not tested.
DisplayObjectPtr Group::findByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name() == name) return c;
        if (c->isGroup())
            if (auto found = static_cast<const Group&>(*c).findByName(name)) return found;
    }
    return nullptr;
}

// Measured in the group's own coordinates. Nested groups are boxed again at each level, so with
// rotations the result can be larger than the children need.
Bounds Group::localBounds() const {
    if (children_.empty()) return {};
    Bounds b = children_[0]->localBounds().transformed(children_[0]->localTransform());
    for (size_t i = 1; i < children_.size(); ++i)
        b = b.unite(children_[i]->localBounds().transformed(children_[i]->localTransform()));
    return b;
}

std::shared_ptr<Container> Container::create(double width, double height) {
    auto c = makeDisplayObject<Container>();
    // Written straight to the fields, since a new object has no stage to mark; negative sizes
    // become 0 as in the setters.
    c->width_ = std::max(0.0, width);
    c->height_ = std::max(0.0, height);
    return c;
}

} // namespace engine
