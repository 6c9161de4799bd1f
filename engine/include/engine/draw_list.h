// draw_list.h — what the display tree hands the renderer each frame.
//
// Plain data, no GL: the display tree walks itself in drawing order and appends meshes; the
// renderer uploads them and merges consecutive commands that share texture, effect, blend and
// clip into one draw call. Positions are canvas units (the 750 × 1334 design canvas, y down);
// colours are premultiplied by alpha; textures are handles the renderer owns (resources.h).
//
// Notes: the list keeps its storage between frames (clear() keeps capacity), so a steady frame
// allocates nothing. A command's effect is a pointer to the display object's own FillEffect; it
// must stay alive until the frame has been rendered (the frame loop renders right after it walks).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotateDegrees(float deg) {
        const float r = deg * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // (this * o) applies o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    std::array<float, 2> apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    float determinant() const { return a * d - b * c; }
    // The inverse, or nullopt when the transform collapses (a zero scale).
    std::optional<Affine> inverse() const {
        const float det = determinant();
        if (std::fabs(det) < 1e-12f) return std::nullopt;
        const float id = 1.0f / det;
        return Affine{d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

// Premultiplied RGBA, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // From straight (not premultiplied) components.
    static Color straight(float r, float g, float b, float a = 1) { return {r * a, g * a, b * a, a}; }
    Color withAlpha(float k) const { return {r * k, g * k, b * k, a * k}; } // multiplies opacity
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
};

struct Vertex {
    float x = 0, y = 0; // canvas units
    float u = 0, v = 0; // texture coordinates, 0..1 over the texture
    Color color;        // premultiplied; multiplies the texel
};

// 0 is "no texture": the renderer samples plain white, so a mesh shows its vertex colours.
using TextureHandle = uint32_t;
constexpr TextureHandle kNoTexture = 0;

enum class BlendMode : uint8_t { Normal, Additive, Multiply, Screen, Custom };

// GL blend factors by name, so the data stays GL-free; fromGL maps the numeric GL constants that
// emitter files carry (e.g. 770 = source alpha, 1 = one).
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
    SrcAlphaSaturate,
};

std::optional<BlendFactor> blendFactorFromGL(int glConstant);

struct Blend {
    BlendMode mode = BlendMode::Normal;
    BlendFactor src = BlendFactor::One; // used only when mode == Custom
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    static Blend custom(BlendFactor s, BlendFactor d) { return {BlendMode::Custom, s, d}; }
    bool operator==(const Blend&) const = default;
};

// Scissor rectangle in canvas units.
struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;

    bool operator==(const ClipRect&) const = default;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    ClipRect intersect(const ClipRect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// A named float parameter of an effect; colours and vectors use up to 4 components.
struct EffectParam {
    std::string name;
    std::array<float, 4> value{0, 0, 0, 0};
    int components = 1;
};

// A fill effect by name. Built in:
//   "greyscale"                                     no parameters
//   "pixelate"   size (texels per tile, default 4)  square tiles
//   "sunrays"    posX, posY (0..1, default 0.5), aspectRatio (default 1), seed (moves the pattern)
//   "circleMask" radius (0..0.5 of the quad, default 0.5), feather (default 0.01): a round photo
// Any other name is a custom filter registered with the renderer from a GLSL file; it gets its
// parameters as uniforms of the same names and `u_time`, seconds since start.
struct FillEffect {
    std::string name;
    std::vector<EffectParam> params;

    // Sets (or adds) a parameter.
    void set(const std::string& param, float v) { set(param, {v, 0, 0, 0}, 1); }
    void set(const std::string& param, std::array<float, 4> v, int components) {
        for (auto& p : params)
            if (p.name == param) {
                p.value = v;
                p.components = components;
                return;
            }
        params.push_back({param, v, components});
    }
    const EffectParam* find(const std::string& param) const {
        for (const auto& p : params)
            if (p.name == param) return &p;
        return nullptr;
    }
};

// What a mesh is drawn with. Equal states in a row are one draw call.
struct DrawState {
    TextureHandle texture = kNoTexture;
    const FillEffect* effect = nullptr; // not owned; null draws plainly
    Blend blend;
    std::optional<ClipRect> clip; // canvas units; nullopt draws unclipped

    bool sameBatch(const DrawState& o) const;
};

struct DrawCommand {
    DrawState state;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0; // indices are absolute into DrawList::vertices()
};

class DrawList {
public:
    void clear(); // keeps capacity

    // A triangle mesh; `indices` index into `vertices` (0-based for this mesh). The command's clip
    // is the clip stack's current rectangle, intersected with state.clip when that is set.
    void addMesh(const DrawState& state, std::span<const Vertex> vertices, std::span<const uint16_t> indices);
    // A quad of the local rectangle (x0,y0)-(x1,y1) through `m`, texture rectangle (u0,v0)-(u1,v1).
    void addQuad(const DrawState& state, const Affine& m, float x0, float y0, float x1, float y1, Color color,
                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

    // The clip in force for what is added next: a clipping container pushes its rectangle
    // (intersected with the one above it) before its children and pops after them.
    void pushClip(const ClipRect& r);
    void popClip();
    std::optional<ClipRect> currentClip() const;

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    // How many draw calls the renderer will make (runs of commands that share a state).
    size_t batchCount() const;

private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawCommand> commands_;
    std::vector<ClipRect> clips_;
};

} // namespace engine
