/*
 * Reports the material's shader as a field problem when Shader::Problem returns text for it, and
 * registers the component with the type registry.
 */
#include "platform/render/ParticleRenderer.h"

#include "platform/assets/TypeRegistry.h"

namespace Platform {

void ParticleRenderer::CheckFields(std::vector<FieldProblem>& problems) const {
    if (!HasShader()) return;
    if (std::string problem = Shader::Problem(material.shader); !problem.empty())
        problems.push_back({"material.shader", problem});
}

PLATFORM_REGISTER_COMPONENT(ParticleRenderer)

}  // namespace Platform
