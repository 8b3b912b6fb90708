#pragma once
// Registers every component type the game's templates name: the toolkit's,
// the UI kit's, the story player's with its cells, the plain panels and tabs
// of the game screen, the outcome screens, the notice banner's, and the
// boot's own (the application object, the root UI, the title screen and its
// pieces, the managers). Called once per world before the main scene is loaded.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterGameComponents(orin::ComponentRegistry& registry);

}  // namespace vela
