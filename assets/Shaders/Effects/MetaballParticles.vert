#version 330 core
// A camera-facing square uSize across at uCentre (six vertices).
uniform vec3 uCentre;
uniform float uSize;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform mat4 uViewProjection;
out vec3 vWorld;
void main() {
    const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1),
                                    vec2(-1, 1));
    vec2 c = corners[gl_VertexID] * 0.5 * uSize;
    vWorld = uCentre + uCameraRight * c.x + uCameraUp * c.y;
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
