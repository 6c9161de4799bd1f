// The GLES2 renderer: shader programs per fill effect, one streamed vertex/index buffer pair,
// batching of equal consecutive states, scissor clips, premultiplied blending, screenshots.
#include "engine/renderer.h"

#include "render/renderer_impl.h"
#include "render/shaders.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

// Fits the canvas into the drawable by the smaller of the two ratios. A 1280 × 720 canvas on 2400
// × 1080 gets scale min(1.875, 1.5) = 1.5, size 1920 × 1080 and x 240. On a drawable of 2401, x
// stays 240 while offsetX is 240.5.
Viewport Viewport::letterbox(int dw, int dh, float cw, float ch) {
    Viewport v;
    v.drawableWidth = dw;
    v.drawableHeight = dh;
    // The lower bound keeps the scale above zero for an empty drawable, as other code divides by
    // it.
    v.scale = std::max(1e-3f, std::min(static_cast<float>(dw) / cw, static_cast<float>(dh) / ch));
    v.width = static_cast<int>(std::lround(cw * v.scale));
    v.height = static_cast<int>(std::lround(ch * v.scale));
    v.x = (dw - v.width) / 2;
    v.y = (dh - v.height) / 2;
    // Exactly centred: what the game lays out to the visible edges reaches both edges, where a
    // rounded offset would leave half a pixel uncovered on one side.
    v.offsetX = (static_cast<float>(dw) - cw * v.scale) / 2;
    v.offsetY = (static_cast<float>(dh) - ch * v.scale) / 2;
    return v;
}

namespace {

// Returns 0 with the compiler's log in error; the failed shader object is deleted here, so the
// caller has nothing to release.
GLuint compile(GLenum type, const std::string& src, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLenum glFactor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor:
        return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlphaSaturate:
        return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

// Colours are taken as premultiplied, so Normal uses ONE for the source. In the four named modes a
// source of all zeros leaves the target as it was, which is what lets drawsNothing skip clear
// textures; Custom gives no such promise.
void applyBlendFunc(const Blend& b) {
    switch (b.mode) {
    case BlendMode::Normal:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case BlendMode::Multiply:
        // Source times target plus target times (1 - alpha): source 0.25 with alpha 0.5 over 0.8
        // gives 0.2 + 0.4 = 0.6.
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Screen:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        break;
    case BlendMode::Custom:
        glBlendFunc(glFactor(b.src), glFactor(b.dst));
        break;
    }
}

} // namespace

Renderer::Renderer(RendererConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    // Until setViewport is called, the drawable is taken to be as large as the canvas, at scale 1.
    impl_->viewport = Viewport::letterbox(static_cast<int>(impl_->config.canvasWidth),
                                          static_cast<int>(impl_->config.canvasHeight),
                                          impl_->config.canvasWidth, impl_->config.canvasHeight);
    impl_->initText();
    impl_->addBuiltInEffects();
}

Renderer::~Renderer() {
    // Deletes real GL objects if there are any, so the context must still be current when the
    // renderer is destroyed.
    dropGLObjects(impl_->hasGL);
    impl_->closeFonts();
}

bool Renderer::hasGL() const {
    return impl_->hasGL;
}
bool Renderer::highPrecisionFragments() const {
    return impl_->hasGL && impl_->highPrecision;
}
const std::string& Renderer::lastError() const {
    return impl_->lastError;
}
void Renderer::setViewport(const Viewport& v) {
    impl_->viewport = v;
}
const Viewport& Renderer::viewport() const {
    return impl_->viewport;
}
float Renderer::contentScale() const {
    return impl_->contentScale();
}
void Renderer::setContentScale(float s) {
    // Zero or a negative scale removes the override.
    impl_->scaleOverride = s > 0 ? std::optional<float>(s) : std::nullopt;
}

// Compiles and links one program, then looks up its uniforms. On failure lastError names the
// program and p keeps the program number it had, so the caller can tell a usable program by a
// number other than 0.
bool Renderer::Impl::buildProgram(Program& p) {
    std::string err;
    const GLuint vs = compile(GL_VERTEX_SHADER, shaders::kVertex, err);
    // The fragment shader is not tried once the vertex shader has failed, so err holds the message
    // of the first failure.
    const GLuint fs =
        vs ? compile(GL_FRAGMENT_SHADER, std::string(shaders::kFragmentPrelude) + p.source, err) : 0;
    if (!vs || !fs) {
        lastError = "shader \"" + p.name + "\": " + err;
        if (vs) glDeleteShader(vs);
        return false;
    }
    const GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Locations take effect at linking, so they are bound before it. render() sets up its vertex
    // pointers by these same numbers 0, 1 and 2.
    glBindAttribLocation(prog, 0, "a_pos");
    glBindAttribLocation(prog, 1, "a_uv");
    glBindAttribLocation(prog, 2, "a_color");
    glLinkProgram(prog);
    // A shader attached to a program lives on until that program is deleted, so these calls only
    // give up our hold on it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        lastError = "shader \"" + p.name + "\": " + log;
        glDeleteProgram(prog);
        return false;
    }
    p.program = prog;
    // A freshly linked program has none of the values sent to its predecessor, so the remembered
    // ones must not suppress the next upload.
    p.projSet = p.texSizeSet = p.timeSet = false;
    p.uProj = glGetUniformLocation(prog, "u_proj");
    p.uTex = glGetUniformLocation(prog, "u_tex");
    p.uTexSize = glGetUniformLocation(prog, "u_texSize");
    p.uTime = glGetUniformLocation(prog, "u_time");
    p.uniforms.clear();
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const std::string n = name;
        // Names beginning with u_ belong to the renderer, which sets them itself. The remaining
        // active uniforms are listed as the effect's parameters.
        if (n.rfind("u_", 0) == 0) continue;
        // The number of floats to send: 3 for a vec3, and 1 for any type that is not a float
        // vector.
        int comps = type == GL_FLOAT_VEC2 ? 2 : type == GL_FLOAT_VEC3 ? 3 : type == GL_FLOAT_VEC4 ? 4 : 1;
        p.uniforms.push_back({.name = n, .location = glGetUniformLocation(prog, name), .components = comps});
    }
    // The sampler is always unit 0: set once.
    glUseProgram(prog);
    // glUniform1i acts on the program in use, which is why the program was bound just before. The
    // cached state then records that binding.
    if (p.uTex >= 0) glUniform1i(p.uTex, 0);
    gl.program = prog;
    return true;
}

