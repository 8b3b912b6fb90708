/*
 * Ties the name strings that templates use to the component classes they create. The six
 * registrations don't depend on each other, but RegisterOutcomeComponents has to run before a
 * template naming one of them is loaded. Changing a string here breaks the templates that use it.
 */
#include "game/outcomes/outcome_components.h"

#include "engine/resources/component_registry.h"
#include "game/outcomes/credit_ui_component.h"
#include "game/outcomes/death_ui_component.h"
#include "game/outcomes/dream2_ui_component.h"
#include "game/outcomes/end_ui_component.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/outcomes/prologue_ui_component.h"

namespace vela {

void RegisterOutcomeComponents(orin::ComponentRegistry& registry) {
    registry.Register<DeathUIComponent>("DeathUIComponent");
    registry.Register<EndUIComponent>("EndUIComponent");
    registry.Register<Dream2UIComponent>("Dream2UIComponent");
    registry.Register<PrologueUIComponent>("PrologueUIComponent");
    registry.Register<EndingCreditUIComponent>("EndingCreditUIComponent");
    registry.Register<CreditUIComponent>("CreditUIComponent");
}

}  // namespace vela
