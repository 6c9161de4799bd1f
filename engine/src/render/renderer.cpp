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

namespace engine {

Viewport Viewport::letterbox(int dw, int dh, float cw, float ch) {
    Viewport v;
    v.drawableWidth = dw;
    v.drawableHeight = dh;
    v.scale = std::max(1e-3f, std::min(static_cast<float>(dw) / cw, static_cast<float>(dh) / ch));
    v.width = static_cast<int>(std::lround(cw * v.scale));
    v.height = static_cast<int>(std::lround(ch * v.scale));
    v.x = (dw - v.width) / 2;
    v.y = (dh - v.height) / 2;
    return v;
}

namespace {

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

void applyBlend(const Blend& b) {
    switch (b.mode) {
    case BlendMode::Normal:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case BlendMode::Multiply:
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
    impl_->viewport = Viewport::letterbox(static_cast<int>(impl_->config.canvasWidth),
                                          static_cast<int>(impl_->config.canvasHeight),
                                          impl_->config.canvasWidth, impl_->config.canvasHeight);
    impl_->initText();
    impl_->addBuiltInEffects();
}

Renderer::~Renderer() {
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
    impl_->scaleOverride = s > 0 ? std::optional<float>(s) : std::nullopt;
}

bool Renderer::Impl::buildProgram(Program& p) {
    std::string err;
    const GLuint vs = compile(GL_VERTEX_SHADER, shaders::kVertex, err);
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
    glBindAttribLocation(prog, 0, "a_pos");
    glBindAttribLocation(prog, 1, "a_uv");
    glBindAttribLocation(prog, 2, "a_color");
    glLinkProgram(prog);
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
        if (n.rfind("u_", 0) == 0) continue;
        int comps = type == GL_FLOAT_VEC2 ? 2 : type == GL_FLOAT_VEC3 ? 3 : type == GL_FLOAT_VEC4 ? 4 : 1;
        p.uniforms.push_back({n, glGetUniformLocation(prog, name), comps});
    }
    return true;
}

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
    const uint8_t white[4] = {255, 255, 255, 255};
    m.whiteTexture = m.uploadTexture(white, 1, 1);
    GLint range[2] = {0, 0}, precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    m.highPrecision = precision > 0;
    m.hasGL = true;
    // Every texture comes back from its source: the file, or the text it was made from.
    for (auto& [h, t] : m.textures)
        m.uploadFromSource(t);
    return true;
}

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
    m.hasGL = false;
}

bool Renderer::registerFilterSource(const std::string& name, const std::string& src) {
    auto& m = *impl_;
    Impl::Program p;
    p.name = name;
    p.source = src;
    if (m.hasGL && !m.buildProgram(p)) return false;
    if (auto it = m.programs.find(name); it != m.programs.end() && it->second.program)
        glDeleteProgram(it->second.program);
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
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        src.append(buf, n);
    std::fclose(f);
    return registerFilterSource(name, src);
}

bool Renderer::hasEffect(const std::string& name) const {
    auto it = impl_->programs.find(name);
    return it != impl_->programs.end() && (!impl_->hasGL || it->second.program);
}