// Builds the GL side from what the renderer already holds: programs from their kept sources, then
// buffers, the white texture and the other textures. It can be called again after dropGLObjects,
// and does nothing while GL objects exist.
bool Renderer::initGL() {
    auto& m = *impl_;
    if (m.hasGL) return true;
    m.lastError.clear();
    for (auto& [name, p] : m.programs)
        if (!m.buildProgram(p) && p.builtIn) {
            dropGLObjects(true);
            return false;
        }
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    // Recorded as having no storage, so the first frame with anything to draw allocates both
    // buffers.
    m.vboBytes = m.iboBytes = 0;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m.npotMipmaps =
        (ext && std::strstr(ext, "GL_OES_texture_npot")) || (version && std::strstr(version, "OpenGL ES 3"));
    const uint8_t white[4] = {255, 255, 255, 255};
    // Bound wherever a command has no texture or its texture has no GL object, so that sampling
    // gives plain white.
    m.whiteTexture = m.uploadTexture(white, 1, 1);
    GLint range[2] = {0, 0}, precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    // A reported precision of 0 means that fragment shaders have no highp floats here.
    m.highPrecision = precision > 0;
    m.hasGL = true;
    // Every texture comes back from its source: the file, or the text it was made from.
    for (auto& [h, t] : m.textures)
        m.uploadFromSource(t);
    return true;
}

