/*
 * Turns rectangles, rounded rectangles, circles, images and text into meshes or quads on a draw
 * list. A factory clamps the sizes and fills in the object. Setters then store new values and mark
 * it dirty, and draw() maps local points through ctx.transform, premultiplies colours by ctx.alpha
 * and hands the result to ctx.list. Curved shapes first build an outline that the fill and the
 * stroke share. The outline, vertex and index buffers are per-thread and reused, so their contents
 * last only until the next shape needs them. Text measures at once but fetches its texture only
 * when drawn.
 */
#include "engine/display_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Scratch buffers reused by every shape, so a steady frame allocates nothing.
std::vector<Vertex>& scratchVertices() {
    // Each call returns the same vector, emptied but with its capacity kept. A second call on the
    // same thread therefore wipes what the first caller put there, so finish one mesh before
    // starting the next.
    static thread_local std::vector<Vertex> v;
    v.clear();
    return v;
}
std::vector<uint16_t>& scratchIndices() {
    // Indices are 16-bit, which is why fillPolygon and strokePolygon cap the size of the polygons
    // they accept.
    static thread_local std::vector<uint16_t> i;
    i.clear();
    return i;
}

Color mix(const Rgba& a, const Rgba& b, double t, float alpha) {
    // Blends the unmultiplied channels and premultiplies only the result. With x = 0.2, y = 0.6
    // and t = 0.25 a channel becomes 0.3. t is not clamped here; fillAt keeps it within 0 to 1.
    const auto l = [&](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return Rgba{l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)}.premultiplied(alpha);
}

// The fill colour at local height y of a shape spanning [y0, y1].
Color fillAt(const Rgba& fill, const std::optional<Gradient>& g, double y, double y0, double y1,
             float alpha) {
    // A gradient replaces the fill colour entirely; fill counts only when there is none.
    if (!g) return fill.premultiplied(alpha);
    // A shape of zero height would divide by zero, so it takes the top colour. For a span of -50
    // to 50, y = 0 gives t = 0.5.
    const double t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0, 1.0) : 0.0;
    return mix(g->top, g->bottom, t, alpha);
}

// Segments for an arc of `radius` local units under `m`: finer for bigger arcs on screen.
int arcSegments(const Affine& m, double radius, double fraction) {
    // The root of the determinant is the geometric mean of the two axis scales: 2 across and 8
    // down gives 4. Mirrored transforms have a negative determinant, hence fabs.
    const double scale = std::sqrt(std::fabs(m.determinant()));
    // The count is for a whole circle, and `fraction` then takes its share. Radius 50 at scale 2
    // gives 60 segments, so a quarter arc gets 15. The limits of 16 and 128 mean a quarter arc has
    // between 4 and 32.
    const int full = std::clamp(static_cast<int>(radius * scale * 0.6), 16, 128);
    return std::max(2, static_cast<int>(std::ceil(full * fraction)));
}

// The outline of a rounded rectangle in local units, clockwise from the top-left corner's arc.
void roundedOutline(const Bounds& b, double r, int segs, std::vector<Point>& out) {
    out.clear();
    // Arcs larger than half the shorter side would cross each other, so a 100 by 40 box asked for
    // radius 30 gets 20.
    r = std::clamp(r, 0.0, std::min(b.width(), b.height()) / 2);
    // The order of the centres must match the start angles below: corner c sweeps a quarter turn
    // from the direction its arc starts in.
    const Point centres[4] = {{b.xMin + r, b.yMin + r},
                              {b.xMax - r, b.yMin + r},
                              {b.xMax - r, b.yMax - r},
                              {b.xMin + r, b.yMax - r}};
    for (int c = 0; c < 4; ++c) {
        const double start = kPi + c * kPi / 2; // left, up, right, down in a y-down frame
        // Both ends of the arc are included, because the straight sides are simply the gaps
        // between one corner's last point and the next corner's first. Four segments give 5 points
        // a corner, 20 in all.
        for (int i = 0; i <= segs; ++i) {
            const double a = start + (kPi / 2) * i / segs;
            out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
            // With no radius all points of a corner coincide, so one is enough and the outline is
            // a plain four-point rectangle.
            if (r == 0) break;
        }
    }
}

