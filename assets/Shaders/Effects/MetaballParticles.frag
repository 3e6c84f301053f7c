#version 330 core
// Merged blobs of the particles handed over every frame: along the view
// ray through each pixel, every particle adds (radius / distance)^2 to a
// field; where the field passes _Threshold the ink is drawn, at the depth
// of the particle that adds most.
in vec3 vWorld;
uniform int _NumParticles;
uniform vec4 _ParticlesPos[256];
uniform float _ParticlesSize[256];
uniform vec3 uEye;
uniform mat4 uViewProjection;
uniform vec4 _Color;
uniform float _Threshold;
uniform float _Radius;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vWorld - uEye);
    float field = 0.0, best = 0.0, bestT = 0.0;
    int count = min(_NumParticles, 256);
    for (int i = 0; i < count; ++i) {
        vec3 toCentre = _ParticlesPos[i].xyz - uEye;
        float t = dot(toCentre, dir);
        float d2 = max(dot(toCentre, toCentre) - t * t, 0.0);
        float r = _ParticlesSize[i] * 0.5 * _Radius;
        float f = (r * r) / (d2 + 1e-5);
        field += f;
        if (f > best) {
            best = f;
            bestT = t;
        }
    }
    if (field < _Threshold) discard;
    float thick = smoothstep(_Threshold, _Threshold * 3.0, field);
    vec3 colour = _Color.rgb * mix(0.7, 1.0, thick) + vec3(0.15) * smoothstep(0.7, 1.0, thick);
    vec4 clip = uViewProjection * vec4(uEye + dir * bestT, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
    fragColor = vec4(colour, _Color.a * smoothstep(_Threshold, _Threshold * 1.15, field));
}
