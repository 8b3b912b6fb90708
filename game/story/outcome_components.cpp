/*
 * Enters the death, ending, dream, prologue and credit screens in the component registry, each
 * under a string name.
 */
#include "game/story/outcome_components.h"

#include "engine/resources/component_registry.h"
#include "game/story/credit_ui_component.h"
#include "game/story/death_ui_component.h"
#include "game/story/dream2_ui_component.h"
#include "game/story/end_ui_component.h"
#include "game/story/ending_credit_ui_component.h"
#include "game/story/prologue_ui_component.h"

namespace vela {

void RegisterOutcomeComponents(orin::ComponentRegistry& registry) {
    // Each string repeats the class name beside it, but the compiler does not compare the two:
    // renaming a class leaves its string unchanged.
    registry.Register<DeathUIComponent>("DeathUIComponent");
    registry.Register<EndUIComponent>("EndUIComponent");
    registry.Register<Dream2UIComponent>("Dream2UIComponent");
    registry.Register<PrologueUIComponent>("PrologueUIComponent");
    registry.Register<EndingCreditUIComponent>("EndingCreditUIComponent");
    registry.Register<CreditUIComponent>("CreditUIComponent");
}

}  // namespace vela
