// shine — a soft white band that sweeps diagonally across the opaque part of an image.
// The band takes 2 × L seconds to cross and the sweep repeats every 2 × L × cycles seconds.
uniform float cycles; // 1 by default, 0 to 10

void main() {
    vec4 c = texture2D(u_tex, v_uv);
    if (c.a == 0.0) {
        gl_FragColor = c;
        return;
    }
    const float w = 0.1;                // band width
    const float angle = 0.785398163397; // 45 degrees
    const float speed = 1.0;
    float sa = sin(angle);
    float ca = cos(angle);
    float L = 1.5 - max(abs(sa), abs(ca)) + w;
    float s = (v_uv.x - 0.5) * sa + (v_uv.y - 0.5) * ca;
    // A period of 0 has no sweep to repeat; such a value falls back to one cycle.
    float n = cycles > 0.0 ? cycles : 1.0;
    float m = mod(u_time * speed, 2.0 * L * n);
    float line = smoothstep(-w, w, s - m + L);
    // The texel is premultiplied: brighten in proportion to its opacity.
    c.rgb += 0.25 * line * (1.0 - line) * 4.0 * c.a;
    gl_FragColor = c * v_color;
}
