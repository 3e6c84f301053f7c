#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec3 vFromOrigin;
uniform vec4 uColor;          // the material's "_MainColor" times "_Tint"
uniform vec3 uLightDirection;
uniform vec3 uEye;
// Written by Wobble every frame: the slope of the surface along x and z
// (height per unit) and the height of its ripples across z and x, with
// their sum over the sway limit in _SwayMaxY.
uniform float _WobbleX;
uniform float _WobbleZ;
uniform float _SwayMaxX;
uniform float _SwayMaxZ;
uniform float _SwayMaxY;
// Height of the surface at rest above the container's origin, world units.
uniform float _FillAmount = 0.15;
uniform vec4 _TopColor = vec4(0.55, 1.0, 0.75, 1.0);   // the surface seen from above
uniform vec4 _FoamColor = vec4(0.9, 1.0, 0.95, 1.0);   // the band just under the surface
out vec4 fragColor;

const float MaxSlope = 1.2;       // a hard shake never tips the liquid past this
const float RippleWaves = 9.0;     // ripples per unit across the surface
const float RippleHeight = 0.3;    // units of height per unit of sway
const float FoamWidth = 0.06;      // units

void main() {
    vec3 p = vFromOrigin;
    float surface = _FillAmount
        + p.x * clamp(_WobbleX, -MaxSlope, MaxSlope) + p.z * clamp(_WobbleZ, -MaxSlope, MaxSlope)
        + RippleHeight * (_SwayMaxX * sin(p.z * RippleWaves) + _SwayMaxZ * sin(p.x * RippleWaves))
            * (1.0 + 0.25 * min(abs(_SwayMaxY), 4.0));
    if (p.y > surface) discard;

    vec3 toEye = normalize(uEye - vWorld);
    vec3 n = normalize(vNormal);
    bool outside = dot(n, toEye) >= 0.0;
    vec3 base;
    if (outside) {
        // The wall of liquid: darker towards the bottom, a bright band of
        // foam under the surface.
        float depth = clamp((surface - p.y) * 0.8, 0.0, 1.0);
        base = uColor.rgb * (1.0 - 0.35 * depth);
        base = mix(base, _FoamColor.rgb, smoothstep(FoamWidth, FoamWidth * 0.4, surface - p.y));
    } else {
        // Looking over the rim at the inside of the far wall, where the
        // surface is: show the surface itself, lit from above.
        n = vec3(0.0, 1.0, 0.0);
        base = _TopColor.rgb;
    }
    float diffuse = max(dot(n, uLightDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = base * (0.42 + 0.2 * sky + 0.5 * diffuse);
    float highlight = pow(max(dot(reflect(-uLightDirection, n), toEye), 0.0), 24.0) * 0.25;
    fragColor = vec4(lit + vec3(highlight), 1.0);
}
