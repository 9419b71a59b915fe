// Tavik restoration, very large: a stronger unsharp mask over a 5x5
// neighbourhood whose strength falls off on high-contrast edges (already
// sharp) and is held inside the 3x3 range, against halos.

//!DESC Tavik Restore VL
//!HOOK MAIN
//!BIND HOOKED

#define STRENGTH 0.8

vec4 hook()
{
    vec4 c = HOOKED_tex(HOOKED_pos);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int y = -2; y <= 2; y++) {
        for (int x = -2; x <= 2; x++) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += HOOKED_texOff(vec2(float(x), float(y))).rgb * w;
            weights += w;
        }
    }
    vec3 blur = sum / weights;
    vec3 lo = c.rgb;
    vec3 hi = c.rgb;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            vec3 n = HOOKED_texOff(vec2(float(x), float(y))).rgb;
            lo = min(lo, n);
            hi = max(hi, n);
        }
    }
    float contrast = dot(hi - lo, vec3(0.299, 0.587, 0.114));
    float amount = STRENGTH * (1.0 - smoothstep(0.25, 0.75, contrast));
    vec3 sharp = c.rgb + amount * (c.rgb - blur);
    return vec4(clamp(sharp, lo, hi), c.a);
}
