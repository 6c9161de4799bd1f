// The renderer's GLSL: one vertex shader for every mesh and a fragment shader per fill effect.
#pragma once

namespace engine::shaders {

inline constexpr const char* kVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj; // canvas units to clip space: xy scale, zw offset
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// Prepended to every fragment shader, built-in or custom.
inline constexpr const char* kFragmentPrelude = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
varying vec4 v_color;
uniform sampler2D u_tex;
uniform vec2 u_texSize;
uniform float u_time;
)";

inline constexpr const char* kPlain = R"(
void main() { gl_FragColor = texture2D(u_tex, v_uv) * v_color; }
)";

inline constexpr const char* kGreyscale = R"(
void main() {
    vec4 c = texture2D(u_tex, v_uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(l, l, l, c.a) * v_color;
}
)";

// Square tiles of `size` texels, each the colour at its centre.
inline constexpr const char* kPixelate = R"(
uniform float size;
void main() {
    float s = max(size, 1.0);
    vec2 tile = (floor(v_uv * u_texSize / s) + 0.5) * s / u_texSize;
    gl_FragColor = texture2D(u_tex, tile) * v_color;
}
)";

// Rays from (posX, posY) in the quad's 0..1 space; `seed` moves the pattern. Fades to the rim.
inline constexpr const char* kSunrays = R"(
uniform float posX;
uniform float posY;
uniform float aspectRatio;
uniform float seed;
void main() {
    vec2 d = v_uv - vec2(posX, posY);
    d.x *= aspectRatio;
    float r = length(d) * 2.0;
    float a = atan(d.y, d.x);
    float rays = 0.5 + 0.5 * sin(a * 12.0 + seed * 6.2831853) * sin(a * 7.0 - seed * 3.7);
    float glow = clamp(1.0 - r, 0.0, 1.0);
    float k = clamp(rays * glow * 1.2 + glow * glow * 0.5, 0.0, 1.0) * step(r, 1.0);
    gl_FragColor = vec4(1.0, 0.95, 0.7, 1.0) * k * v_color;
}
)";

// A round photo: the texture inside a circle of `radius` (in 0..0.5 of the quad), soft edge.
inline constexpr const char* kCircleMask = R"(
uniform float radius;
uniform float feather;
void main() {
    float rad = radius > 0.0 ? radius : 0.5;
    float f = max(feather, 0.001);
    float d = length(v_uv - vec2(0.5));
    float m = 1.0 - smoothstep(rad - f, rad, d);
    gl_FragColor = texture2D(u_tex, v_uv) * v_color * m;
}
)";

} // namespace engine::shaders
