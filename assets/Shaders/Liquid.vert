#version 330 core
// A liquid filling its mesh up to a surface that tilts and ripples as the
// container moves (the Wobble component writes the five values).
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
// The fragment's place relative to the container's origin, in world axes:
// the surface stays level when the container leans.
out vec3 vFromOrigin;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vFromOrigin = world.xyz - uModel[3].xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