// With contextAlive false the GL names are only forgotten, since they went with the old context
// and could now stand for other objects. The entries for programs and textures stay, and initGL
// rebuilds from them.
void Renderer::dropGLObjects(bool contextAlive) {
    auto& m = *impl_;
    if (contextAlive && m.hasGL) {
        for (auto& [name, p] : m.programs)
            if (p.program) glDeleteProgram(p.program);
        for (auto& [h, t] : m.textures)
            if (t.gl) glDeleteTextures(1, &t.gl);
        if (m.whiteTexture) glDeleteTextures(1, &m.whiteTexture);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [name, p] : m.programs)
        p.program = 0;
    for (auto& [h, t] : m.textures)
        t.gl = 0;
    m.whiteTexture = m.vbo = m.ibo = 0;
    m.vboBytes = m.iboBytes = 0;
    // The cached bindings and uniform values describe objects that are gone; keeping them would
    // make the next context skip calls it needs.
    m.forgetGlState();
    m.hasGL = false;
}

bool Renderer::registerFilterSource(const std::string& name, const std::string& src) {
    auto& m = *impl_;
    Impl::Program p;
    p.name = name;
    p.source = src;
    // The new program is built before the old one is touched, so a filter that fails to compile
    // leaves the earlier one of that name working. Without GL the source is just stored and
    // compiled by initGL.
    if (m.hasGL && !m.buildProgram(p)) return false;
    if (auto it = m.programs.find(name); it != m.programs.end() && it->second.program) {
        // GL may give a deleted number to a later program. If the cache still held it, that
        // program would wrongly be taken as already in use.
        if (m.gl.program == it->second.program) m.gl.program = 0;
        glDeleteProgram(it->second.program);
    }
    m.programs[name] = std::move(p);
    return true;
}

bool Renderer::registerFilter(const std::string& name, const std::string& glslPath) {
    const std::string path = impl_->resolve(glslPath);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        impl_->lastError = "filter \"" + name + "\": cannot read " + path;
        return false;
    }
    std::string src;
    char buf[4096];
    size_t n;
    // The file is read in blocks of up to 4096 bytes until a read yields nothing, so its size need
    // not be known.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        src.append(buf, n);
    std::fclose(f);
    return registerFilterSource(name, src);
}

bool Renderer::hasEffect(const std::string& name) const {
    auto it = impl_->programs.find(name);
    // Before GL exists a stored source is enough; afterwards the program must really have been
    // built.
    return it != impl_->programs.end() && (!impl_->hasGL || it->second.program);
}

// Marks all remembered GL state as unknown, so the next use sends it again. This is needed after
// anything has changed GL state without going through the setters below.
void Renderer::Impl::forgetGlState() {
    gl = GlState{};
    for (auto& [name, p] : programs) {
        p.projSet = p.texSizeSet = p.timeSet = false;
        for (auto& u : p.uniforms)
            u.set = false;
    }
}

void Renderer::Impl::bindTexture(GLuint t) {
    // Skips a binding that is already in place. That holds only as long as texture bindings are
    // made here or recorded in gl.texture.
    if (gl.texture == t) return;
    glBindTexture(GL_TEXTURE_2D, t);
    gl.texture = t;
}

void Renderer::Impl::setBlend(const Blend& b) {
    // An empty gl.blend means the current function is unknown, so the first call always sets it.
    if (gl.blend && *gl.blend == b) return;
    applyBlendFunc(b);
    gl.blend = b;
}