std::vector<Point>& scratchOutline() {
    // Not cleared here, unlike the other scratch buffers, so whoever fills it must clear it first.
    // Being a separate vector, it survives while fillPolygon and strokePolygon use the vertex and
    // index buffers.
    static thread_local std::vector<Point> p;
    return p;
}

// A filled convex polygon as a fan around `centre`.
template <class ColorAt>
void fillPolygon(DrawContext& ctx, const DrawState& st, const std::vector<Point>& poly, Point centre,
                 const ColorAt& colorAt) {
    // Fewer than three points enclose no area. The upper limit keeps the outline plus its centre
    // vertex within 16-bit indices.
    if (poly.size() < 3 || poly.size() > 60000) return;
    auto& v = scratchVertices();
    auto& idx = scratchIndices();
    const auto c = ctx.transform.apply(static_cast<float>(centre.x), static_cast<float>(centre.y));
    // The centre is vertex 0, so outline point i is vertex 1 + i. Colours are sampled per vertex,
    // which is how a gradient reaches the mesh.
    v.push_back({c[0], c[1], 0.5f, 0.5f, colorAt(centre.y)});
    for (const auto& p : poly) {
        const auto q = ctx.transform.apply(static_cast<float>(p.x), static_cast<float>(p.y));
        v.push_back({q[0], q[1], 0, 0, colorAt(p.y)});
    }
    const auto n = static_cast<uint16_t>(poly.size());
    for (uint16_t i = 0; i < n; ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<uint16_t>(1 + i));
        // The modulo closes the fan: with n = 4 the last triangle is 0, 4, 1.
        idx.push_back(static_cast<uint16_t>(1 + (i + 1) % n));
    }
    ctx.list.addMesh(st, v, idx);
}

// A band between an outer polygon and the same polygon pulled `width` towards `centre`.
void strokePolygon(DrawContext& ctx, const DrawState& st, const std::vector<Point>& poly, const Bounds& b,
                   double width, Color color) {
    // Each point yields two vertices, so the limit is half that of fillPolygon.
    if (poly.size() < 3 || poly.size() > 30000 || width <= 0) return;
    auto& v = scratchVertices();
    auto& idx = scratchIndices();
    const double hw = b.width() / 2, hh = b.height() / 2;
    // The inner ring is the outline scaled about the centre, with separate factors so the band is
    // equally wide on horizontal and vertical sides. A 100 by 40 box with width 5 gives kx = 45 /
    // 50 = 0.9 and ky = 15 / 20 = 0.75. A width beyond half the size stops at 0, so the inner ring
    // collapses onto the centre instead of turning inside out.
    const double kx = hw > 0 ? std::max(0.0, (hw - width) / hw) : 0,
                 ky = hh > 0 ? std::max(0.0, (hh - width) / hh) : 0;
    for (const auto& p : poly) {
        const auto o = ctx.transform.apply(static_cast<float>(p.x), static_cast<float>(p.y));
        const double ix = b.centerX() + (p.x - b.centerX()) * kx, iy = b.centerY() + (p.y - b.centerY()) * ky;
        const auto in = ctx.transform.apply(static_cast<float>(ix), static_cast<float>(iy));
        // Outer points take the even indices and inner points the odd ones; the index arithmetic
        // below relies on this pairing.
        v.push_back({o[0], o[1], 0, 0, color});
        v.push_back({in[0], in[1], 0, 0, color});
    }
    const auto n = static_cast<uint16_t>(poly.size());
    for (uint16_t i = 0; i < n; ++i) {
        // Two triangles join this pair to the next, and the last pair joins back to the first.
        // With n = 4 and i = 3, a is 6 and bo is 0, giving 6, 7, 0 and 0, 7, 1.
        const auto a = static_cast<uint16_t>(2 * i), bo = static_cast<uint16_t>(2 * ((i + 1) % n));
        idx.insert(idx.end(), {a, static_cast<uint16_t>(a + 1), bo, bo, static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(bo + 1)});
    }
    ctx.list.addMesh(st, v, idx);
}

bool visibleColor(const Color& c) {
    return c.a > 0;
}

} // namespace

