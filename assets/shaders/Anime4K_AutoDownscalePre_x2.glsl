// Tavik pre-downscaler x2: when the way left to the output is between 1.2x and 2x,
// the picture is brought down to half the output so that the last 2x
// upscaler lands on the output exactly. The picture is averaged
// down over four bilinear taps per output pixel.

//!DESC Tavik AutoDownscalePre x2
//!HOOK MAIN
//!BIND HOOKED
//!WHEN OUTPUT.w HOOKED.w 1.200 * > OUTPUT.h HOOKED.h 1.200 * > * OUTPUT.w HOOKED.w 2 * < OUTPUT.h HOOKED.h 2 * < * *
//!WIDTH OUTPUT.w 2 /
//!HEIGHT OUTPUT.h 2 /

vec4 hook()
{
    vec2 step = fwidth(HOOKED_pos) * 0.25;
    return 0.25 * (HOOKED_tex(HOOKED_pos + vec2(-step.x, -step.y)) + HOOKED_tex(HOOKED_pos + vec2(step.x, -step.y))
                   + HOOKED_tex(HOOKED_pos + vec2(-step.x, step.y)) + HOOKED_tex(HOOKED_pos + vec2(step.x, step.y)));
}
