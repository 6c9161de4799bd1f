/*
 * Puts particle emitters and skeletons on the stage as display objects. Creation loads the
 * description and its textures; when something essential fails, a line is printed and the object
 * is still returned, only with nothing to show. After that, onFrame moves the simulation or pose
 * forward and marks the object dirty, and draw turns the current state into tinted quads in the
 * draw list. The two steps are separate, so a redraw without a frame step repeats the same
 * picture. The vertex and index buffers are members that are refilled on each draw.
 */
#include "engine/effects/effect_objects.h"

#include "engine/files.h"
#include "engine/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::effects {

namespace {

// Quads per mesh: 16-bit indices reach 65535 vertices.
constexpr size_t maxQuadsPerMesh = 16383;

// Without a print function the line goes to stderr, so load errors are not lost.
void printLine(const PrintFn& print, const std::string& line) {
    if (print)
        print(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string underRoot(const std::string& root, const std::string& path) {
    // Absolute and empty paths pass through unchanged. Root "assets" with "fx/a.json" gives
    // "assets/fx/a.json", and a root that already ends in a slash gets no second one.
    if (root.empty() || path.empty() || path.front() == '/') return path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

// Two triangles per quad of four vertices (BL, UL, UR, BR).
void quadIndices(std::vector<uint16_t>& out, size_t quads) {
    out.clear();
    for (size_t q = 0; q < quads; ++q) {
        // Quad 1 starts at vertex 4 and yields 4, 5, 6 and 4, 6, 7. The cast to 16 bits relies on
        // the caller keeping to maxQuadsPerMesh.
        const auto b = static_cast<uint16_t>(q * 4);
        out.insert(out.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
}

// Appends `vertices` as meshes of at most maxQuadsPerMesh quads; equal states merge into one draw.
void addQuads(DrawList& list, const DrawState& state, const std::vector<Vertex>& vertices,
              std::vector<uint16_t>& indices) {
    // Vertices come in groups of four; a remainder is dropped. 20000 quads become one mesh of
    // 16383 and one of 3617.
    const size_t quads = vertices.size() / 4;
    for (size_t first = 0; first < quads; first += maxQuadsPerMesh) {
        size_t n = std::min(maxQuadsPerMesh, quads - first);
        // Indices start from 0 for each mesh, because each gets its own slice of the vertices.
        quadIndices(indices, n);
        list.addMesh(state, std::span(vertices).subspan(first * 4, n * 4), indices);
    }
}

} // namespace

Blend emitterBlend(uint32_t glSource, uint32_t glDestination) {
    auto src = blendFactorFromGL(static_cast<int>(glSource));
    auto dst = blendFactorFromGL(static_cast<int>(glDestination));
    // A factor that cannot be mapped gives the default blend rather than an error.
    if (!src || !dst) return {};
    if (*src == BlendFactor::SrcAlpha) src = BlendFactor::One; // our colours carry their alpha already
    // Tested after the replacement above, so the common pair source alpha and one minus source
    // alpha also ends up as the default blend.
    if (*src == BlendFactor::One && *dst == BlendFactor::OneMinusSrcAlpha) return {};
    if (*src == BlendFactor::One && *dst == BlendFactor::One) return {BlendMode::Additive};
    return Blend::custom(*src, *dst);
}

Blend slotBlend(SlotBlend blend) {
    switch (blend) {
    case SlotBlend::Additive:
        return {BlendMode::Additive};
    case SlotBlend::Multiply:
        return {BlendMode::Multiply};
    case SlotBlend::Screen:
        return {BlendMode::Screen};
    // Normal falls out of the switch to the default blend, the same one emitterBlend returns for
    // ordinary transparency.
    case SlotBlend::Normal:
        break;
    }
    return {};
}

// ---- emitter ----

std::shared_ptr<ParticleEmitterObject> ParticleEmitterObject::create(Resources& resources,
                                                                     const EmitterParams& params) {
    auto o = makeDisplayObject<ParticleEmitterObject>();
    auto loaded = loadEmitter(underRoot(params.root, params.path));
    if (!loaded.config) printLine(params.print, loaded.error);
    // A failed load passes an empty config, which init accepts: the object exists but has no
    // texture or emitter.
    o->init(resources, std::move(loaded.config), params.seed, params.print);
    return o;
}

std::shared_ptr<ParticleEmitterObject> ParticleEmitterObject::create(Resources& resources,
                                                                     EmitterConfig config, uint64_t seed,
                                                                     const PrintFn& print) {
    auto o = makeDisplayObject<ParticleEmitterObject>();
    o->init(resources, std::move(config), seed, print);
    return o;
}

void ParticleEmitterObject::init(Resources& resources, std::optional<EmitterConfig> config, uint64_t seed,
                                 const PrintFn& print) {
    // Asked for before any early return, so an object that failed to load still receives frames;
    // onFrame then returns at its first check.
    setWantsFrames(true);
    if (!config) return;
    // An embedded image is what the description was made with; its file name only names it.
    ImageInfo image;
    // The embedded image wins over the path, and its key serves as the name it is acquired under.
    if (config->textureImage)
        image = resources.acquireImageData(config->textureKey, *config->textureImage, {});
    else if (!config->texturePath.empty())
        image = resources.acquireImage(config->texturePath);
    if (!image.ok()) {
        printLine(print, config->textureImage
                             ? "emitter: cannot decode the embedded texture of \"" + config->textureKey + "\""
                             : "emitter: cannot load texture \"" + config->texturePath + "\"");
        return; // shows nothing
    }
    texture_ = TextureRef(&resources, image.texture);
    // The blend factors are read before the next line moves the config into the emitter.
    blend_ = emitterBlend(config->blendSource, config->blendDestination);
    emitter_ = ParticleEmitter(std::move(*config), seed);
    // Gives the emitter the object's place at once rather than on the first frame.
    emitter_.setPosition(static_cast<float>(x()), static_cast<float>(y()));
}

void ParticleEmitterObject::start() {
    emitter_.start();
    markDirty();
}

void ParticleEmitterObject::stop() {
    // Needs no dirty mark: while isActive() holds, onFrame keeps asking for redraws.
    emitter_.stop();
}

void ParticleEmitterObject::onFrame(const FrameContext& frame) {
    if (!emitter_.isActive()) return;
    // The position goes in before the update, so this step works from where the object is now.
    emitter_.setPosition(static_cast<float>(x()), static_cast<float>(y()));
    // The frame time is in milliseconds and the emitter counts seconds: 16 ms becomes 0.016.
    emitter_.update(frame.deltaMs / 1000.0);
    // isActive() was tested before the update, so the step that removes the last particles still
    // asks for a redraw and they vanish from the screen.
    markDirty();
}

void ParticleEmitterObject::draw(DrawContext& ctx) const {
    if (!emitter_.isValid() || emitter_.count() == 0) return;
    // clear keeps the capacity, so a steady effect soon stops allocating.
    quads_.clear();
    emitter_.buildQuads(quads_);
    const engine::Rgba& tint = fillColor();
    vertices_.clear();
    for (const ParticleVertex& p : quads_) {
        auto pos = ctx.transform.apply(p.x, p.y);
        // Positions are transformed here, on the CPU, so particles from one emitter can share a
        // mesh. Inherited alpha scales only the alpha: 0.5 for the particle, 0.5 for the tint and
        // 0.5 from the context give 0.125.
        vertices_.push_back({.x = pos[0],
                             .y = pos[1],
                             .u = p.u,
                             .v = p.v,
                             .color = Color::straight(p.color.r * tint.r, p.color.g * tint.g,
                                                      p.color.b * tint.b, p.color.a * tint.a * ctx.alpha)});
    }
    DrawState state = drawState(texture_.get());
    // Replaces whatever blend drawState chose, since the emitter's description decides it.
    state.blend = blend_;
    addQuads(ctx.list, state, vertices_, indices_);
}

// ---- skeleton ----

namespace {

// One filter per texture: the page's magnification filter, which is what an enlarged page shows;
// its min filter only says whether mipmaps are made.
TextureLoadOptions pageOptions(const AtlasPage& page) {
    // pma says that the image's colours are already multiplied by their alpha, which the loader
    // has to know to treat them correctly.
    return {.premultiplied = page.pma,
            .filter = page.magFilter == AtlasFilter::Nearest ? TextureFilter::Nearest : TextureFilter::Linear,
            .mipmaps = page.mipmaps};
}

} // namespace

std::shared_ptr<SkeletonObject> SkeletonObject::create(Resources& resources, const SkeletonParams& params) {
    auto atlas = loadAtlas(underRoot(params.root, params.atlas));
    if (!atlas.atlas) {
        printLine(params.print, atlas.error);
        auto o = makeDisplayObject<SkeletonObject>();
        // With no atlas the skeleton file is not even read; the caller gets an empty object.
        o->setWantsFrames(true);
        return o;
    }
    for (const auto& w : atlas.warnings)
        printLine(params.print, w);
    auto loaded = [&] {
        auto jsonPath = underRoot(params.root, params.json);
        auto bytes = engine::files::readFile(jsonPath);
        if (!bytes) return SkeletonLoadResult{.error = "skeleton: cannot read " + jsonPath};
        // The atlas is moved into the shared copy that the skeleton data keeps, so atlas.atlas
        // must not be used after this. Its warnings were printed above.
        auto r = parseSkeleton(*bytes, std::make_shared<const Atlas>(std::move(*atlas.atlas)), params.scale);
        if (!r.data) r.error += " (" + jsonPath + ")";
        return r;
    }();
    for (const auto& w : loaded.warnings)
        printLine(params.print, w);
    if (!loaded.data) printLine(params.print, loaded.error);
    // The reason for missing data has already been printed, so the last argument keeps the shared
    // create from adding a second message.
    return create(resources, loaded.data, params.skin, params.print, false);
}

std::shared_ptr<SkeletonObject> SkeletonObject::create(Resources& resources,
                                                       std::shared_ptr<const SkeletonData> data,
                                                       const std::optional<std::string>& skin,
                                                       const PrintFn& print) {
    // Here the caller supplies the data and has seen no message yet, so missing data is reported.
    return create(resources, std::move(data), skin, print, true);
}

std::shared_ptr<SkeletonObject> SkeletonObject::create(Resources& resources,
                                                       std::shared_ptr<const SkeletonData> data,
                                                       const std::optional<std::string>& skin,
                                                       const PrintFn& print, bool sayMissing) {
    auto o = makeDisplayObject<SkeletonObject>();
    o->setWantsFrames(true);
    if (!data || !data->atlas) {
        if (sayMissing) printLine(print, "skeleton: no data");
        return o;
    }
    // Very old atlases give no page size: the image's own size (in canvas units, which is the
    // size the atlas was packed at when a sharper @2x file stands in) fills it.
    std::vector<std::pair<int, int>> sizes;
    for (const AtlasPage& page : data->atlas->pages) {
        ImageInfo image = resources.acquireImage(page.path, pageOptions(page));
        if (!image.ok()) printLine(print, "atlas: cannot load page " + page.path);
        // One entry per page, loaded or not, so that sizes[i] belongs to page i.
        sizes.emplace_back(static_cast<int>(std::lround(image.width)),
                           static_cast<int>(std::lround(image.height)));
        // A page that failed is still added: batches find their texture by page number, and a gap
        // would shift every later page. draw skips the empty ones.
        o->pages_.emplace_back(&resources, image.texture);
    }
    // Must precede the skeleton and the animation state, so both are built on the data with the
    // final texture coordinates.
    data = withPageSizes(std::move(data), sizes);
    // skeleton_ and state_ are set together or not at all, which is why onFrame checks only one of
    // them.
    o->skeleton_ = std::make_unique<Skeleton>(data);
    // An unknown skin is reported, but the object is kept and goes on without it.
    if (skin && !o->skeleton_->setSkin(*skin)) printLine(print, "skeleton: no skin " + *skin);
    o->state_ = std::make_unique<AnimationState>(data);
    return o;
}

std::shared_ptr<const SkeletonData> SkeletonObject::data() const {
    return skeleton_ ? skeleton_->sharedData() : nullptr;
}

bool SkeletonObject::setAnimation(int track, std::string_view name, bool loop) {
    if (!state_) return false;
    bool ok = state_->setAnimation(track, name, loop) != nullptr;
    // Only asks for a redraw; the pose itself changes when the next onFrame applies the tracks.
    markDirty();
    return ok;
}

bool SkeletonObject::isAnimating() const {
    // A hidden loop holds its pose, so it asks for no redraws (a still screen draws nothing).
    return state_ && isShownOnStage(*this) && (!state_->isSettled() || state_->changes() != appliedChanges_);
}

void SkeletonObject::onFrame(const FrameContext& frame) {
    if (!skeleton_ || !isShownOnStage(*this)) return; // hidden: the pose holds
    // A negative last time means no step has been taken yet, so the first one is 0. Hidden frames
    // return before the time is stored, so the next visible step covers the gap: last advanced at
    // 1000 and shown again at 5000, the animation moves on by 4000 ms.
    const double dt = lastAdvanceMs_ < 0 ? 0 : frame.nowMs - lastAdvanceMs_;
    lastAdvanceMs_ = frame.nowMs;
    // A held last frame keeps its time but draws nothing new, unless the tracks were changed.
    const bool settled = state_->isSettled() && state_->changes() == appliedChanges_;
    state_->update(static_cast<float>(dt / 1000.0));
    // `settled` was read before the update, so the step that reaches the final frame is still
    // applied and drawn.
    if (settled) return;
    // Read after the update, so changes made by the update itself count as applied too.
    appliedChanges_ = state_->changes();
    state_->apply(*skeleton_);
    // apply sets the bones' local values; the world transforms must follow from them before draw
    // builds the mesh.
    skeleton_->updateWorldTransform();
    markDirty();
}

Bounds SkeletonObject::localBounds() const {
    if (!skeleton_) return {};
    const SkeletonData& d = skeleton_->data();
    // The data is y-up and the stage y-down, so the box is flipped: y -10 with height 200 gives a
    // top of -190 and a bottom of 10. This is the setup pose's box and does not follow the
    // animation.
    return {d.x, -(d.y + d.height), d.x + d.width, -d.y};
}

void SkeletonObject::draw(DrawContext& ctx) const {
    if (!skeleton_) return;
    // Refills both buffers from the current pose; each batch names a run of vertices in mesh_ with
    // one page and one blend.
    skeleton_->buildMesh(mesh_, batches_);
    const engine::Rgba& tint = fillColor();
    for (const SkeletonBatch& b : batches_) {
        // A batch whose page failed to load is left out while the rest of the figure still draws.
        if (static_cast<size_t>(b.page) >= pages_.size() || !pages_[static_cast<size_t>(b.page)]) continue;
        vertices_.clear();
        for (size_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
            const SkeletonVertex& v = mesh_[i];
            auto pos = ctx.transform.apply(v.x, v.y);
            vertices_.push_back(
                {.x = pos[0],
                 .y = pos[1],
                 .u = v.u,
                 .v = v.v,
                 .color = Color::straight(v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b,
                                          v.color.a * tint.a * ctx.alpha)});
        }
        DrawState state = drawState(pages_[static_cast<size_t>(b.page)].get());
        state.blend = slotBlend(b.blend);
        // Batches are added in the order buildMesh gave them, so that later ones land on top.
        addQuads(ctx.list, state, vertices_, indices_);
    }
}

} // namespace engine::effects