// Turns a clip in canvas units into whole drawable pixels, rounding outwards so that partly
// covered pixels stay. At scale 1.5 and offset 0, y 10 with height 21 spans 15 to 46.5 and becomes
// rows 15 to 47.
void Renderer::Impl::setScissor(const std::optional<ClipRect>& clip) {
    std::optional<std::array<int, 4>> box;
    if (clip) {
        const Viewport& vp = viewport;
        const float s = vp.scale;
        const int x0 = static_cast<int>(std::floor(vp.offsetX + clip->x * s));
        const int y0 = static_cast<int>(std::floor(vp.offsetY + clip->y * s));
        const int x1 = static_cast<int>(std::ceil(vp.offsetX + (clip->x + clip->w) * s));
        const int y1 = static_cast<int>(std::ceil(vp.offsetY + (clip->y + clip->h) * s));
        // GL counts rows from the bottom: rows 15 to 47 of a drawable 1000 high give y 953 and
        // height 32. Sizes are held at 0 or more because glScissor rejects negative ones.
        box = std::array<int, 4>{x0, vp.drawableHeight - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // scissorKnown tells a scissor known to be off from one whose state is unknown, as both have
    // an empty gl.scissor.
    if (gl.scissorKnown && gl.scissor == box) return;
    if (box) {
        if (!gl.scissorKnown || !gl.scissor) glEnable(GL_SCISSOR_TEST);
        glScissor((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    gl.scissor = box;
    gl.scissorKnown = true;
}

// Compares the bounding box of the command's vertices with the visible part of the canvas. A
// slanted mesh may pass though no pixel of it shows, which costs only a draw; a true answer means
// that nothing can show.
bool Renderer::Impl::outsideView(const DrawCommand& c, const DrawList& list) const {
    // Effects may place their pixels by their own rules: they are always drawn.
    if (c.state.effect || c.vertexCount == 0) return false;
    const Viewport& vp = viewport;
    if (vp.scale <= 0) return false;
    // What shows, in canvas units: the drawable, within the command's clip.
    float vx0 = -vp.offsetX / vp.scale, vy0 = -vp.offsetY / vp.scale;
    // The visible range can reach past the canvas: at scale 1.5, offset 240 and a drawable 2400
    // wide it runs from -160 to 1440.
    float vx1 = (static_cast<float>(vp.drawableWidth) - vp.offsetX) / vp.scale;
    float vy1 = (static_cast<float>(vp.drawableHeight) - vp.offsetY) / vp.scale;
    if (c.state.clip) {
        const ClipRect& r = *c.state.clip;
        vx0 = std::max(vx0, r.x);
        vy0 = std::max(vy0, r.y);
        vx1 = std::min(vx1, r.x + r.w);
        vy1 = std::min(vy1, r.y + r.h);
    }
    // A clip wholly outside the drawable leaves no visible area, so the vertices need not be
    // looked at.
    if (vx1 <= vx0 || vy1 <= vy0) return true;
    const Vertex* v = list.vertices().data() + c.firstVertex;
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (uint32_t k = 1; k < c.vertexCount; ++k) {
        x0 = std::min(x0, v[k].x);
        x1 = std::max(x1, v[k].x);
        y0 = std::min(y0, v[k].y);
        y1 = std::max(y1, v[k].y);
    }
    // A box that merely touches an edge has no area inside and counts as outside.
    return x1 <= vx0 || x0 >= vx1 || y1 <= vy0 || y0 >= vy1;
}

bool Renderer::Impl::drawsNothing(const DrawCommand& c, const DrawList& list) const {
    // Wholly off the screen or outside its clip (the rows of a scrolled list), it covers no pixel.
    if (outsideView(c, list)) return true;
    // A clear texture adds nothing under every blend but a custom one, unless an effect ignores
    // the texture (the sun rays draw from nothing).
    if (c.state.effect || c.state.blend.mode == BlendMode::Custom || c.state.texture == kNoTexture)
        return false;
    // An unknown texture does not count as clear, because render() would draw it with the white
    // texture.
    const Texture* t = findTexture(c.state.texture);
    return t && t->transparent;
}

// Looks from the last command backwards for the topmost quad that hides everything before it, so
// drawing can start there. 0 means either that there is none or that command 0 is the one;
// render() clears the drawable in both cases, which is merely needless in the second.
size_t Renderer::Impl::firstVisibleCommand(const DrawList& list) const {
    const auto& cmds = list.commands();
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    const float dw = static_cast<float>(viewport.drawableWidth),
                dh = static_cast<float>(viewport.drawableHeight);
    // The decrement sits in the test because i is unsigned: the body sees the last index down to
    // 0, and an empty list ends at once.
    for (size_t i = cmds.size(); i-- > 0;) {
        const DrawCommand& c = cmds[i];
        // Conservative: one plain quad, normal blending, no clip, every vertex fully opaque, an
        // opaque texture (or none), axis-aligned and over the whole drawable.
        if (c.vertexCount != 4 || c.indexCount != 6 || c.state.effect || c.state.clip ||
            c.state.blend.mode != BlendMode::Normal)
            continue;
        if (c.state.texture != kNoTexture) {
            const Texture* t = findTexture(c.state.texture);
            // Only a texture known to be opaque and present in GL may hide what lies below it.
            if (!t || !t->opaque || !t->gl) continue;
        }
        const Vertex* v = verts.data() + c.firstVertex;
        if (v[0].color.a < 1 || v[1].color.a < 1 || v[2].color.a < 1 || v[3].color.a < 1) continue;
        // An axis-aligned rectangle drawn as images and rectangles emit it: corners 0 and 2 opposite,
        // 1 and 3 the other two, triangles (0, 1, 2) and (0, 2, 3).
        const bool diagonal = v[0].x != v[2].x && v[0].y != v[2].y;
        // The two alternatives are the two ways round the rectangle. Exact comparison is intended:
        // a slight rotation makes the corners differ and the quad is not used as a cover.
        const bool corners = (v[1].x == v[0].x && v[1].y == v[2].y && v[3].x == v[2].x && v[3].y == v[0].y) ||
                             (v[1].x == v[2].x && v[1].y == v[0].y && v[3].x == v[0].x && v[3].y == v[2].y);
        static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
        bool quad = diagonal && corners;
        // The list stores indices counted from its own start, so firstVertex is subtracted before
        // comparing with the pattern.
        for (int k = 0; k < 6; ++k)
            quad = quad && idx[c.firstIndex + k] - c.firstVertex == kQuad[k];
        if (!quad) continue;
        const float x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
        const float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
        const auto p0 = viewport.toPixels(x0, y0), p1 = viewport.toPixels(x1, y1);
        // All four edges must be reached. A canvas-sized quad letterboxed to pixels 240 to 2160 of
        // 2400 leaves the sides open and does not qualify.
        if (p0[0] <= 0 && p0[1] <= 0 && p1[0] >= dw && p1[1] >= dh) return i;
    }
    return 0;
}

// Groups commands from first onwards into draw calls, without reordering, and rewrites their
// indices to 16 bits counted from each batch's first vertex. The results stay in batchScratch and
// indexScratch until the next call, and render() reads them from there.
void Renderer::Impl::buildBatches(const DrawList& list, size_t first) {
    const auto& cmds = list.commands();
    const auto& idx = list.indices();
    indexScratch.clear();
    batchScratch.clear();
    size_t i = first;
    while (i < cmds.size()) {
        if (drawsNothing(cmds[i], list) ||
            cmds[i].vertexCount > 65536) { // a single mesh beyond 16-bit indices
            ++i;                           // cannot be drawn by GLES2 alone
            continue;
        }
        // A batch: the run of commands with this state (commands that draw nothing are passed
        // over), cut where 16-bit indices would overflow.
        const DrawState& st = cmds[i].state;
        Batch b{.command = i,
                .baseVertex = cmds[i].firstVertex,
                .firstIndex = static_cast<uint32_t>(indexScratch.size())};
        // Follows the end of the last command taken in, so the vertices of passed-over commands
        // lie within the span while those trailing behind it do not.
        uint32_t vertexEnd = b.baseVertex;
        size_t j = i;
        while (j < cmds.size()) {
            const DrawCommand& c = cmds[j];
            // A command that draws nothing does not end the run even if its state differs, so
            // equal neighbours on either side of it still share a call.
            if (j != i && drawsNothing(c, list)) {
                ++j;
                continue;
            }
            if (j != i && !c.state.sameBatch(st)) break;
            // The span counts from the batch's first vertex, skipped vertices included: base 60000
            // and a command ending at 126000 make 66000, so a new batch begins. The first command
            // of a batch always fits, as larger ones were passed over above, so j moves past i
            // each time.
            if (c.firstVertex + c.vertexCount - b.baseVertex > 65536) break;
            // Index 1005 in a batch based at vertex 1000 is stored as 5.
            for (uint32_t n = 0; n < c.indexCount; ++n)
                indexScratch.push_back(static_cast<uint16_t>(idx[c.firstIndex + n] - b.baseVertex));
            vertexEnd = c.firstVertex + c.vertexCount;
            ++j;
        }
        b.indexCount = static_cast<uint32_t>(indexScratch.size()) - b.firstIndex;
        b.vertexCount = vertexEnd - b.baseVertex;
        batchScratch.push_back(b);
        i = j;
    }
}

// Draws the list in order: find where to start, build the batches, upload once, then issue one
// draw call per batch while changing only the GL state that differs. Without GL it returns empty
// statistics.
FrameStats Renderer::render(const DrawList& list, double timeSeconds) {
    auto& m = *impl_;
    FrameStats stats;
    if (!m.hasGL) return stats;
    const Viewport& vp = m.viewport;
    const auto& cmds = list.commands();
    const auto& verts = list.vertices();
    const size_t first = m.firstVisibleCommand(list);
    m.buildBatches(list, first);

    glViewport(0, 0, vp.drawableWidth, vp.drawableHeight);
    // glClear obeys the scissor, so it must be off first or only part of the drawable would be
    // cleared.
    m.setScissor(std::nullopt);
    if (first == 0) { // nothing covers the whole drawable
        const Color& cc = m.config.clearColor;
        glClearColor(cc.r, cc.g, cc.b, cc.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_BLEND);

    // The whole drawable shows: the canvas sits letterboxed in it, and what the game draws at
    // negative or past-the-edge canvas units (cover-fitted backgrounds, the top panel under the
    // status bar) fills the extra space of a screen of another aspect ratio.
    const float dw = static_cast<float>(std::max(1, vp.drawableWidth));
    const float dh = static_cast<float>(std::max(1, vp.drawableHeight));
    // Scale x, scale y, offset x and offset y from canvas units to clip space; the minus turns y,
    // which runs down on the canvas, upwards. At scale 1.5, offset 240 and width 2400, x 1280
    // gives 1.6 - 0.8 = 0.8, the same place as pixel 2160.
    const std::array<float, 4> proj = {2.0f * vp.scale / dw, -2.0f * vp.scale / dh,
                                       2.0f * vp.offsetX / dw - 1.0f, 1.0f - 2.0f * vp.offsetY / dh};

    // The frame's vertices and indices, each in one upload; the buffers only ever grow.
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    if (!m.batchScratch.empty()) {
        // Only the vertices from the first batch's start to the last batch's end are uploaded, so
        // the buffer's start corresponds to list vertex v0.
        const uint32_t v0 = m.batchScratch.front().baseVertex;
        const uint32_t v1 = m.batchScratch.back().baseVertex + m.batchScratch.back().vertexCount;
        const size_t vbytes = (v1 - v0) * sizeof(Vertex), ibytes = m.indexScratch.size() * sizeof(uint16_t);
        if (vbytes > m.vboBytes) {
            // Growing by at least half avoids a new allocation for each small increase: from 60000
            // bytes, a need of 61000 gives 90000.
            m.vboBytes = std::max(vbytes, m.vboBytes * 3 / 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vboBytes), nullptr, GL_DYNAMIC_DRAW);
        }
        if (ibytes > m.iboBytes) {
            m.iboBytes = std::max(ibytes, m.iboBytes * 3 / 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.iboBytes), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), verts.data() + v0);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), m.indexScratch.data());
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        m.gl.attribBase.reset(); // the buffers changed under the pointers
        for (const Impl::Batch& b : m.batchScratch) {
            const DrawState& st = cmds[b.command].state;
            Impl::Program* prog = m.programFor(st.effect);
            // Without a program the batch is left out, and it is not counted as a draw call
            // either.
            if (!prog) continue;
            if (m.gl.program != prog->program) {
                glUseProgram(prog->program);
                m.gl.program = prog->program;
            }
            // Uniform values belong to a program, so each one remembers what it was last sent. The
            // program must be in use before any of the uploads below.
            if (!prog->projSet || prog->proj != proj) {
                glUniform4fv(prog->uProj, 1, proj.data());
                prog->proj = proj;
                prog->projSet = true;
            }
            const auto t = static_cast<float>(timeSeconds);
            if (prog->uTime >= 0 && (!prog->timeSet || prog->time != t)) {
                glUniform1f(prog->uTime, t);
                prog->time = t;
                prog->timeSet = true;
            }
            const Impl::Texture* tex = m.findTexture(st.texture);
            m.bindTexture(tex && tex->gl ? tex->gl : m.whiteTexture);
            if (prog->uTexSize >= 0) {
                // An unknown or absent texture reports a size of 1 × 1, matching the white texture
                // bound in its place.
                const std::array<float, 2> ts = {tex ? static_cast<float>(tex->pw) : 1.0f,
                                                 tex ? static_cast<float>(tex->ph) : 1.0f};
                if (!prog->texSizeSet || prog->texSize != ts) {
                    glUniform2fv(prog->uTexSize, 1, ts.data());
                    prog->texSize = ts;
                    prog->texSizeSet = true;
                }
            }
            m.applyParams(*prog, st.effect);
            m.setBlend(st.blend);
            m.setScissor(st.clip);
            // Batches with 16-bit indices reach their vertices by moving the attribute pointers.
            // With v0 at 200, a batch based at 1200 starts 1000 vertices into the buffer.
            if (m.gl.attribBase != b.baseVertex) {
                const auto base = static_cast<uintptr_t>(b.baseVertex - v0) * sizeof(Vertex);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(base + offsetof(Vertex, x)));
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(base + offsetof(Vertex, u)));
                glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(base + offsetof(Vertex, color)));
                m.gl.attribBase = b.baseVertex;
            }
            // With an index buffer bound, the last argument is a byte offset into it, hence the
            // factor of two bytes per index.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint16_t)));
            ++stats.drawCalls;
            stats.vertices += static_cast<int>(b.vertexCount);
        }
    }
    // Commands below the covering quad are hidden whatever they contain; from there on the ones
    // that draw nothing are added.
    stats.hidden = static_cast<int>(first);
    for (size_t i = first; i < cmds.size(); ++i)
        if (m.drawsNothing(cmds[i], list)) ++stats.hidden;
    // Leaves the scissor off, so that a clip of this frame does not limit what is cleared or drawn
    // next.
    m.setScissor(std::nullopt);
    return stats;
}

