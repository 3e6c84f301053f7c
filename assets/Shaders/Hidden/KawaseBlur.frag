#version 330 core
// Kawase blur: the pixel and rings of four diagonal taps around it. With
// _UseOffsets, four rings at the distances in _Offsets in one pass;
// otherwise one ring at _Offset (repeated passes with growing offsets
// widen it). With _UseDepth, the ring distance follows the blobs' distance
// from the camera in _BlurDepthTex (eye distance / 64), by _BlurDistance:
// near blobs blur wider on screen than far ones.
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Offsets;
uniform float _Offset;
uniform float _UseOffsets;
uniform sampler2D _BlurDepthTex;
uniform float _BlurDistance;
uniform float _UseDepth;
out vec4 fragColor;

vec4 Ring(float offset, vec2 texel) {
    vec2 d = offset * texel;
    return texture(_MainTex, vUv + vec2(-d.x, -d.y)) + texture(_MainTex, vUv + vec2(d.x, -d.y)) +
           texture(_MainTex, vUv + vec2(-d.x, d.y)) + texture(_MainTex, vUv + vec2(d.x, d.y));
}

void main() {
    vec2 texel = _MainTex_TexelSize.xy;
    if (_UseDepth > 0.5) {
        float eye = texture(_BlurDepthTex, vUv).r * 64.0;
        if (eye > 0.0) texel *= mix(1.0, clamp(16.0 / eye, 0.5, 3.0), _BlurDistance);
    }
    vec4 sum = texture(_MainTex, vUv);
    if (_UseOffsets > 0.5) {
        sum += Ring(_Offsets.x, texel) + Ring(_Offsets.y, texel) + Ring(_Offsets.z, texel) +
               Ring(_Offsets.w, texel);
        fragColor = sum / 17.0;
    } else {
        sum += Ring(_Offset, texel);
        fragColor = sum / 5.0;
    }
}
