#pragma once
// Registers the outcome screens, the title card and the credits panels with
// the component registry, so their templates can name them.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterOutcomeComponents(orin::ComponentRegistry& registry);

}  // namespace vela
