// Tavik restoration, medium: a light unsharp mask over the 3x3
// neighbourhood, held inside the neighbourhood's range so that edges get
// crisper without halos.

//!DESC Tavik Restore M
//!HOOK MAIN
//!BIND HOOKED

#define STRENGTH 0.45

vec4 hook()
{
    vec4 c = HOOKED_tex(HOOKED_pos);
    vec3 sum = vec3(0.0);
    vec3 lo = c.rgb;
    vec3 hi = c.rgb;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            vec3 n = HOOKED_texOff(vec2(float(x), float(y))).rgb;
            float w = (x == 0 || y == 0) ? 2.0 : 1.0;
            if (x == 0 && y == 0)
                w = 4.0;
            sum += n * w;
            lo = min(lo, n);
            hi = max(hi, n);
        }
    }
    vec3 blur = sum / 16.0;
    vec3 sharp = c.rgb + STRENGTH * (c.rgb - blur);
    return vec4(clamp(sharp, lo, hi), c.a);
}
