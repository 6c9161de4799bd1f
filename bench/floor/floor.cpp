// The floor: the least SDL + EGL + GLES2 program that shows a frame the game drew. It reads the
// frame's description (the game's `service render frame PATH`), opens the same headless context
// (SDL's offscreen video driver, a GLES2 context), decodes the same image files with SDL2_image,
// rasterises the same texts with SDL2_ttf, and draws the same quads with one plain shader: each
// frame a clear, one upload of the vertices and of the indices, and one draw call per run of quads
// that share a texture, blend and clip. What the game's renderer leaves out (covered by an opaque
// quad, fully clear) is left out here too; effects draw plainly. Straight alpha, as the least code
// for images does.
//
//   kestrelle_floor start FRAME.json      opens, loads, draws the frame once and waits for the GL
//   kestrelle_floor frames FRAME.json N   the same, then N frames; an image the game decoded
//                                         smaller (to the size it is shown at) is shrunk to its
//                                         texels first, so both sample the same amount
//   kestrelle_floor empty WxH N           N frames of nothing (a clear), for the GL driver's share
//
// Prints one JSON line: drawCalls, and for `frames` the CPU per frame (ms), heap allocations per
// frame (when the allocation counter is preloaded) and the peak resident memory (KiB).
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

const char* kVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
})";
const char* kFragment = R"(
precision mediump float;
varying vec2 v_uv;
varying vec4 v_color;
uniform sampler2D u_tex;
void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_color; })";

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long memoryKiB(const std::string& which) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == which + ":") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The count the preloaded allocation counter keeps, or null without it.
const volatile uint64_t* allocationCounter() {
    const char* path = std::getenv("KESTRELLE_ALLOC_COUNTER");
    if (!path) return nullptr;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return nullptr;
    void* m = mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    return m == MAP_FAILED ? nullptr : static_cast<const volatile uint64_t*>(m);
}

GLuint shader(GLenum type, const char* src) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

GLuint upload(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    SDL_FreeSurface(rgba);
    return t;
}

// Fonts by file and pixel size, opened once.
TTF_Font* font(const std::string& file, int pixels) {
    static std::map<std::pair<std::string, int>, TTF_Font*> open;
    auto& f = open[{file, pixels}];
    if (!f) f = TTF_OpenFont(file.c_str(), pixels);
    return f;
}

// A surface shrunk to the texel size the game's texture had (a picture decoded at the size the
// screen shows it), so both programs sample as many texels; as it is when it is no larger.
SDL_Surface* toTexels(SDL_Surface* s, int w, int h) {
    if (!s || w <= 0 || h <= 0 || (s->w <= w && s->h <= h)) return s;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!rgba || !small || SDL_SoftStretchLinear(rgba, nullptr, small, nullptr) != 0) {
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(small);
        return s;
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return small;
}

GLuint loadTexture(const json& t, bool sameTexels) {
    if (t.contains("file")) {
        SDL_Surface* s = IMG_Load(t["file"].get<std::string>().c_str());
        if (sameTexels) s = toTexels(s, t.value("width", 0), t.value("height", 0));
        return s ? upload(s) : 0;
    }
    const json& x = t["text"];
    TTF_Font* f = font(x["font"].get<std::string>(), x["pixelSize"].get<int>());
    if (!f) return 0;
    const std::string text = x["text"];
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = x.contains("boxPixels") || text.find('\n') != std::string::npos
                         ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, x.value("boxPixels", 0))
                         : TTF_RenderUTF8_Blended(f, text.c_str(), white);
    return s ? upload(s) : 0;
}

void blendFor(const std::string& mode) {
    if (mode == "additive")
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else if (mode == "multiply")
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    else if (mode == "screen")
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // custom ones draw as normal
}

struct Run {
    size_t command; // whose texture, blend and clip the run has
    GLsizei firstIndex = 0, count = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrelle_floor start|frames FRAME.json [N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int frames = argc > 3 ? std::atoi(argv[3]) : 0;
    json frame;
    if (mode == "empty") {
        int ew = 0, eh = 0;
        if (std::sscanf(argv[2], "%dx%d", &ew, &eh) != 2) return 2;
        frame = {{"drawable", {ew, eh}},      {"scale", 1},
                 {"offset", {0, 0}},          {"textures", json::array()},
                 {"commands", json::array()}, {"vertices", json::array()},
                 {"indices", json::array()}};
    } else {
        std::ifstream in(argv[2]);
        frame = json::parse(in, nullptr, false);
    }
    if (frame.is_discarded()) {
        std::fprintf(stderr, "kestrelle_floor: cannot read %s\n", argv[2]);
        return 1;
    }
    const int w = frame["drawable"][0], h = frame["drawable"][1];

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, w, h, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return 1;
    TTF_Init();

    const GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "a_pos");
    glBindAttribLocation(program, 1, "a_uv");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
    const float scale = frame["scale"], ox = frame["offset"][0], oy = frame["offset"][1];
    glUniform4f(glGetUniformLocation(program, "u_proj"), 2 * scale / static_cast<float>(w),
                -2 * scale / static_cast<float>(h), 2 * ox / static_cast<float>(w) - 1,
                1 - 2 * oy / static_cast<float>(h));

