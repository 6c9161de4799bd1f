/*
 * Draws the building blocks of the interface art on a cairo context: shapes, gradients, blurred
 * shadows, glossy boxes, outlined text and clip art. The path helpers only add to the current path
 * and the colour helpers only set the source, so the caller decides when to fill or stroke.
 * glossyBox stacks these helpers, calling dropShadow between building the outer path and filling
 * it. lettering and letteringFit share one shrinking loop, so both settle on a size by the same
 * rule. sticker draws its art once into a group and reuses the group's alpha for the drop and the
 * outline.
 */
#include "ui/paint.h"

#include "core/art.h"
#include "core/output.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One box-blur pass along rows (stride 1) or columns (stride w) of an alpha plane.
void boxPass(std::vector<float>& a, int w, int h, int radius, bool rows) {
    if (radius < 1) return;
    // Results collect here first, because the running sum still has to subtract original values
    // that writing in place would already have overwritten.
    std::vector<float> line;
    int len = rows ? w : h, lines = rows ? h : w;
    line.resize(size_t(len));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& { return rows ? a[size_t(l * w + i)] : a[size_t(i * w + l)]; };
        double sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < len) ? at(i) : 0.0f;
        for (int i = 0; i < len; ++i) {
            line[size_t(i)] = float(sum / (2 * radius + 1));
            int add = i + radius + 1, drop = i - radius;
            if (add < len) sum += at(add);
            if (drop >= 0) sum -= at(drop);
        }
        for (int i = 0; i < len; ++i)
            at(i) = line[size_t(i)];
    }
}

} // namespace

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap; the limit turns
    // such a box into a pill.
    r = std::min({r, w / 2, h / 2});
    // Starts without a current point, so no line runs from an earlier shape to the first arc. The
    // straight sides come from cairo_arc, which joins each arc to the end of the last one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Starts at the top, as y points down, and alternates outer and inner corners. Five points
        // give ten corners 36 degrees apart.
        double a = -kPi / 2 + i * kPi / points;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so only the local one is dropped here.
    cairo_pattern_destroy(p);
}

