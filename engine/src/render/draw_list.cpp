/*
 * Collects one frame's drawing as flat vertex, index and command arrays that the renderer reads
 * afterwards. Quads become meshes, and each accepted mesh appends its vertices, its indices
 * rebased to the shared vertex array, and one command holding its state with the clip already
 * resolved. Clips must be pushed before the meshes they limit, since a mesh takes the clip in
 * force when it is added. State comparison decides which neighbouring commands may share a draw
 * call.
 */
#include "engine/draw_list.h"

namespace engine {

std::optional<BlendFactor> blendFactorFromGL(int glConstant) {
    switch (glConstant) {
    case 0:
        return BlendFactor::Zero;
    case 1:
        return BlendFactor::One;
    case 0x0300:
        return BlendFactor::SrcColor;
    case 0x0301:
        return BlendFactor::OneMinusSrcColor;
    case 0x0302:
        return BlendFactor::SrcAlpha;
    case 0x0303:
        return BlendFactor::OneMinusSrcAlpha;
    case 0x0304:
        return BlendFactor::DstAlpha;
    case 0x0305:
        return BlendFactor::OneMinusDstAlpha;
    case 0x0306:
        return BlendFactor::DstColor;
    case 0x0307:
        return BlendFactor::OneMinusDstColor;
    case 0x0308:
        return BlendFactor::SrcAlphaSaturate;
    default:
        return std::nullopt;
    }
}

// Parameters are compared by position, so the same settings listed in another order count as a
// different effect and merely cost an extra draw call.
static bool sameEffect(const FillEffect* a, const FillEffect* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    // Two objects with equal effect settings can share a draw call; a parameter difference cannot.
    if (a->name != b->name || a->params.size() != b->params.size()) return false;
    for (size_t i = 0; i < a->params.size(); ++i)
        if (a->params[i].name != b->params[i].name || a->params[i].value != b->params[i].value) return false;
    return true;
}

bool DrawState::sameBatch(const DrawState& o) const {
    return texture == o.texture && blend == o.blend && clip == o.clip && sameEffect(effect, o.effect);
}

void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
}

void DrawList::addMesh(const DrawState& state, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) {
    if (vertices.empty() || indices.empty()) return;
    DrawCommand cmd;
    cmd.state = state;
    auto clip = currentClip();
    // The command's own clip narrows the stacked one and never widens it. The result is stored in
    // the command, so the clip stack is not needed at draw time.
    if (state.clip) clip = clip ? clip->intersect(*state.clip) : *state.clip;
    cmd.state.clip = clip;
    if (clip && (clip->w <= 0 || clip->h <= 0)) return; // wholly clipped away
    // Indices arrive relative to the mesh and are stored relative to the whole list: with 100
    // vertices already held, index 2 becomes 102.
    const auto base = static_cast<uint32_t>(vertices_.size());
    cmd.firstVertex = base;
    cmd.vertexCount = static_cast<uint32_t>(vertices.size());
    cmd.firstIndex = static_cast<uint32_t>(indices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (uint16_t i : indices) {
        if (i >= vertices.size()) continue; // a bad index is dropped rather than read out of range
        indices_.push_back(base + i);
    }
    cmd.indexCount = static_cast<uint32_t>(indices_.size()) - cmd.firstIndex;
    // Only whole triangles are kept: 8 indices become 6, and the resize below cuts the other two
    // from the shared array so the next command starts right behind.
    cmd.indexCount -= cmd.indexCount % 3;
    indices_.resize(cmd.firstIndex + cmd.indexCount);
    if (cmd.indexCount == 0) {
        // Nothing was left to draw, so the vertices appended above are taken back too.
        vertices_.resize(base);
        return;
    }
    commands_.push_back(cmd);
}

void DrawList::addQuad(const DrawState& state, const Affine& m, float x0, float y0, float x1, float y1,
                       Color color, float u0, float v0, float u1, float v1) {
    const auto p0 = m.apply(x0, y0), p1 = m.apply(x1, y0), p2 = m.apply(x1, y1), p3 = m.apply(x0, y1);
    const Vertex v[4] = {{p0[0], p0[1], u0, v0, color},
                         {p1[0], p1[1], u1, v0, color},
                         {p2[0], p2[1], u1, v1, color},
                         {p3[0], p3[1], u0, v1, color}};
    static constexpr uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    addMesh(state, v, idx);
}

void DrawList::pushClip(const ClipRect& r) {
    // Each entry is already intersected with the one below it, so the top alone is the clip in
    // force and a pop restores the outer one.
    clips_.push_back(clips_.empty() ? r : clips_.back().intersect(r));
}

void DrawList::popClip() {
    // A pop on an empty stack does nothing.
    if (!clips_.empty()) clips_.pop_back();
}

std::optional<ClipRect> DrawList::currentClip() const {
    if (clips_.empty()) return std::nullopt;
    return clips_.back();
}

size_t DrawList::batchCount() const {
    // Counts runs of equal neighbours: states A, A, B, A give 3. The renderer's own count can
    // differ, as it passes over commands that draw nothing and cuts long runs.
    size_t n = 0;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (i == 0 || !commands_[i].state.sameBatch(commands_[i - 1].state)) ++n;
    return n;
}

} // namespace engine
