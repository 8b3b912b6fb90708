/*
 * Fills the cell of the main character and leads from it to the achievements tab. The base fill
 * runs first and the values set here replace its result, with no check of whether the character
 * was met. Tapping the title button only opens a question; the tab changes when the player answers
 * yes.
 */
#include "game/collections/main_character_info_cell_view.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/story/game_ui_component.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela {

void MainCharacterInfoCellView::Fields(orin::FieldMap& f) {
    CharacterInfoCellView::Fields(f);
    f("titleText", titleText);
    f("setTitleText", setTitleText);
    f("setTitleButton", setTitleButton);
    f("wallpaper", wallpaper);
}

void MainCharacterInfoCellView::Awake() {
    CharacterInfoCellView::Awake();
    if (orin::ui::Button* b = setTitleButton.Get()) {
        orin::Ref<MainCharacterInfoCellView> self(this);
        b->onClick.AddListener([self] {
            if (MainCharacterInfoCellView* cell = self.Get()) cell->SwitchToAchievementTab();
        });
    }
}

void MainCharacterInfoCellView::SetData(const CharacterListUIComponent::CharacterInfo& entry) {
    CharacterInfoCellView::SetData(entry);
    CollectionFill::SetLabel(titleText.Get(), "");
    CollectionFill::SetLabel(setTitleText.Get(), CollectionFill::Lang(Define::SET_TITLE));
    const Character* record = DataBaseManager::Ins()->GetCharacter(entry.id);
    // The title line and the button caption are set by now; without a record the name, pictures
    // and button stay as the base fill left them.
    if (!record) return;
    CollectionFill::SetLabel(nameText.Get(), CollectionFill::Lang(record->nameCode));
    if (orin::ui::Image* face = thumbnail.Get()) face->SetSprite(CollectionFill::Picture(record->profileImageCode));
    if (orin::ui::Image* wall = wallpaper.Get()) wall->SetSprite(CollectionFill::Picture(record->wallpaperImageCode));
    if (orin::ui::Button* b = button.Get()) b->SetInteractable(true);
}

void MainCharacterInfoCellView::SwitchToAchievementTab() {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::TwoButton);
    if (!box) return;
    const StringTable& strings = StringTable::Get();
    // The answer may come after the box is gone, so the callbacks hold a reference and check it
    // before disposing.
    orin::Ref<PopupMessage> boxRef(box);
    box->SetupElement(
        strings.Lang(Define::ARE_U_SET_TITLE).content, strings.Lang(Define::BTN_TXT_YES).content,
        [boxRef] {
            // Without a game screen the switch is skipped, but the box is still disposed below.
            if (GameUIComponent* game = GameUIComponent::Get()) game->SwitchTabView(TabUIType::Achievement);
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        },
        strings.Lang(Define::BTN_TXT_NO).content,
        [boxRef] {
            if (PopupMessage* b = boxRef.Get()) b->Dispose();
        });
}

}  // namespace vela
