/*
 * Builds popups from pooled templates and tracks them by id in one list per world. CreatePopup
 * issues the id, spawns the base panel and appends it to the list; AddContent, AddButton and
 * SetPopupPanelSprite then find the panel again through GetPopup, so they must come after it and
 * do nothing once the id has left the list. The Notice and Confirm methods are fixed sequences of
 * those steps. GetPopup, the list queries and the closing methods prune dead entries first, which
 * is why they can use the stored popups directly. ClosePopup takes the entry out of the list and
 * gives the panel back to the pool.
 */
#include "game/ui/popup_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/rect_transform.h"
#include "game/core/active_scene.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/story_voice.h"
#include "game/ui/ui_popup_main.h"

namespace vela {

// Entries are appended as popups open, so the back of `open` is the newest one, which
// CloseTopPopup relies on. `lastId` only counts up, so a closed popup's id is not issued to a
// later one: after 1, 2 and 3 the next is 4, even when all three are closed.
struct PopupManager::SharedState {
    struct OpenPopup {
        int id;
        orin::Ref<UI_PopupMain> popup;
    };
    std::vector<OpenPopup> open;  // in the order they opened
    int lastId = 0;
    orin::Ref<PopupManager> instance;
};

void PopupManager::PopUpItem::Fields(orin::FieldMap& f) {
    f("itemName", itemName);
    f("itemObj", itemObj);
}

// Fetched from the current world on each call rather than kept in a static, so ids and open popups
// stay with the world they belong to.
PopupManager::SharedState& PopupManager::State() { return orin::World::Get().services().Get<SharedState>(); }

// Call this before reading through `open`: a reference whose popup was destroyed yields null, and
// the readers below do not check each entry again. A popup that was merely recycled is not caught
// here, so ClosePopup has to erase its own entry.
void PopupManager::Prune(SharedState& state) {
    std::erase_if(state.open, [](const SharedState::OpenPopup& p) { return !p.popup.Get(); });
}

// Tries the held reference, then a search of the world, then creates a manager on a new object.
// The held reference can go empty when its object is destroyed, and the next call then repeats the
// search.
PopupManager& PopupManager::Ins() {
    SharedState& state = State();
    if (PopupManager* found = state.instance.Get()) return *found;
    orin::World& world = orin::World::Get();
    PopupManager* manager = world.FindObjectOfType<PopupManager>(true);
    if (!manager) manager = orin::ui::RectTransform::Create("PopupManager", nullptr)->gameObject()->AddComponent<PopupManager>();
    state.instance = manager;
    return *manager;
}

int PopupManager::Error(std::string_view text) {
    orin::ReportError(text);
    return 0;
}

void PopupManager::Awake() {
    SharedState& state = State();
    // A manager that is already held keeps its place; a second one waking later does not replace
    // it.
    if (!state.instance) state.instance = this;
    if (const std::string& scene = ActiveScene::Name(); !scene.empty()) SCENE = scene;
    // The services sit outside the trees a font swap walks; they join it.
    FontManager::Get().JoinFontSwap(this);
    // A list with even one item counts as set up by the scene, and none of the defaults are added
    // to it. This has to run before the loop below, so the default templates get their pools too.
    if (popUpItems.empty()) RegisterDefaultItems();
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    for (const PopUpItem& item : popUpItems) {
        if (item.itemObj) pool.CreatePool(item.itemObj, 1);
    }
    popupRoot();
}

void PopupManager::RegisterDefaultItems() {
    orin::Resources& resources = orin::Resources::Get();
    for (std::string_view key : {BASE_PANEL_PATH, CONTENT_TEXT_PANEL_PATH, CONTENT_IMAGE_PANEL_PATH, BUTTON_OBJ_PATH}) {
        // A template that does not load is left out without a report here; the lack shows later,
        // when FindItem returns null for its key.
        if (orin::TemplateRef tpl = resources.Load<orin::Template>(key)) popUpItems.push_back({std::string(key), tpl});
    }
    // The notice template comes with the cross-promotion panel; without it
    // only GameAdLickNotice fails, and says so when it is called.
    std::string error;
    if (orin::TemplateRef tpl = resources.LoadTemplate(GAME_AD_NOTICE_PATH, error)) {
        popUpItems.push_back({std::string(GAME_AD_NOTICE_PATH), tpl});
    }
}

// Remembers the tagged object after the first search. A failed search stores null, so each later
// call searches again and a root that appears afterwards is picked up; ReportOnce keeps those
// repeats from filling the log.
orin::GameObject* PopupManager::popupRoot() {
    if (orin::GameObject* root = m_popupRoot.Get()) return root;
    orin::GameObject* root = world().FindWithTag(TagPopUpRoot, true);
    if (!root) {
        orin::ReportOnce("PopupManager.NoRoot",
                         "PopupManager: no object is tagged \"PopUpRoot\"; popups are placed at the top level");
    }
    m_popupRoot = root;
    return root;
}

const PopupManager::PopUpItem* PopupManager::FindItem(std::string_view key) const {
    for (const PopUpItem& item : popUpItems) {
        // An item with the right name but no template is passed over, so a later item of the same
        // name can still match. The pointer returned points into popUpItems and is valid only
        // until that vector changes.
        if (item.itemName == key && item.itemObj) return &item;
    }
    return nullptr;
}

orin::GameObject* PopupManager::GetUIObject(std::string_view key, orin::GameObject* parent) {
    const PopUpItem* item = FindItem(key);
    if (!item) return nullptr;
    orin::GameObject* go = orin::ui::ObjectPool::Get().Spawn(item->itemObj, parent ? parent : popupRoot());
    // The font is applied at every spawn. Until ChangeFont has run, m_font is null and the
    // instance keeps the font it came with.
    if (go && m_font) FontManager::ApplyFont(go, *m_font);
    return go;
}

int PopupManager::CreatePopup(std::string_view title, bool isShowCloseButton, bool isCloseByBackgroundTouch,
                              int popupWidth, int popupHeight, int titleHeight) {
    SharedState& state = State();
    // The id is used up before the spawn is tried. If the spawn fails with lastId at 4, the caller
    // still gets 5, but 5 is never in the open list, so AddContent(5, ...) and AddButton(5, ...)
    // find no popup and return.
    const int id = ++state.lastId;
    auto* popup = GetUI<UI_PopupMain>(BASE_PANEL_PATH);
    if (!popup) {
        Error("PopupManager: no popup template \"" + std::string(BASE_PANEL_PATH) + "\" is registered");
        return id;
    }
    orin::ui::RectTransform::Of(popup->gameObject())->SetLocalPosition({0.0f, 0.0f, 0.0f});
    popup->Create(SCENE, id, title, isShowCloseButton, isCloseByBackgroundTouch, popupWidth, popupHeight, titleHeight,
                  false);
    // Queued here, the title goes to the voice ahead of the body text, which AddContent queues
    // later.
    if (StoryVoice* voice = StoryVoice::Find()) voice->Queue(title);
    // The popup joins the list only after its Create has returned, so GetPopup does not find this
    // id while Create is running.
    state.open.push_back({id, popup});
    return id;
}

UI_PopupMain* PopupManager::GetPopup(int id) {
    SharedState& state = State();
    Prune(state);
    for (const SharedState::OpenPopup& p : state.open) {
        if (p.id == id) return p.popup.Get();
    }
    return nullptr;
}

void PopupManager::AddContent(int id, EPopupContentType type, const UI_PopupContentOption& option) {
    UI_PopupMain* popup = GetPopup(id);
    if (!popup) return;
    // The casts in the switch below are unchecked static_casts. This test keeps an option of one
    // type from being read as another, so a new content type needs a matching contentType() as
    // well as a case.
    if (option.contentType() != type) {
        Error("PopupManager.AddContent: the option does not hold content of type " +
              std::to_string(static_cast<int>(type)));
        return;
    }
    switch (type) {
        case EPopupContentType::ONLY_TEXT:
            if (orin::GameObject* content = GetUIObject(CONTENT_TEXT_PANEL_PATH)) {
                const auto& text = static_cast<const UI_PopupContentOptionText&>(option);
                popup->AddContentOnlyText(text, content);
                if (StoryVoice* voice = StoryVoice::Find()) voice->Queue(text.text);
            }
            break;
        case EPopupContentType::ONLY_IMAGE:
            if (orin::GameObject* content = GetUIObject(CONTENT_IMAGE_PANEL_PATH)) {
                popup->AddContentOnlyImage(static_cast<const UI_PopupContentOptionImage&>(option), content);
            }
            break;
        case EPopupContentType::CUSTOM:
            // Custom content spawns nothing from the templates here; the option alone is handed to
            // the popup.
            popup->AddContentCustomType(static_cast<const UI_PopupContentOptionCustom&>(option));
            break;
    }
}

void PopupManager::AddButton(int id, int width, int height, int spacing, const std::vector<ButtonInfo>& buttons) {
    if (buttons.empty()) return;
    // The popup receives the button template's key, not finished button objects.
    if (UI_PopupMain* popup = GetPopup(id)) popup->AddButton(width, height, spacing, buttons, BUTTON_OBJ_PATH);
}

void PopupManager::SetPopupPanelSprite(int id, orin::SpriteRef sprite) {
    if (UI_PopupMain* popup = GetPopup(id)) popup->SetPopupPanelSprite(std::move(sprite));
}

// CreatePopup's result is not checked: if no panel was spawned, AddContent finds nothing under the
// id and returns, and the caller still receives the id.
int PopupManager::Notice_NoBtn(std::string_view title, std::string_view text) {
    const int id = CreatePopup(title, false, false, POPUP_WIDTH, POPUP_HEIGHT, TITLE_HEIGHT);
    UI_PopupContentOptionText option;
    option.width = TEXTBOX_WIDTH;
    option.height = TEXTBOX_HEIGHT;
    option.text = std::string(text);
    option.fontSize = FONT_SIZE;
    option.alignment = orin::text::TextAnchor::MiddleCenter;
    AddContent(id, EPopupContentType::ONLY_TEXT, option);
    return id;
}

int PopupManager::Confirm_Close(std::string_view title, std::string_view text, std::function<void(int)> OkEvent) {
    const int id = Notice_NoBtn(title, text);
    ButtonInfo ok;
    ok.text = "OK";
    if (OkEvent) {
        // The id is captured by value because the action runs at the click, long after this call
        // has returned.
        ok.eventAction = [OkEvent = std::move(OkEvent), id] { OkEvent(id); };
    } else {
        ok.eventAction = [id] { PopupManager::Ins().ClosePopup(id); };
    }
    AddButton(id, BUTTON_WIDTH, BUTTON_HEIGHT, HORIZONTAL_SPACE, {ok});
    return id;
}

int PopupManager::Confirm_Ok_Cancel(std::string_view title, std::string_view text, std::function<void(int)> yesEvent,
                                    std::function<void(int)> noEvent, std::string_view OkBtnText,
                                    std::string_view CancelBtnText) {
    const int id = Notice_NoBtn(title, text);
    ButtonInfo yes;
    yes.text = std::string(OkBtnText);
    // With no event the action stays empty, and nothing here closes the popup in its place, unlike
    // the default of Confirm_Close.
    if (yesEvent) yes.eventAction = [yesEvent = std::move(yesEvent), id] { yesEvent(id); };
    ButtonInfo no;
    no.text = std::string(CancelBtnText);
    if (noEvent) no.eventAction = [noEvent = std::move(noEvent), id] { noEvent(id); };
    AddButton(id, BUTTON_WIDTH, BUTTON_HEIGHT, HORIZONTAL_SPACE, {yes, no});
    return id;
}

// Follows the same steps as CreatePopup with a template and sizes of its own. It draws from the
// same id counter and joins the same list, so GetPopup, ClosePopup and the back key treat it like
// any other popup.
int PopupManager::GameAdLickNotice(std::function<void()> /*closeEvent*/, bool isShowForceClose) {
    SharedState& state = State();
    const int id = ++state.lastId;
    auto* notice = GetUI<UI_PopupMain>(GAME_AD_NOTICE_PATH);
    if (!notice) {
        Error("PopupManager: no popup template \"" + std::string(GAME_AD_NOTICE_PATH) + "\" is registered");
        return id;
    }
    orin::ui::RectTransform::Of(notice->gameObject())->SetLocalPosition({0.0f, 0.0f, 0.0f});
    const Language title = StringTable::Get().Lang(GAME_AD_NOTICE_TITLE);
    notice->Create(SCENE, id, title.content, true, false, GAME_AD_NOTICE_WIDTH, GAME_AD_NOTICE_HEIGHT,
                   GAME_AD_NOTICE_TITLE_HEIGHT, isShowForceClose);
    state.open.push_back({id, notice});
    return id;
}

bool PopupManager::IsShowPopup(int id) {
    UI_PopupMain* popup = GetPopup(id);
    // Being in the open list is not enough: a popup that is inactive, or sits under an inactive
    // parent, answers false here while IsShowAnyPopup still counts it.
    return popup && popup->gameObject()->activeInHierarchy();
}

bool PopupManager::IsShowAnyPopup() {
    SharedState& state = State();
    Prune(state);
    return !state.open.empty();
}

void PopupManager::ClosePopup(int id, bool /*myForceDestroy*/) {
    SharedState& state = State();
    Prune(state);
    // This is the last id issued, not the newest popup still open. With 1, 2 and 3 issued and 3
    // already closed, -1 looks for 3, finds nothing and leaves 2 open.
    if (id == -1) id = state.lastId;
    auto it = std::find_if(state.open.begin(), state.open.end(), [id](const SharedState::OpenPopup& p) { return p.id == id; });
    if (it == state.open.end()) return;
    // The popup is read out before the erase, which invalidates the iterator. The entry goes
    // before the parts and the panel are released, so the list no longer holds this id while they
    // are handed back.
    UI_PopupMain* popup = it->popup.Get();
    state.open.erase(it);
    popup->ReleaseParts();
    orin::ui::ObjectPool::Get().Recycle(popup->gameObject());
}

bool PopupManager::CloseTopPopup() {
    SharedState& state = State();
    Prune(state);
    if (state.open.empty()) return false;
    // A copy, not a reference: OnBackKey may lead to ClosePopup, which erases from this vector and
    // would leave a reference dangling.
    const SharedState::OpenPopup top = state.open.back();
    top.popup->OnBackKey();
    // A panel that stays open on the back key still counts as answered.
    return true;
}

std::vector<int> PopupManager::OpenPopupIds() {
    SharedState& state = State();
    Prune(state);
    std::vector<int> ids;
    for (const SharedState::OpenPopup& p : state.open) ids.push_back(p.id);
    return ids;
}

int PopupManager::LastPopupId() const { return State().lastId; }

// Only the address of the font is stored, and popups already open are not touched here;
// GetUIObject applies it to the instances it spawns afterwards.
void PopupManager::ChangeFont(FontManager& fontManager) { m_font = &fontManager.CurrentFont(); }

void PopupManager::Fields(orin::FieldMap& f) {
    f("popUpItems", popUpItems);
    f("SCENE", SCENE);
}

}  // namespace vela
