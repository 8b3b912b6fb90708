#pragma once
// Wires the reader of the self-voicing option to the game: on or off as the
// options store says, its one-time notices on the notice banner. Called once
// at boot; the reader loads no speech synthesizer until it first reads.

namespace vela {

void SetUpStoryVoice();

}  // namespace vela
