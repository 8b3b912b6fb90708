#pragma once
// The settings sheet's cards hang one under another from the top of the
// sheet's card list (y is a card's top, going down). A row the game adds in
// code makes room by moving every card from a line down and growing the list.

namespace orin {
class GameObject;
}

namespace vela::settings_cards {

// Moves each card of `list` whose top is at or under `line` down by `by`
// (up when negative), `keep` and `keepToo` excepted, and grows the list by `by`.
void MoveCardsBelow(orin::GameObject& list, float line, float by, const orin::GameObject* keep,
                    const orin::GameObject* keepToo = nullptr);

}  // namespace vela::settings_cards
