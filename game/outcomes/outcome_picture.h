#pragma once
// The picture of an outcome or title card by its picture code: the
// SourceList record's sprite name through the game's sprite lookup. A
// missing sprite is reported ("SourceList: {0} is null!!") and answers null.

#include "engine/resources/sprite.h"

namespace vela {

orin::SpriteRef OutcomePicture(int imageCode);

}  // namespace vela
