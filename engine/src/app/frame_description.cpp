/*
 * Turns a draw list into one JSON object: the viewport, the textures, the commands, the vertices
 * as a flat array of floats, and the indices. The commands are walked first, because that pass
 * gathers the texture handles which the next pass describes through the renderer. Both the list
 * and the renderer are only read.
 */
#include "app/frame_description.h"

#include <cmath>
#include <set>

namespace engine {

namespace {

const char* modeName(BlendMode m) {
    switch (m) {
    case BlendMode::Normal:
        return "normal";
    case BlendMode::Additive:
        return "additive";
    case BlendMode::Multiply:
        return "multiply";
    case BlendMode::Screen:
        return "screen";
    case BlendMode::Custom:
        return "custom";
    }
    return "normal";
}

const char* alignName(TextAlign a) {
    return a == TextAlign::Center ? "center" : a == TextAlign::Right ? "right" : "left";
}

} // namespace

nlohmann::json describeFrame(const DrawList& list, const Renderer& renderer) {
    using nlohmann::json;
    const Viewport& vp = renderer.viewport();
    json out;
    out["drawable"] = {vp.drawableWidth, vp.drawableHeight};
    out["scale"] = vp.scale;
    out["offset"] = {vp.offsetX, vp.offsetY};
    // A set, so a texture shared by several commands is described once.
    std::set<TextureHandle> used;
    json commands = json::array();
    const std::vector<bool> hidden = renderer.hiddenCommands(list);
    for (size_t i = 0; i < list.commands().size(); ++i) {
        const DrawCommand& c = list.commands()[i];
        json cmd = {{"texture", c.state.texture},   {"blend", modeName(c.state.blend.mode)},
                    {"firstVertex", c.firstVertex}, {"vertexCount", c.vertexCount},
                    {"firstIndex", c.firstIndex},   {"indexCount", c.indexCount}};
        // A custom blend is known only by its two factors, written as the integer values of their
        // enum.
        if (c.state.blend.mode == BlendMode::Custom)
            cmd["factors"] = {static_cast<int>(c.state.blend.src), static_cast<int>(c.state.blend.dst)};
        // Only the effect's name goes out, not its parameters. Optional keys like this one are
        // left out rather than set to null.
        if (c.state.effect) cmd["effect"] = c.state.effect->name;
        if (hidden[i]) cmd["hidden"] = true; // the renderer leaves it out
        if (c.state.clip) cmd["clip"] = {c.state.clip->x, c.state.clip->y, c.state.clip->w, c.state.clip->h};
        commands.push_back(std::move(cmd));
        if (c.state.texture != kNoTexture) used.insert(c.state.texture);
    }
    json textures = json::array();
    for (TextureHandle h : used) {
        const auto src = renderer.textureSource(h);
        // A handle without a source gets no entry, so a reader must accept a command whose texture
        // id is not listed.
        if (!src) continue;
        json t = {{"id", h},
                  {"width", src->pixelWidth},
                  {"height", src->pixelHeight},
                  {"opaque", src->opaque},
                  {"transparent", src->transparent}};
        if (src->text) {
            const TextRequest& r = *src->text;
            // The size in pixels is rounded to the nearest whole number: size 15 at scale 1.5 is
            // 22.5, written as 23.
            t["text"] = {{"font", src->file},
                         {"pixelSize", static_cast<int>(std::lround(r.size * src->textScale))},
                         {"text", r.text},
                         {"align", alignName(r.align)}};
            // Rounded up, so the box is not narrower than asked for: 100.2 at scale 2 is 200.4,
            // written as 201.
            if (r.width) t["text"]["boxPixels"] = static_cast<int>(std::ceil(*r.width * src->textScale));
        } else {
            t["file"] = src->file;
        }
        textures.push_back(std::move(t));
    }
    json vertices = json::array();
    // Eight floats for each vertex in this fixed order, so vertex 3 begins at element 24.
    for (const Vertex& v : list.vertices())
        for (float f : {v.x, v.y, v.u, v.v, v.color.r, v.color.g, v.color.b, v.color.a})
            vertices.push_back(f);
    out["textures"] = std::move(textures);
    out["commands"] = std::move(commands);
    out["vertices"] = std::move(vertices);
    out["indices"] = list.indices();
    return out;
}

} // namespace engine
