#pragma once
// How a story node's id names its chapter: id = chapter * CHAPTER_DIGIT_VAR +
// node number. The tables are read with it, and the game's constants (Define)
// take the same value from here, so the two can never disagree.

namespace vela {

inline constexpr int CHAPTER_DIGIT_VAR = 10000000;   // node id / this = chapter

}  // namespace vela
