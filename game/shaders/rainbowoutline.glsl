// rainbowoutline — transparent texels near an opaque shape take an orange-yellow glow whose
// strength grows with the amount of shape within glowSize / 2 texture units; opaque texels stay.
uniform float glowSize; // 0.03 by default, 0 to 0.1
uniform vec4 glowColor; // (1, 0.8, 0, 1) by default

void main() {
    vec4 c = texture2D(u_tex, v_uv);
    if (c.a != 0.0) {
        gl_FragColor = c * v_color;
        return;
    }
    // Unset parameters read as 0: use the defaults then.
    float spread = (glowSize > 0.0 ? glowSize : 0.03) * 0.5;
    vec4 tint = glowColor.a > 0.0 ? glowColor : vec4(1.0, 0.8, 0.0, 1.0);
    vec4 sum = c;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            vec2 offset = vec2(float(i) * 0.5 - 1.0, float(j) * 0.5 - 1.0) * spread;
            sum += texture2D(u_tex, v_uv + offset) * tint;
        }
    }
    gl_FragColor = clamp(sum, 0.0, 1.0) * v_color;
}