void dropShadow(cairo_t* cr, double spread, double dy, double alpha, bool stroke) {
    cairo_surface_t* target = cairo_get_target(cr);
    int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // The size reads as 0 for a target that is not an image surface, so no shadow is drawn there
    // and the path stays untouched.
    if (tw <= 0 || th <= 0 || alpha <= 0) return;
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The root of the determinant is the mean scale of the matrix, also under rotation: 2 for an
    // @2x context. A spread of 6 then gives a box radius of 6 pixels.
    double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    int radius = std::max(1, int(std::lround(spread * scale / 2)));

    // Work only on the path's box (in device pixels) grown by the blur and the drop.
    double x0, y0, x1, y1;
    if (stroke)
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    else
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    double cx[4] = {x0, x1, x0, x1}, cy[4] = {y0, y0, y1, y1};
    double dx0 = 1e9, dy0 = 1e9, dx1 = -1e9, dy1 = -1e9;
    // The extents are in user space, so all four corners are converted; under rotation two
    // opposite corners would not bound the box.
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &cx[i], &cy[i]);
        dx0 = std::min(dx0, cx[i]), dy0 = std::min(dy0, cy[i]);
        dx1 = std::max(dx1, cx[i]), dy1 = std::max(dy1, cy[i]);
    }
    // Three passes spread alpha by up to 3 * radius pixels; the other 2 are slack.
    int pad = 3 * radius + 2;
    int bx = std::max(0, int(std::floor(dx0)) - pad), by = std::max(0, int(std::floor(dy0)) - pad);
    int bw = std::min(tw, int(std::ceil(dx1)) + pad) - bx, bh = std::min(th, int(std::ceil(dy1)) + pad) - by;
    if (bw <= 0 || bh <= 0) {
        cairo_path_destroy(path);
        return;
    }

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, bw, bh);
    cairo_t* mc = cairo_create(mask);
    // Shifting first and then applying the context's matrix lines up mask pixel (0, 0) with device
    // pixel (bx, by).
    cairo_translate(mc, -bx, -by);
    cairo_transform(mc, &m);
    cairo_append_path(mc, path);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    if (stroke) {
        // The line width is in user units, so it is set under the same matrix to come out equally
        // thick.
        cairo_set_line_width(mc, cairo_get_line_width(cr));
        cairo_set_line_cap(mc, cairo_get_line_cap(cr));
        cairo_set_line_join(mc, cairo_get_line_join(cr));
        cairo_stroke(mc);
    } else {
        cairo_fill(mc);
    }
    cairo_destroy(mc);
    cairo_surface_flush(mask);

    int stride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    std::vector<float> a(size_t(bw) * size_t(bh));
    // Rows of an A8 surface may be padded, hence the stride on the cairo side and plain bw in the
    // float plane.
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            a[size_t(y * bw + x)] = data[y * stride + x] / 255.0f;
    // Repeating a box blur three times comes close to a Gaussian, without the square look of a
    // single pass.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, bw, bh, radius, true);
        boxPass(a, bw, bh, radius, false);
    }
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            data[y * stride + x] =
                static_cast<unsigned char>(std::clamp(a[size_t(y * bw + x)] * 255.0f, 0.0f, 255.0f));
    cairo_surface_mark_dirty(mask);

    cairo_save(cr);
    // The mask is already in device pixels, so the matrix must not scale it again; for the same
    // reason dy is multiplied by scale by hand.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0.12, 0.08, 0.05, alpha);
    cairo_mask_surface(cr, mask, bx, by + dy * scale);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void glossyBox(cairo_t* cr, const Glossy& g) {
    roundedRect(cr, g.x, g.y, g.w, g.h, g.radius);
    if (g.shadow > 0) dropShadow(cr, std::max(3.0, g.h * 0.08), std::max(2.0, g.h * 0.05), g.shadow);
    setColor(cr, g.edge);
    cairo_fill(cr);
    double e = g.edgeWidth;
    // Taking the edge width off the radius keeps the inner corners concentric with the outer ones.
    roundedRect(cr, g.x + e, g.y + e, g.w - 2 * e, g.h - 2 * e, std::max(0.0, g.radius - e));
    verticalGradient(cr, g.y + e, g.y + g.h - e, g.top, g.bottom);
    cairo_fill(cr);
    // Highlight: a soft white band over the upper half.
    double hx = g.x + e + g.h * 0.06, hy = g.y + e + g.h * 0.05;
    double hw = g.w - 2 * e - g.h * 0.12, hh = (g.h - 2 * e) * 0.42;
    roundedRect(cr, hx, hy, hw, hh, std::max(0.0, g.radius - e - g.h * 0.05));
    cairo_pattern_t* p = cairo_pattern_create_linear(0, hy, 0, hy + hh);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

namespace {
// The size at which the lettering fits, with its extents at that size.
double fittedSize(cairo_t* cr, const Lettering& l, cairo_text_extents_t& ext) {
    cairo_select_font_face(cr, l.family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    double size = l.size;
    for (;;) {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, l.text.c_str(), &ext);
        // Stops shrinking at about 6 points even if the text is still too wide, so maxWidth is not
        // guaranteed. An advance of 100 against a limit of 90 takes three steps, to roughly 86% of
        // the size.
        if (ext.x_advance <= l.maxWidth || size <= 6) break;
        size *= 0.95;
    }
    return size;
}
} // namespace

double letteringFit(const Lettering& l) {
    // Measuring needs a context but no pixels, so a 1x1 surface is enough.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_text_extents_t ext;
    const double size = fittedSize(cr, l, ext);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return l.size > 0 ? size / l.size : 1;
}

void lettering(cairo_t* cr, const Lettering& l) {
    cairo_save(cr);
    cairo_text_extents_t ext;
    const double size = fittedSize(cr, l, ext);
    // A given outline width shrinks along with the text: 6 at size 40 becomes about 5.1 at size
    // 34.3.
    double ow = l.outlineWidth > 0 ? l.outlineWidth * size / l.size : size / 7;
    // Centres across by advance and down by the inked height. A bearing of -20 with height 24 puts
    // the baseline at cy + 8, so the ink spans cy - 12 to cy + 12.
    double x = l.cx - ext.x_advance / 2, y = l.cy - (ext.y_bearing + ext.height / 2);
    cairo_restore(cr);

    // Shadow, outline, then the fill.
    cairo_save(cr);
    // The restore above also dropped the font that fittedSize had set, so it is chosen again.
    cairo_select_font_face(cr, l.family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (l.shadow > 0) {
        // Stroke and fill overlap, so they are drawn opaque in a group and faded once as a whole;
        // drawn translucent directly, the overlap would come out darker.
        cairo_push_group(cr);
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, l.text.c_str());
        cairo_set_line_width(cr, ow * 2);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, size * 0.06);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.0, l.shadow);
        cairo_mask(cr, group);
        cairo_restore(cr);
        cairo_pattern_destroy(group);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, l.text.c_str());
    // A stroke lies half inside the glyph and the fill covers that half, so double the width
    // leaves ow visible outside.
    cairo_set_line_width(cr, ow * 2);
    setColor(cr, l.outline);
    cairo_stroke_preserve(cr);
    verticalGradient(cr, y + ext.y_bearing, y + ext.y_bearing + ext.height, l.fillTop, l.fillBottom);
    cairo_fill(cr);
    cairo_restore(cr);
}

std::string emojiSetKey(const Context& ctx) {
    return hashHex(artFile(ctx, "@iconify-json/fluent-emoji-flat/package.json").value_or(""));
}

bool emoji(cairo_t* cr, const Context& ctx, std::string_view name, double x, double y, double w, double h) {
    auto svg = emojiSvg(ctx, name);
    if (!svg) return false;
    return drawSvg(cr, *svg, x, y, w, h);
}

bool sticker(cairo_t* cr, const Context& ctx, std::string_view name, double x, double y, double w, double h) {
    cairo_push_group(cr);
    // A failed draw does not return early, because the pushed group must still be popped.
    bool ok = emoji(cr, ctx, name, x, y, w, h);
    cairo_pattern_t* art = cairo_pop_group(cr);
    double o = std::max(1.0, std::min(w, h) * 0.025);
    cairo_save(cr);
    cairo_translate(cr, 0, o * 1.6);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.15, 0.25);
    cairo_mask(cr, art);
    cairo_restore(cr);
    // Eight copies shifted by o in 45 degree steps form the outline; a 64 point box gives o = 1.6.
    // The art itself is painted last, to cover their middle.
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_translate(cr, o * std::cos(i * kPi / 4), o * std::sin(i * kPi / 4));
        cairo_set_source_rgba(cr, 0.22, 0.13, 0.28, 0.75);
        cairo_mask(cr, art);
        cairo_restore(cr);
    }
    cairo_set_source(cr, art);
    cairo_paint(cr);
    cairo_pattern_destroy(art);
    return ok;
}

} // namespace assetgen::ui
