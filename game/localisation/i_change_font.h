#pragma once
// A component that keeps texts of its own outside the scene's text tree (the
// popup services' templates, pooled cells) and takes part in a font swap:
// FontManager::ChangeFont calls it for every such component under the root
// it swaps, inactive ones included, after the scene's texts were swapped.

namespace vela {

class FontManager;

class IChangeFont {
public:
    virtual ~IChangeFont() = default;
    virtual void ChangeFont(FontManager& fontManager) = 0;
};

}  // namespace vela