// Applies the same tests as render(), so the marks agree with its hidden count. Without GL no
// covering quad is looked for, and only commands that draw nothing are marked.
std::vector<bool> Renderer::hiddenCommands(const DrawList& list) const {
    const auto& cmds = list.commands();
    std::vector<bool> hidden(cmds.size(), false);
    const size_t first = impl_->hasGL ? impl_->firstVisibleCommand(list) : 0;
    for (size_t i = 0; i < cmds.size(); ++i)
        hidden[i] = i < first || impl_->drawsNothing(cmds[i], list);
    return hidden;
}

void Renderer::flush() {
    // Hands the queued commands to the driver without waiting, whereas finish() below blocks until
    // they are done.
    if (impl_->hasGL) glFlush();
}

void Renderer::finish() {
    if (impl_->hasGL) glFinish();
}

std::array<uint8_t, 4> Renderer::readPixel(int x, int y) {
    std::array<uint8_t, 4> p{0, 0, 0, 0};
    if (!impl_->hasGL) return p;
    // Takes drawable pixels counted from the top left, not canvas units. GL counts rows from the
    // bottom, so y 0 of a drawable 1080 high reads row 1079. Without GL the answer is all zeros.
    glReadPixels(x, impl_->viewport.drawableHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Reads back the current framebuffer at the viewport's drawable size, so it has to follow the
// drawing it is meant to show.
ScreenshotResult Renderer::screenshot(const std::string& path) {
    auto& m = *impl_;
    if (!m.hasGL) return {false, "no GL context"};
    const int w = m.viewport.drawableWidth, h = m.viewport.drawableHeight;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return {false, SDL_GetError()};
    // Rows are copied singly for two reasons: their order is reversed, and the surface's pitch may
    // be larger than the packed row length.
    for (int row = 0; row < h; ++row) // GL rows run bottom-up
        std::copy_n(px.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4,
                    static_cast<size_t>(w) * 4, static_cast<uint8_t*>(s->pixels) + row * s->pitch);
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok ? ScreenshotResult{true, {}} : ScreenshotResult{false, std::string("cannot write ") + path};
}

} // namespace engine
