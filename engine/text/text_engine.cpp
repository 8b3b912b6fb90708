/*
 * Fetches the text engine from the current world's service collection.
 */
#include "engine/text/text_engine.h"

#include "engine/core/world.h"

namespace orin::text {

TextEngine& TextEngine::Current() { return World::Get().services().Get<TextEngine>(); }

}  // namespace orin::text