// --- Rect ----------------------------------------------------------------------------------

std::shared_ptr<Rect> Rect::create(double width, double height) {
    auto r = makeDisplayObject<Rect>();
    // Negative sizes become 0, which the drawing code accepts.
    r->width_ = std::max(0.0, width);
    r->height_ = std::max(0.0, height);
    return r;
}

void Rect::setGradient(std::optional<Gradient> g) {
    // An empty optional goes back to the flat fill colour.
    gradient_ = g;
    markDirty();
}

void Rect::setStroke(std::optional<Stroke> s) {
    stroke_ = s;
    markDirty();
}

bool Rect::hitLocal(double lx, double ly) const {
    return localBounds().contains(lx, ly);
}

void Rect::draw(DrawContext& ctx) const {
    const Bounds b = localBounds();
    const DrawState st = drawState();
    const auto x0 = static_cast<float>(b.xMin), y0 = static_cast<float>(b.yMin);
    const auto x1 = static_cast<float>(b.xMax), y1 = static_cast<float>(b.yMax);
    const Color top = fillAt(fillColor(), gradient_, b.yMin, b.yMin, b.yMax, ctx.alpha);
    const Color bottom = fillAt(fillColor(), gradient_, b.yMax, b.yMin, b.yMax, ctx.alpha);
    // Both ends are tested because a gradient may fade to or from full transparency.
    if (visibleColor(top) || visibleColor(bottom)) {
        // Corners are mapped one by one, so rotation and skew carry through. They run clockwise
        // from the top left, and the indices split the quad along the p0 to p2 diagonal.
        const auto p0 = ctx.transform.apply(x0, y0), p1 = ctx.transform.apply(x1, y0);
        const auto p2 = ctx.transform.apply(x1, y1), p3 = ctx.transform.apply(x0, y1);
        const Vertex v[4] = {{p0[0], p0[1], 0, 0, top},
                             {p1[0], p1[1], 1, 0, top},
                             {p2[0], p2[1], 1, 1, bottom},
                             {p3[0], p3[1], 0, 1, bottom}};
        static constexpr uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        ctx.list.addMesh(st, v, idx);
    }
    if (stroke_ && stroke_->width > 0) {
        const Color c = stroke_->color.premultiplied(ctx.alpha);
        if (!visibleColor(c)) return;
        // The stroke lies inside the bounds, so it is held to half the shorter side to keep
        // opposite bands from overlapping: width 8 on a 100 by 10 rectangle becomes 5.
        const auto w = static_cast<float>(std::min({stroke_->width, b.width() / 2, b.height() / 2}));
        DrawState plain = st;
        // The effect stays with the fill; the stroke is drawn without it.
        plain.effect = nullptr;
        // The top and bottom bands span the full width and the side bands only fill the height
        // between them. Overlapping corners would blend twice and show up under a translucent
        // stroke colour.
        ctx.list.addQuad(plain, ctx.transform, x0, y0, x1, y0 + w, c);
        ctx.list.addQuad(plain, ctx.transform, x0, y1 - w, x1, y1, c);
        ctx.list.addQuad(plain, ctx.transform, x0, y0 + w, x0 + w, y1 - w, c);
        ctx.list.addQuad(plain, ctx.transform, x1 - w, y0 + w, x1, y1 - w, c);
    }
}

// --- RoundedRect -----------------------------------------------------------------------------

std::shared_ptr<RoundedRect> RoundedRect::create(double width, double height, double cornerRadius) {
    auto r = makeDisplayObject<RoundedRect>();
    r->width_ = std::max(0.0, width);
    r->height_ = std::max(0.0, height);
    r->radius_ = std::max(0.0, cornerRadius);
    return r;
}

void RoundedRect::setCornerRadius(double r) {
    // Only negatives are removed here. The upper limit depends on the current size, so it is
    // applied when drawing and hit testing, and the requested radius survives a resize.
    radius_ = std::max(0.0, r);
    markDirty();
}

