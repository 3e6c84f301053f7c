#version 330 core
// The distance from the camera, / 64, of the nearest blob at each pixel
// (read by the blur as _BlurDepthTex).
in vec3 vWorld;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
    fragColor = vec4(distance(vWorld, uEye) / 64.0, 0.0, 0.0, 1.0);
}
