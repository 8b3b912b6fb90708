#pragma once
// The characters tab: the story's characters, the main character first in a
// tall cell, the others in shorter cells with their affinity bar. The list
// of entries is built from the character table in table order (type 3 is
// never listed) and kept for the run; the cells read the progress store
// when they are filled. Clears the tab bar's "new" mark (a note revealed)
// when it comes to the front; writes nothing else.

#include <string_view>
#include <vector>

#include "engine/resources/template.h"
#include "game/collections/collection_tab_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CharacterListUIComponent : public CollectionTabComponent {
public:
    struct CharacterInfo {
        int id = 0;
        int informationCode = 0;
        bool showStat = false;
        bool isMainCharacter = false;
    };
    static constexpr int SUMMARY_CODE = 9102;

    int mainCharacterCellFixedHeight = 600;
    int subCharacterCellFixedHeight = 380;
    orin::TemplateRef mainCharacterCellPrefab;
    orin::TemplateRef subCharacterCellPrefab;
    std::vector<CharacterInfo> characterInfo;

    // The entries of the character table as the list shows them.
    static std::vector<CharacterInfo> BuildCharacterInfo();
    // Fills characterInfo unless it holds entries already.
    void LoadCharacterInfoFromDB();

    void Initialize() override;

    int GetNumberOfCells(orin::ui::ListView& view) override;
    float GetCellViewSize(orin::ui::ListView& view, int dataIndex) override;
    orin::ui::ListCellView* GetCellView(orin::ui::ListView& view, int dataIndex, int cellIndex) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CharacterListUIComponent"; }

protected:
    void OnShowing() override;
    std::string Summary() override;
};

}  // namespace vela
