/*
 * Draws a picture made of a backdrop and a list of placed icons with cairo. renderScene paints the
 * stored background or the backdrop, then passes the items that reach the surface to drawItem in
 * list order; drawItem lays the shadow first and then the icon through drawIcon, tinted when the
 * backdrop has a tint. renderItemAlone goes straight to drawIcon. The geometry methods of Item
 * mirror first and turn second, as the drawing does, so boxes and pixels agree. Run
 * prepareBackground before renders that are to share one painted backdrop.
 */
#include "scene.h"

#include "../core/art.h"
#include "colour.h"
#include "svgdoc.h"

#include <algorithm>
#include <cmath>

namespace assetgen::pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The shadow: an ellipse under the drawn part's bottom, as wide as most of it.
struct ShadowShape {
    double cx, cy, rx, ry;
};

ShadowShape shadowOf(const Item& item) {
    Box b = item.body();
    // A body 100 pixels wide gives rx 42 and ry 7; under about 43 pixels of width ry stays at 3,
    // so a small item's shadow does not shrink to a hairline.
    double rx = b.width() * 0.42, ry = std::max(3.0, b.width() * 0.07);
    // The centre lies 0.3 ry above the contact line, so 0.7 ry of the ellipse falls below it.
    return {(b.x0 + b.x1) / 2, item.contactY() - ry * 0.3, rx, ry};
}

void drawShadow(cairo_t* cr, const Item& item) {
    ShadowShape s = shadowOf(item);
    cairo_save(cr);
    cairo_translate(cr, s.cx, s.cy);
    // Squeezing the y axis turns the round gradient and the full circle of radius rx into the
    // ellipse, with the fade following its rim.
    cairo_scale(cr, 1, s.ry / s.rx);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, s.rx);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.04, 0.02, item.shadowAlpha);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.05, 0.04, 0.02, item.shadowAlpha * 0.7);
    // Alpha reaches 0 exactly at the rim, so the shadow has no hard edge.
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.04, 0.02, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, s.rx, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The item's square around (cx, cy), turned; a mirror image is drawn by the document itself.
void place(cairo_t* cr, const Item& item, double cx, double cy) {
    // Moving comes before turning, so the item turns about its own centre and callers draw its
    // square from -size/2.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, item.rotation * kPi / 180);
}

// Changes the pixels in place. They are 32-bit values with alpha on top and colours premultiplied
// by it, so each colour is divided by alpha, changed in HSL and multiplied again. The flush before
// reading and the mark_dirty after writing are what cairo requires around direct access.
void recolourPixels(cairo_surface_t* surface, const Recolour& change) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = row[x];
            double a = (px >> 24) / 255.0;
            // An empty pixel has no colour to change, and the division by alpha below would be by
            // zero.
            if (a == 0) continue;
            double r = ((px >> 16) & 255) / 255.0 / a, g = ((px >> 8) & 255) / 255.0 / a,
                   b = (px & 255) / 255.0 / a;
            Hsl c = toHsl(r, g, b);
            // Hue is a fraction of a turn. The added 1 keeps negative shifts down to -360 degrees
            // from giving a negative result: hue 0.1 shifted by -90 becomes 0.1 - 0.25 + 1 = 0.85.
            c.h = std::fmod(c.h + change.hueShift / 360 + 1, 1.0);
            c.l = std::clamp(c.l + change.lightness, 0.0, 1.0);
            fromHsl(c, &r, &g, &b);
            auto channel = [&](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255));
            };
            // The alpha byte is kept as it was, and channel() multiplies by alpha again so that no
            // colour exceeds it, as premultiplied pixels demand.
            row[x] = (px & 0xff000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Returns the item's own edited document without a copy when it needs no mirroring; otherwise the
// text lives in holder, which must outlast the returned pointer. Null means that there is no
// edited document and none was found for the icon.
const std::string* documentOf(const Context& context, const Item& item, std::optional<std::string>& holder) {
    if (item.document && !item.mirrored) return item.document.get();
    holder = item.document ? std::optional<std::string>(*item.document) : emojiSvg(context, item.icon);
    if (holder && item.mirrored) holder = mirrorDocument(*holder);
    return holder ? &*holder : nullptr;
}

// Draws the icon itself at (cx, cy) of cr's space.
bool drawIcon(const Context& context, cairo_t* cr, const Item& item, double cx, double cy,
              std::string* error) {
    std::optional<std::string> holder;
    const std::string* svg = documentOf(context, item, holder);
    if (!svg) {
        if (error) *error = "unknown icon " + item.icon;
        return false;
    }
    double s = item.size;
    if (!item.recolour) {
        cairo_save(cr);
        place(cr, item, cx, cy);
        bool ok = drawSvg(cr, *svg, -s / 2, -s / 2, s, s);
        cairo_restore(cr);
        if (!ok && error) *error = "icon " + item.icon + " does not render";
        return ok;
    }
    // Recoloured: drawn alone on a scratch surface at a whole-pixel offset, changed, then laid on.
    double half =
        s / 2 *
        (std::fabs(std::cos(item.rotation * kPi / 180)) + std::fabs(std::sin(item.rotation * kPi / 180)));
    // The offset is whole pixels, so laying the scratch surface back does not resample it. For
    // size 100 turned by 45 degrees half is about 70.7 and side is 148, which leaves at least 2
    // pixels free on every edge.
    double ox = std::floor(cx - half - 2), oy = std::floor(cy - half - 2);
    int side = static_cast<int>(std::ceil(2 * half + 6));
    Surface scratch = makeSurface(side, side);
    {
        // The inner scope ends this drawing context before recolourPixels touches the pixels.
        Cairo sc = makeCairo(scratch);
        place(sc.get(), item, cx - ox, cy - oy);
        if (!drawSvg(sc.get(), *svg, -s / 2, -s / 2, s, s)) {
            if (error) *error = "icon " + item.icon + " does not render";
            return false;
        }
    }
    recolourPixels(scratch.get(), *item.recolour);
    cairo_save(cr);
    cairo_set_source_surface(cr, scratch.get(), ox, oy);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

bool drawItem(const Context& context, cairo_t* cr, const Item& item, Tint tint, std::string* error) {
    if (item.shadowAlpha > 0) drawShadow(cr, item);
    // The shadow is already down at this point, so the tint never colours it.
    if (tint.alpha <= 0) return drawIcon(context, cr, item, item.cx, item.cy, error);
    // In the backdrop's light: the drawing with a colour laid over its own pixels only.
    Box f = item.footprint();
    cairo_save(cr);
    // The clip keeps the group below to the item's footprint instead of the whole surface.
    cairo_rectangle(cr, std::floor(f.x0), std::floor(f.y0), std::ceil(f.width()) + 2,
                    std::ceil(f.height()) + 2);
    cairo_clip(cr);
    cairo_push_group(cr);
    bool ok = drawIcon(context, cr, item, item.cx, item.cy, error);
    // ATOP lays the colour where the group already has pixels and keeps their alpha, so the empty
    // area around the icon stays empty.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    unsigned c = tint.colour;
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                          tint.alpha);
    cairo_paint(cr);
    // The group is popped even when drawIcon failed, because every push needs its pop before the
    // restore.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    return ok;
}

} // namespace

