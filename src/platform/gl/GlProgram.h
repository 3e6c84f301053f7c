#pragma once
// Compiling and linking the GL shader programs: the built-in ones, the
// passes' and the custom meshes' all go through here, so each failure says
// the same things the same way.
#include <initializer_list>
#include <optional>
#include <string>

namespace Platform {

// Links `vertex` and `fragment` into `program`, first binding the named
// vertex attributes to locations 0, 1, ... in order (for shaders written
// without layout qualifiers). Returns nullopt, or what went wrong with the
// driver's own words after "vertex shader: ", "fragment shader: " or
// "link: "; `program` is then 0 and no shader object is left behind.
std::optional<std::string> LinkGlProgram(const char* vertex, const char* fragment,
                                         std::initializer_list<const char*> attributes,
                                         unsigned& program);

// A fragment shader that lights its surface like every other lit mesh: the
// GLSL version line, then the shared function
//   vec3 LitSurface(vec3 base, float saturation, vec3 n, vec3 toEye,
//                   vec3 lightDirection)
// (toon-ish: a strong key light, a sky / ground ambient and a faint
// highlight, with the saturation applied to the base colour first; `n` and
// `toEye` are unit vectors, `n` turned towards the eye), then `body`, which
// declares its inputs and its main.
std::string LitFragmentShader(const char* body);

}  // namespace Platform
