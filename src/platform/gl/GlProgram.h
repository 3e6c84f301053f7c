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

}  // namespace Platform