// Mirrors, then turns, then moves. With size 100, centre (0, 0) and rotation 90, the point (1,
// 0.5) lands at (0, 50): y grows downwards, so the turn is clockwise.
void Item::toPicture(double u, double v, double* x, double* y) const {
    double lx = (u - 0.5) * size, ly = (v - 0.5) * size;
    if (mirrored) lx = -lx;
    double a = rotation * kPi / 180;
    *x = cx + lx * std::cos(a) - ly * std::sin(a);
    *y = cy + lx * std::sin(a) + ly * std::cos(a);
}

// Undoes toPicture in reverse order: move back, turn by the negative angle, then mirror. The size
// must not be 0, as the result is divided by it.
void Item::toIcon(double x, double y, double* u, double* v) const {
    double a = -rotation * kPi / 180, dx = x - cx, dy = y - cy;
    double lx = dx * std::cos(a) - dy * std::sin(a), ly = dx * std::sin(a) + dy * std::cos(a);
    if (mirrored) lx = -lx;
    *u = lx / size + 0.5;
    *v = ly / size + 0.5;
}

Box Item::body() const {
    // The box starts inside out, so the first corner replaces all four limits.
    Box b{1e18, 1e18, -1e18, -1e18};
    for (double u : {tight.x0, tight.x1})
        for (double v : {tight.y0, tight.y1}) {
            double x = 0, y = 0;
            toPicture(u, v, &x, &y);
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    return b;
}

Box Item::footprint() const {
    Box box = body();
    if (shadowAlpha > 0) {
        ShadowShape s = shadowOf(*this);
        box = box.united({s.cx - s.rx, s.cy - s.ry, s.cx + s.rx, s.cy + s.ry});
    }
    // renderScene skips items by this box and drawItem clips a tinted icon to it, so whatever an
    // item paints has to stay within it.
    return box.expanded(3);
}

void prepareBackground(Scene& scene) {
    // An existing background is kept as it is, even if the backdrop has been replaced since.
    if (scene.background || !scene.backdrop) return;
    auto surface = std::make_shared<Surface>(makeSurface(kWidth, kHeight));
    {
        Cairo cr = makeCairo(*surface);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        scene.backdrop->paint(cr.get());
    }
    cairo_surface_flush(surface->get());
    scene.background = std::move(surface);
}

bool renderScene(const Context& context, const Scene& scene, cairo_t* cr, int surfaceWidth, int surfaceHeight,
                 std::string* error, int originX, int originY) {
    cairo_save(cr);
    // From here on all drawing uses picture coordinates, whichever part of the picture the surface
    // shows.
    cairo_translate(cr, -originX, -originY);
    if (scene.background) {
        cairo_set_source_surface(cr, scene.background->get(), 0, 0);
        cairo_paint(cr);
    } else if (scene.backdrop) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        scene.backdrop->paint(cr);
    }
    Box visible{static_cast<double>(originX), static_cast<double>(originY),
                static_cast<double>(originX + surfaceWidth), static_cast<double>(originY + surfaceHeight)};
    Tint tint = scene.backdrop && scene.backdrop->tint ? *scene.backdrop->tint : Tint{};
    bool ok = true;
    for (const auto& item : scene.items) {
        // An item outside the surface is not looked up at all, so an unknown icon there raises no
        // error.
        if (!item.footprint().intersects(visible)) continue;
        if (!drawItem(context, cr, item, tint, error)) {
            ok = false;
            // The first failure ends the drawing; what was painted before it stays on the surface.
            break;
        }
    }
    cairo_restore(cr);
    return ok;
}

bool renderItemAlone(const Context& context, const Item& item, cairo_t* cr, int originX, int originY) {
    cairo_save(cr);
    cairo_translate(cr, -originX, -originY);
    // Recolouring still applies here, since drawIcon does it. No message is passed on, only the
    // result.
    bool ok = drawIcon(context, cr, item, item.cx, item.cy, nullptr);
    cairo_restore(cr);
    return ok;
}

} // namespace assetgen::pictures