    std::map<uint32_t, GLuint> textures;
    GLuint white = 0;
    {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    for (const json& t : frame["textures"])
        textures[t["id"].get<uint32_t>()] = loadTexture(t, mode == "frames");

    // Vertices with straight colours; the runs' indices laid end to end.
    std::vector<float> vertices = frame["vertices"].get<std::vector<float>>();
    for (size_t v = 0; v + 8 <= vertices.size(); v += 8) {
        const float a = vertices[v + 7];
        for (int c = 4; c < 7; ++c)
            vertices[v + c] = a > 0 ? vertices[v + c] / a : 0;
    }
    const auto allIndices = frame["indices"].get<std::vector<uint32_t>>();
    const json& commands = frame["commands"];
    std::vector<uint16_t> indices;
    std::vector<Run> runs;
    for (size_t i = 0; i < commands.size(); ++i) {
        const json& c = commands[i];
        if (c.value("hidden", false)) continue;
        const json& last = runs.empty() ? json() : commands[runs.back().command];
        if (runs.empty() || last["texture"] != c["texture"] || last["blend"] != c["blend"] ||
            last.value("clip", json()) != c.value("clip", json()))
            runs.push_back({i, static_cast<GLsizei>(indices.size()), 0});
        const uint32_t first = c["firstIndex"], count = c["indexCount"];
        for (uint32_t k = 0; k < count; ++k)
            indices.push_back(static_cast<uint16_t>(allIndices[first + k]));
        runs.back().count += static_cast<GLsizei>(count);
    }

    // Each run's state, looked up once.
    struct RunState {
        GLuint texture;
        std::string blend;
        std::optional<std::array<int, 4>> scissor;
    };
    std::vector<RunState> states;
    for (const Run& r : runs) {
        const json& c = commands[r.command];
        const auto t = textures.find(c["texture"].get<uint32_t>());
        RunState st{t != textures.end() && t->second ? t->second : white, c["blend"], std::nullopt};
        if (c.contains("clip")) {
            const json& k = c["clip"];
            const int x0 = static_cast<int>(ox + k[0].get<float>() * scale);
            const int y0 = static_cast<int>(oy + k[1].get<float>() * scale);
            const int x1 = static_cast<int>(ox + (k[0].get<float>() + k[2].get<float>()) * scale + 0.999f);
            const int y1 = static_cast<int>(oy + (k[1].get<float>() + k[3].get<float>()) * scale + 0.999f);
            st.scissor = std::array<int, 4>{x0, h - y1, x1 - x0, y1 - y0};
        }
        states.push_back(std::move(st));
    }

    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    const auto vbytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    const auto ibytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t));
    glBufferData(GL_ARRAY_BUFFER, vbytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, nullptr, GL_DYNAMIC_DRAW);
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    const auto drawFrame = [&] {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!runs.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, vertices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices.data());
        }
        const RunState* last = nullptr;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            const RunState& st = states[i];
            if (!last || last->texture != st.texture) glBindTexture(GL_TEXTURE_2D, st.texture);
            if (!last || last->blend != st.blend) blendFor(st.blend);
            if (!last || last->scissor != st.scissor) {
                if (st.scissor) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor((*st.scissor)[0], (*st.scissor)[1], (*st.scissor)[2], (*st.scissor)[3]);
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
            }
            last = &st;
            glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(r.firstIndex) * sizeof(uint16_t)));
        }
        glFlush(); // as the swap at the end of a frame, and as the game's headless frames do
    };

    drawFrame();
    glFinish();
    json out = {{"drawCalls", runs.size()}};
    if ((mode == "frames" || mode == "empty") && frames > 0) {
        const volatile uint64_t* counter = allocationCounter();
        const uint64_t a0 = counter ? *counter : 0;
        const double t0 = cpuMs();
        for (int i = 0; i < frames; ++i)
            drawFrame();
        glFinish();
        out["cpuPerFrameMs"] = (cpuMs() - t0) / frames;
        if (counter) out["allocsPerFrame"] = static_cast<double>(*counter - a0) / frames;
        out["peakRssKiB"] = memoryKiB("VmHWM");
        out["rssKiB"] = memoryKiB("VmRSS");
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    // Leaving at once, as a start ends at its first frame: no teardown to measure.
    std::_Exit(0);
}
