// Tavik pre-downscaler x4: when the way left to the output is between 2.4x and 4x,
// the picture is brought down to a quarter of the output so that the last
// 2x upscaler and libmpv's own scaler each double it exactly. The picture is averaged
// down over four bilinear taps per output pixel.

//!DESC Tavik AutoDownscalePre x4
//!HOOK MAIN
//!BIND HOOKED
//!WHEN OUTPUT.w HOOKED.w 2.400 * > OUTPUT.h HOOKED.h 2.400 * > * OUTPUT.w HOOKED.w 4 * < OUTPUT.h HOOKED.h 4 * < * *
//!WIDTH OUTPUT.w 4 /
//!HEIGHT OUTPUT.h 4 /

vec4 hook()
{
    vec2 step = fwidth(HOOKED_pos) * 0.25;
    return 0.25 * (HOOKED_tex(HOOKED_pos + vec2(-step.x, -step.y)) + HOOKED_tex(HOOKED_pos + vec2(step.x, -step.y))
                   + HOOKED_tex(HOOKED_pos + vec2(-step.x, step.y)) + HOOKED_tex(HOOKED_pos + vec2(step.x, step.y)));
}