FrameStats Renderer::render(const DrawList& list, double timeSeconds) {
    auto& m = *impl_;
    FrameStats stats;
    if (!m.hasGL) return stats;
    const Viewport& vp = m.viewport;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, vp.drawableWidth, vp.drawableHeight);
    const Color& cc = m.config.clearColor;
    glClearColor(cc.r, cc.g, cc.b, cc.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);

    const auto& cmds = list.commands();
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    // The whole drawable shows: the canvas sits letterboxed in it, and what the game draws at
    // negative or past-the-edge canvas units (cover-fitted backgrounds, the top panel under the
    // status bar) fills the extra space of a screen of another aspect ratio.
    const float dw = static_cast<float>(std::max(1, vp.drawableWidth));
    const float dh = static_cast<float>(std::max(1, vp.drawableHeight));
    const float proj[4] = {2.0f * vp.scale / dw, -2.0f * vp.scale / dh,
                           2.0f * static_cast<float>(vp.x) / dw - 1.0f,
                           1.0f - 2.0f * static_cast<float>(vp.y) / dh};

    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);

    size_t i = 0;
    while (i < cmds.size()) {
        // A batch: the run of commands with this state, cut where 16-bit indices would overflow.
        const DrawState& st = cmds[i].state;
        const uint32_t firstVertex = cmds[i].firstVertex;
        size_t j = i;
        uint32_t vertexEnd = firstVertex;
        while (j < cmds.size() && (j == i || cmds[j].state.sameBatch(st)) &&
               cmds[j].firstVertex + cmds[j].vertexCount - firstVertex <= 65535) {
            vertexEnd = cmds[j].firstVertex + cmds[j].vertexCount;
            ++j;
        }
        if (j == i) { // a single mesh beyond 16-bit range cannot be drawn by GLES2 without extensions
            ++i;
            continue;
        }
        m.indexScratch.clear();
        for (size_t k = i; k < j; ++k)
            for (uint32_t n = 0; n < cmds[k].indexCount; ++n)
                m.indexScratch.push_back(static_cast<uint16_t>(idx[cmds[k].firstIndex + n] - firstVertex));

        Impl::Program* prog = m.programFor(st.effect);
        if (!prog) {
            i = j;
            continue;
        }
        glUseProgram(prog->program);
        glUniform4fv(prog->uProj, 1, proj);
        glUniform1i(prog->uTex, 0);
        if (prog->uTime >= 0) glUniform1f(prog->uTime, static_cast<float>(timeSeconds));
        const Impl::Texture* tex = m.findTexture(st.texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex && tex->gl ? tex->gl : m.whiteTexture);
        if (prog->uTexSize >= 0) {
            const float ts[2] = {tex ? static_cast<float>(tex->pw) : 1.0f,
                                 tex ? static_cast<float>(tex->ph) : 1.0f};
            glUniform2fv(prog->uTexSize, 1, ts);
        }
        m.applyParams(*prog, st.effect);
        applyBlend(st.blend);
        if (st.clip) {
            const ClipRect& c = *st.clip;
            const float s = vp.scale;
            const int x0 = vp.x + static_cast<int>(std::floor(c.x * s));
            const int y0 = vp.y + static_cast<int>(std::floor(c.y * s));
            const int x1 = vp.x + static_cast<int>(std::ceil((c.x + c.w) * s));
            const int y1 = vp.y + static_cast<int>(std::ceil((c.y + c.h) * s));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, vp.drawableHeight - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const GLsizeiptr vbytes = static_cast<GLsizeiptr>((vertexEnd - firstVertex) * sizeof(Vertex));
        glBufferData(GL_ARRAY_BUFFER, vbytes, verts.data() + firstVertex, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.indexScratch.size() * sizeof(uint16_t)), m.indexScratch.data(),
                     GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.indexScratch.size()), GL_UNSIGNED_SHORT, nullptr);
        ++stats.drawCalls;
        stats.vertices += static_cast<int>(vertexEnd - firstVertex);
        i = j;
    }
    glDisable(GL_SCISSOR_TEST);
    return stats;
}

std::array<uint8_t, 4> Renderer::readPixel(int x, int y) {
    std::array<uint8_t, 4> p{0, 0, 0, 0};
    if (!impl_->hasGL) return p;
    glReadPixels(x, impl_->viewport.drawableHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

ScreenshotResult Renderer::screenshot(const std::string& path) {
    auto& m = *impl_;
    if (!m.hasGL) return {false, "no GL context"};
    const int w = m.viewport.drawableWidth, h = m.viewport.drawableHeight;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return {false, SDL_GetError()};
    for (int row = 0; row < h; ++row) // GL rows run bottom-up
        std::copy_n(px.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4,
                    static_cast<size_t>(w) * 4, static_cast<uint8_t*>(s->pixels) + row * s->pitch);
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok ? ScreenshotResult{true, {}} : ScreenshotResult{false, std::string("cannot write ") + path};
}

} // namespace engine
