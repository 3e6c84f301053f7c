#version 330 core
// Turns a blurred image of soft particles (premultiplied colour, coverage
// in alpha) into ink: opaque where the coverage passes _Cutoff, with an
// edge _Softness wide, darker at the rim and glossy where it is thick.
in vec2 vUv;
uniform sampler2D _MainTex;
uniform float _Cutoff;
uniform float _Softness;
uniform float _RimDarkening;
uniform float _Gloss;
out vec4 fragColor;
void main() {
    vec4 p = texture(_MainTex, vUv);
    if (p.a < 0.002) discard;
    vec3 colour = clamp(p.rgb / p.a, 0.0, 1.0);
    float alpha = smoothstep(_Cutoff - _Softness, _Cutoff + _Softness, p.a);
    float inner = smoothstep(_Cutoff, min(_Cutoff + 0.3, 1.0), p.a);
    colour *= mix(1.0 - _RimDarkening, 1.0, inner);
    colour += vec3(_Gloss) * smoothstep(0.8, 1.0, p.a);
    fragColor = vec4(colour, alpha);
}
