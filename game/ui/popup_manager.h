#pragma once
// The builder of the game's generic popups: a base panel with a title, a
// content element (text, picture or a ready-made object) and a row of
// buttons, each spawned from the pool of a registered template and kept in an
// id-addressed open list until ClosePopup hands it back. Also the sink of
// content-error reports (Error). One per scene, found through Ins(); the open
// list and the last id belong to the world, shared by every instance.
// Everything runs on the main thread; button actions run inside the click.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/resources/template.h"
#include "game/localisation/i_change_font.h"
#include "game/ui/ui_popup_content_option.h"

namespace orin {
class FieldMap;
}
namespace orin::text {
class Font;
}

namespace vela {

class UI_PopupMain;

class PopupManager : public orin::Component, public IChangeFont {
public:
    // Template keys: the itemName of a registered template, compared exactly.
    static constexpr std::string_view BASE_PANEL_PATH = "Prefabs/LegacyPopup/PopupMain";
    static constexpr std::string_view CONTENT_TEXT_PANEL_PATH = "Prefabs/LegacyPopup/PopupContentText";
    static constexpr std::string_view CONTENT_IMAGE_PANEL_PATH = "Prefabs/LegacyPopup/PopupContentImage";
    static constexpr std::string_view BUTTON_OBJ_PATH = "Prefabs/LegacyPopup/Button";
    static constexpr std::string_view GAME_AD_NOTICE_PATH = "Prefabs/LegacyPopup/Customs/GameLinkNotice";

    static constexpr int POPUP_WIDTH = 800;
    static constexpr int POPUP_HEIGHT = 600;
    static constexpr int TITLE_HEIGHT = 100;
    static constexpr int TEXTBOX_WIDTH = 700;
    static constexpr int TEXTBOX_HEIGHT = 300;
    static constexpr int FONT_SIZE = 40;
    static constexpr int BUTTON_WIDTH = 200;
    static constexpr int BUTTON_HEIGHT = 60;
    static constexpr int HORIZONTAL_SPACE = 100;

    // The cross-promotion notice's title (a string-table code) and size.
    static constexpr int GAME_AD_NOTICE_TITLE = 72;
    static constexpr int GAME_AD_NOTICE_WIDTH = 800;
    static constexpr int GAME_AD_NOTICE_HEIGHT = 1312;
    static constexpr int GAME_AD_NOTICE_TITLE_HEIGHT = 130;

    static constexpr std::string_view TagPopUpRoot = "PopUpRoot";

    struct PopUpItem {
        std::string itemName;
        orin::TemplateRef itemObj;
        void Fields(orin::FieldMap& f);
    };

    // The registered templates (a scene setting). Left empty, the manager
    // registers the templates of the keys above from the resources.
    std::vector<PopUpItem> popUpItems;
    // Handed to every popup's Create: "Main" until the manager wakes, then
    // the name of the scene it woke in.
    std::string SCENE = "Main";

    // The scene's manager, found on first use; made on an object of its own
    // when the scene has none.
    static PopupManager& Ins();

    // The sink of content-error reports ("id:7 / Table.History is none !!"):
    // shows the player nothing; the message goes to the world's error sink
    // (stderr without one). Answers 0.
    static int Error(std::string_view text);

    // A text notice without buttons, closed only by ClosePopup.
    int Notice_NoBtn(std::string_view title, std::string_view text);
    // The notice with an "OK" button: with `OkEvent` the button calls it with
    // the popup's id and the popup stays; without, the button closes it.
    int Confirm_Close(std::string_view title, std::string_view text, std::function<void(int)> OkEvent = {});
    // Two buttons that call their event with the popup's id; neither closes.
    int Confirm_Ok_Cancel(std::string_view title, std::string_view text, std::function<void(int)> yesEvent,
                          std::function<void(int)> noEvent, std::string_view OkBtnText,
                          std::string_view CancelBtnText);
    // The cross-promotion notice. `closeEvent` is not used.
    int GameAdLickNotice(std::function<void()> closeEvent, bool isShowForceClose);

    // The steps the popups above are built from. CreatePopup takes a new id,
    // spawns a base panel under the popup root, runs its Create and opens it;
    // a popup that could not be spawned keeps its id but never opens.
    int CreatePopup(std::string_view title, bool isShowCloseButton, bool isCloseByBackgroundTouch, int popupWidth,
                    int popupHeight, int titleHeight);
    void AddContent(int id, EPopupContentType type, const UI_PopupContentOption& option);
    void AddButton(int id, int width, int height, int spacing, const std::vector<ButtonInfo>& buttons);
    void SetPopupPanelSprite(int id, orin::SpriteRef sprite);

    bool IsShowPopup(int id);
    bool IsShowAnyPopup();
    // -1 means the last id issued. Only an id in the open list closes: the
    // popup goes back to its pool and leaves the list. `myForceDestroy` has
    // no effect.
    void ClosePopup(int id, bool myForceDestroy = false);
    // The back key: the popup opened last that is still open closes through
    // its OnBackKey; false when none is open.
    bool CloseTopPopup();

    // The open popup of that id, or nullptr.
    UI_PopupMain* GetPopup(int id);
    std::vector<int> OpenPopupIds();
    int LastPopupId() const;

    // An instance of the registered template `key` from its pool, under
    // `parent` (the popup root when null); nullptr when no item has that name.
    orin::GameObject* GetUIObject(std::string_view key, orin::GameObject* parent = nullptr);
    template <class T>
    T* GetUI(std::string_view key, orin::GameObject* parent = nullptr) {
        orin::GameObject* go = GetUIObject(key, parent);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // Every instance made from the registered templates from now on carries
    // the manager's current font.
    void ChangeFont(FontManager& fontManager) override;

    // The object tagged "PopUpRoot", looked up again while there is none.
    orin::GameObject* popupRoot();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "PopupManager"; }

protected:
    void Awake() override;

private:
    // Per world: what every instance of the manager shares.
    struct SharedState;
    static SharedState& State();
    // Drops entries whose popup was destroyed outright.
    static void Prune(SharedState& state);

    const PopUpItem* FindItem(std::string_view key) const;
    void RegisterDefaultItems();

    orin::Ref<orin::GameObject> m_popupRoot;
    const orin::text::Font* m_font = nullptr;
};

}  // namespace vela