bool RoundedRect::hitLocal(double lx, double ly) const {
    const Bounds b = localBounds();
    if (!b.contains(lx, ly)) return false;
    // Must be the same limit as in roundedOutline, or the touch area would differ from the drawn
    // shape.
    const double r = std::clamp(radius_, 0.0, std::min(b.width(), b.height()) / 2);
    // Outside the rounded corners the rectangle does not take the touch.
    const double cx = std::clamp(lx, b.xMin + r, b.xMax - r), cy = std::clamp(ly, b.yMin + r, b.yMax - r);
    // (cx, cy) is the nearest point of the box inset by r. In a 100 by 100 box from (0, 0) with r
    // = 20, a touch at (2, 2) is measured from (20, 20): 648 exceeds 400, a miss. A touch at (50,
    // 1) gives 361, a hit. The small slack absorbs rounding on the edge.
    return (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) <= r * r + 1e-9;
}

void RoundedRect::draw(DrawContext& ctx) const {
    const Bounds b = localBounds();
    auto& poly = scratchOutline();
    roundedOutline(b, radius_, arcSegments(ctx.transform, radius_, 0.25), poly);
    const DrawState st = drawState();
    const auto colorAt = [&](double y) {
        return fillAt(fillColor(), gradient_, y, b.yMin, b.yMax, ctx.alpha);
    };
    // Testing the two ends is enough, since every colour between them is a blend of the two.
    if (visibleColor(colorAt(b.yMin)) || visibleColor(colorAt(b.yMax)))
        fillPolygon(ctx, st, poly, {b.centerX(), b.centerY()}, colorAt);
    if (stroke_) {
        DrawState plain = st;
        plain.effect = nullptr;
        const Color c = stroke_->color.premultiplied(ctx.alpha);
        if (visibleColor(c)) strokePolygon(ctx, plain, poly, b, stroke_->width, c);
    }
}

// --- Circle ----------------------------------------------------------------------------------

std::shared_ptr<Circle> Circle::create(double radius) {
    auto c = makeDisplayObject<Circle>();
    // The size fields hold the diameter, not the radius.
    c->width_ = c->height_ = 2 * std::max(0.0, radius);
    return c;
}

void Circle::setWidth(double v) {
    v = std::max(0.0, v);
    if (v == width_ && v == height_) return;
    // Both dimensions change together, or the shape would stop being a circle.
    width_ = height_ = v;
    markDirty();
}

void Circle::setStroke(std::optional<Stroke> s) {
    stroke_ = s;
    markDirty();
}

bool Circle::hitLocal(double lx, double ly) const {
    const Bounds b = localBounds();
    const double dx = lx - b.centerX(), dy = ly - b.centerY(), r = radius();
    return dx * dx + dy * dy <= r * r;
}

void Circle::draw(DrawContext& ctx) const {
    const Bounds b = localBounds();
    const double r = radius();
    auto& poly = scratchOutline();
    poly.clear();
    const int segs = arcSegments(ctx.transform, r, 1.0);
    // The end angle is left out because it would repeat the first point; the fill and stroke
    // helpers close the ring themselves.
    for (int i = 0; i < segs; ++i) {
        const double a = 2 * kPi * i / segs;
        poly.push_back({b.centerX() + r * std::cos(a), b.centerY() + r * std::sin(a)});
    }
    const DrawState st = drawState();
    const Color fill = fillColor().premultiplied(ctx.alpha);
    if (visibleColor(fill))
        fillPolygon(ctx, st, poly, {b.centerX(), b.centerY()}, [&](double) { return fill; });
    if (stroke_) {
        DrawState plain = st;
        plain.effect = nullptr;
        const Color c = stroke_->color.premultiplied(ctx.alpha);
        if (visibleColor(c)) strokePolygon(ctx, plain, poly, b, stroke_->width, c);
    }
}

// --- Image -----------------------------------------------------------------------------------

std::shared_ptr<Image> Image::create(Resources& resources, const ImageParams& params) {
    auto img = makeDisplayObject<Image>();
    img->path_ = params.path;
    const ImageInfo info = resources.acquireImage(params.path, params.load);
    // If loading failed, texture_ stays empty and draw() shows nothing, but the object still gets
    // a size below.
    if (info.ok()) img->texture_ = TextureRef(&resources, info.texture);
    // Each dimension falls back on its own, without keeping proportions: a 100 by 50 image given
    // only width 200 becomes 200 by 50.
    img->width_ = std::max(0.0, params.width.value_or(info.width));
    img->height_ = std::max(0.0, params.height.value_or(info.height));
    return img;
}

