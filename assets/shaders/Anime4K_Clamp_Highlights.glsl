// Tavik highlight clamp: a pixel may not stand out brighter (or darker) than
// its eight neighbours, which removes the bright specks and ringing that
// sharpening and upscaling leave on flat-coloured animation.

//!DESC Tavik Clamp Highlights
//!HOOK MAIN
//!BIND HOOKED

vec4 hook()
{
    vec4 c = HOOKED_tex(HOOKED_pos);
    vec3 lo = vec3(1e9);
    vec3 hi = vec3(-1e9);
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            if (x == 0 && y == 0)
                continue;
            vec3 n = HOOKED_texOff(vec2(float(x), float(y))).rgb;
            lo = min(lo, n);
            hi = max(hi, n);
        }
    }
    return vec4(clamp(c.rgb, lo, hi), c.a);
}
