// display_objects.h — what the display tree draws: rectangles (with vertical gradients), rounded
// rectangles, circles, images and texts.
//
// Notes: images and texts hold counted texture references (resources.h) and release them when they
// go; the Resources object must outlive them. A missing image stays a valid, sized object that draws
// nothing (isLoaded() false), so a caller can fall back to a placeholder. Texts are UTF-8, laid out at
// once (width() is the measured width) and rasterised when first drawn after a change.
#pragma once

#include "engine/display.h"
#include "engine/resources.h"

#include <optional>
#include <string>

namespace engine {

struct Stroke {
    Rgba color;
    double width = 1; // canvas units, drawn inside the shape's edge
};

// A vertical gradient: `top` at the top edge, `bottom` at the bottom edge.
struct Gradient {
    Rgba top, bottom;
};

class Rect : public DisplayObject {
public:
    static std::shared_ptr<Rect> create(double width, double height);

    // The fill colour is used unless a gradient is set; both are multiplied by the object's alpha.
    void setGradient(std::optional<Gradient> g);
    const std::optional<Gradient>& gradient() const { return gradient_; }
    void setStroke(std::optional<Stroke> s);
    const std::optional<Stroke>& stroke() const { return stroke_; }

    bool hitLocal(double lx, double ly) const override;
    void draw(DrawContext& ctx) const override;

protected:
    Rect() = default;
    std::optional<Gradient> gradient_;
    std::optional<Stroke> stroke_;
};

class RoundedRect : public Rect {
public:
    static std::shared_ptr<RoundedRect> create(double width, double height, double cornerRadius);

    double cornerRadius() const { return radius_; }
    void setCornerRadius(double r);

    bool hitLocal(double lx, double ly) const override;
    void draw(DrawContext& ctx) const override;

protected:
    RoundedRect() = default;
    double radius_ = 0;
};

// A circle of radius r: width and height are 2r; setting either sets the radius.
class Circle : public DisplayObject {
public:
    static std::shared_ptr<Circle> create(double radius);

    double radius() const { return width_ / 2; }
    void setRadius(double r) { setWidth(2 * r); }
    void setWidth(double v) override;
    void setHeight(double v) override { setWidth(v); }
    void setStroke(std::optional<Stroke> s);
    const std::optional<Stroke>& stroke() const { return stroke_; }

    bool hitLocal(double lx, double ly) const override;
    void draw(DrawContext& ctx) const override;

protected:
    Circle() = default;
    std::optional<Stroke> stroke_;
};

struct ImageParams {
    std::string path;            // relative to the resource root
    std::optional<double> width; // canvas units; default the image's own size
    std::optional<double> height;
    TextureLoadOptions load; // how the file becomes a texture (premultiplied, filter, the size it covers)
};

class Image : public DisplayObject {
public:
    static std::shared_ptr<Image> create(Resources& resources, const ImageParams& params);

    const std::string& path() const { return path_; }
    bool isLoaded() const { return static_cast<bool>(texture_); }
    TextureHandle texture() const { return texture_.get(); }

    void draw(DrawContext& ctx) const override;

protected:
    Image() = default;
    std::string path_;
    TextureRef texture_;
};

struct TextParams {
    std::string text;                       // UTF-8
    std::string font;                       // font file; empty: the default font
    std::vector<std::string> fallbackFonts; // for the characters `font` lacks, in order
    double fontSize = 24;                   // canvas units
    std::optional<double> width;            // with a width, the text wraps inside a box that wide
    std::optional<double> height;           // box height (top-aligned); default the laid-out height
    TextAlign align = TextAlign::Left;
};

// A text; its fill colour tints the glyphs (default white).
class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> create(Resources& resources, TextParams params);

    const std::string& text() const { return params_.text; }
    void setText(std::string text);
    double fontSize() const { return params_.fontSize; }
    void setFontSize(double size);
    TextAlign align() const { return params_.align; }
    void setAlign(TextAlign a);
    const std::string& font() const { return params_.font; }
    int lines() const { return metrics_.lines; }
    // Laid-out size: the widest line (or the box width) by the lines' height (or the box height).
    double width() const override { return width_; }
    double height() const override { return height_; }
    // A text's size comes from its layout; setWidth/setHeight change the box instead.
    void setWidth(double v) override;
    void setHeight(double v) override;

    void draw(DrawContext& ctx) const override;

protected:
    Text() = default;
    void relayout();
    TextRequest request() const;

    Resources* resources_ = nullptr;
    TextParams params_;
    TextMetrics metrics_;
    mutable TextureRef texture_; // rasterised on the first draw after a change
    mutable bool stale_ = true;
};

} // namespace engine