void Image::draw(DrawContext& ctx) const {
    if (!texture_) return;
    const Bounds b = localBounds();
    const Color c = fillColor().premultiplied(ctx.alpha);
    if (!visibleColor(c)) return;
    ctx.list.addQuad(drawState(texture_.get()), ctx.transform, static_cast<float>(b.xMin),
                     static_cast<float>(b.yMin), static_cast<float>(b.xMax), static_cast<float>(b.yMax), c);
}

// --- Text ------------------------------------------------------------------------------------

std::shared_ptr<Text> Text::create(Resources& resources, TextParams params) {
    auto t = makeDisplayObject<Text>();
    // A plain pointer, used again by every relayout and by draw(), so the Resources object must
    // outlive this text.
    t->resources_ = &resources;
    t->params_ = std::move(params);
    t->params_.fontSize = std::max(1.0, t->params_.fontSize);
    // Needs resources_ and the clamped params_ already in place, since it measures with both.
    t->relayout();
    return t;
}

TextRequest Text::request() const {
    // Measuring and drawing both build their request here, so the texture is asked for with the
    // same settings the metrics came from.
    TextRequest r;
    r.font = params_.font;
    r.fallbackFonts = params_.fallbackFonts;
    r.size = static_cast<float>(params_.fontSize);
    r.text = params_.text;
    if (params_.width && *params_.width > 0) r.width = static_cast<float>(*params_.width);
    r.align = params_.align;
    return r;
}

void Text::relayout() {
    // Measuring right away keeps width_ and height_ current for callers, while the texture is only
    // flagged stale. Several changes before a draw thus cost several measurements but one
    // acquireText.
    metrics_ = resources_->measureText(request());
    // This is the measured width, which need not equal the one requested in params_.width.
    width_ = metrics_.width;
    height_ = params_.height && *params_.height > 0 ? *params_.height : metrics_.height;
    stale_ = true;
    markDirty();
}

void Text::setText(std::string text) {
    if (text == params_.text) return;
    params_.text = std::move(text);
    relayout();
}

void Text::setFontSize(double size) {
    size = std::max(1.0, size);
    if (size == params_.fontSize) return;
    params_.fontSize = size;
    relayout();
}

void Text::setAlign(TextAlign a) {
    if (a == params_.align) return;
    params_.align = a;
    relayout();
}

void Text::setWidth(double v) {
    // Zero or less removes the constraint, and the width follows from the text again.
    params_.width = v > 0 ? std::optional<double>(v) : std::nullopt;
    relayout();
}

void Text::setHeight(double v) {
    params_.height = v > 0 ? std::optional<double>(v) : std::nullopt;
    relayout();
}

void Text::draw(DrawContext& ctx) const {
    if (params_.text.empty()) return;
    if (stale_) {
        const TextInfo info = resources_->acquireText(request());
        // A failure leaves an empty reference, and stale_ is cleared either way, so it is not
        // retried on every draw but only after the next relayout.
        texture_ = info.ok() ? TextureRef(resources_, info.texture) : TextureRef();
        stale_ = false;
    }
    if (!texture_) return;
    const Color c = fillColor().premultiplied(ctx.alpha);
    if (!visibleColor(c)) return;
    const Bounds b = localBounds();
    // A box shorter than the text crops it instead of squashing it. With text 50 high in a box of
    // 30, h is 30 and the quad uses the texture only down to 30 / 50 = 0.6. In a taller box h
    // stays 50 and the whole texture is used.
    const double h = std::min(static_cast<double>(metrics_.height), b.height()); // top-aligned in a box
    ctx.list.addQuad(drawState(texture_.get()), ctx.transform, static_cast<float>(b.xMin),
                     static_cast<float>(b.yMin), static_cast<float>(b.xMin + metrics_.width),
                     static_cast<float>(b.yMin + h), c, 0, 0, 1,
                     metrics_.height > 0 ? static_cast<float>(h / metrics_.height) : 1.0f);
}

} // namespace engine
