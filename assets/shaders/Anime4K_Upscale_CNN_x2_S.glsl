// Tavik 2x upscaler, small: doubles the picture with a Catmull-Rom
// (bicubic) filter, then sharpens its edges by 0.15 within the range of
// the four nearest source pixels. Runs only while the output is still well
// above the picture's size.

//!DESC Tavik Upscale x2 S
//!HOOK MAIN
//!BIND HOOKED
//!WIDTH HOOKED.w 2 *
//!HEIGHT HOOKED.h 2 *
//!WHEN OUTPUT.w HOOKED.w 1.200 * > OUTPUT.h HOOKED.h 1.200 * > *

#define SHARPEN 0.15

vec4 cubic(float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    return vec4(-0.5 * t3 + t2 - 0.5 * t,
                1.5 * t3 - 2.5 * t2 + 1.0,
                -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                0.5 * t3 - 0.5 * t2);
}

vec4 hook()
{
    vec2 texel = HOOKED_pos * HOOKED_size - 0.5;
    vec2 base = floor(texel);
    vec2 f = texel - base;
    vec4 wx = cubic(f.x);
    vec4 wy = cubic(f.y);
    vec4 sum = vec4(0.0);
    vec3 lo = vec3(1e9);
    vec3 hi = vec3(-1e9);
    for (int j = 0; j < 4; j++) {
        vec4 row = vec4(0.0);
        for (int i = 0; i < 4; i++) {
            vec4 s = HOOKED_tex((base + vec2(float(i) - 0.5, float(j) - 0.5)) * HOOKED_pt);
            row += s * wx[i];
            if (i >= 1 && i <= 2 && j >= 1 && j <= 2) {
                lo = min(lo, s.rgb);
                hi = max(hi, s.rgb);
            }
        }
        sum += row * wy[j];
    }
    vec4 smooth4 = HOOKED_tex(HOOKED_pos);
    vec3 detail = sum.rgb - smooth4.rgb;
    vec3 result = clamp(sum.rgb + SHARPEN * detail, lo, hi);
    return vec4(result, sum.a);
}
