#pragma once
// The sample game booted headless to its game screen, with the collection
// tabs built from their real templates: helpers to tap a tab button or any
// object like a finger, and to reach the tabs, their cells and panels.

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "game/collections/achievement_info_ui.h"
#include "game/collections/achievement_ui_component.h"
#include "game/collections/character_info_ui_component.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/history_description_ui_component.h"
#include "game/collections/history_ui_component.h"
#include "game/localisation/string_table.h"
#include "tests/game/boot/boot_fixture.h"

namespace vela::collections_test {

class CollectionsTest : public boot_test::BootTest {
protected:
    // Boots the sample game in the device language `locale` and enters the
    // chat; the "new" flags start cleared.
    bool EnterGame(std::string locale = "en_US.UTF-8") {
        boot_test::BootOptions options;
        options.dataDir = boot_test::SampleData();
        options.deviceLanguage = std::move(locale);
        if (!BootToGame(options)) return false;
        DataManager::AchievementUpdated(false);
        DataManager::HistoryUpdated(false);
        DataManager::CharacterInfoUpdated(false);
        return true;
    }

    // A finger's tap on the middle of the object's rect.
    void TapOn(orin::GameObject* object) {
        ASSERT_NE(object, nullptr);
        const auto corners = object->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
        orin::Vec2 mid{0.0f, 0.0f};
        for (const orin::Vec2& c : corners) mid = mid + c;
        Tap({mid.x / 4.0f, mid.y / 4.0f});
    }
    // Taps the tab's button in the tab bar and waits out the slide.
    void OpenTab(TabUIType tab) {
        TapOn(Game()->GetTabButton(tab)->gameObject());
        Seconds(0.6);
    }

    AchievementUIComponent* Achievements() { return dynamic_cast<AchievementUIComponent*>(Game()->achievementUIComponent.Get()); }
    HistoryUIComponent* History() { return dynamic_cast<HistoryUIComponent*>(Game()->historyUIComponent.Get()); }
    CharacterListUIComponent* Characters() {
        return dynamic_cast<CharacterListUIComponent*>(Game()->characterListUIComponent.Get());
    }
    AchievementInfoUI* AchievementInfo() { return dynamic_cast<AchievementInfoUI*>(Game()->achievementInfoUI.Get()); }
    HistoryDescriptionUIComponent* HistoryInfo() {
        return dynamic_cast<HistoryDescriptionUIComponent*>(Game()->historyDescriptionUIComponent.Get());
    }
    CharacterInfoUIComponent* Profile() {
        return dynamic_cast<CharacterInfoUIComponent*>(Game()->characterInfoUIComponent.Get());
    }

    template <class Cell>
    Cell* CellAt(CollectionTabComponent* tab, int row) {
        return tab && tab->list() ? dynamic_cast<Cell*>(tab->list()->GetCellViewAtDataIndex(row)) : nullptr;
    }

    static std::string Lang(int code) { return std::string(StringTable::Get().Lang(code).content); }
};

}  // namespace vela::collections_test
