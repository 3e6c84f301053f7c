#version 330 core
// Writes the depth of _MainTex (a depth image) as the target's depth, so
// what is drawn next is hidden behind the scene's geometry.
in vec2 vUv;
uniform sampler2D _MainTex;
void main() {
    gl_FragDepth = texture(_MainTex, vUv).r;
}
