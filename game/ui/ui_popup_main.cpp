/*
 * Fills a popup's frame with a title, content and a row of buttons, and takes them out again so
 * that the frame and its pooled parts can be reused. Create comes first, as it clears the last use
 * and sets the panel size that the content methods measure. AddButton then raises the content's
 * bottom edge above the row. Objects taken in are remembered in member lists, which ReleaseParts
 * empties. Touches and the back key do not close the popup here but ask PopupManager to, by the id
 * from Create.
 */
#include "game/ui/ui_popup_main.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/media/sound_manager.h"
#include "game/ui/popup_manager.h"

namespace vela {
namespace {

void SetSize(orin::ui::RectTransform* rect, float width, float height) {
    rect->SetSizeWithCurrentAnchors(orin::ui::Axis::Horizontal, width);
    rect->SetSizeWithCurrentAnchors(orin::ui::Axis::Vertical, height);
}

}  // namespace

// Remembers the content panel's template layout before Create or the Add methods change it;
// ReleaseParts puts it back.
void UI_PopupMain::Awake() {
    if (orin::ui::RectTransform* content = m_contentPanel.Get()) {
        m_contentLayout = {content->anchoredPosition(), content->sizeDelta()};
        m_layoutSaved = true;
    }
}

void UI_PopupMain::Create(std::string_view /*scene*/, int id, std::string_view title, bool isShowCloseButton,
                          bool isCloseByBackgroundTouch, int popupWidth, int popupHeight, int titleHeight,
                          bool /*isShowForceClose*/) {
    // Comes first because it resets the content panel's layout; run later, it would undo the title
    // offsets set below.
    ReleaseParts();
    orin::ui::RectTransform::Of(gameObject())->SetLocalScale({1.0f, 1.0f, 1.0f});
    m_id = id;
    orin::ui::Text* titleText = m_title.Get();
    if (title.empty()) {
        if (titleText) titleText->gameObject()->SetActive(false);
    } else if (titleText) {
        titleText->gameObject()->SetActive(true);
        titleText->SetText(std::string(title));
        auto* titleRect = orin::ui::RectTransform::Of(titleText->gameObject());
        // A titleHeight of 80 puts the title's lower offset at -80, and the content's upper offset
        // gets the same value, so the content begins where the title ends.
        titleRect->SetOffsetMin({titleRect->offsetMin().x, -static_cast<float>(titleHeight)});
        if (orin::ui::RectTransform* content = m_contentPanel.Get()) {
            content->SetOffsetMax({content->offsetMax().x, -static_cast<float>(titleHeight)});
            content->SetOffsetMin({content->offsetMin().x, 0.0f});
        }
    }
    if (orin::ui::Button* close = m_closeButton.Get()) close->gameObject()->SetActive(isShowCloseButton);
    m_isCloseByBackgroundTouch = isCloseByBackgroundTouch;
    if (orin::ui::RectTransform* panel = m_popupPanel.Get()) {
        SetSize(panel, static_cast<float>(popupWidth), static_cast<float>(popupHeight));
    }
}

// Destroys the object alone; handing parts back to the pool is the work of ReleaseParts.
void UI_PopupMain::Destroy() { world().Destroy(gameObject()); }

void UI_PopupMain::AddContentOnlyText(const UI_PopupContentOptionText& option, orin::GameObject* content) {
    if (!content) return;
    SetSize(orin::ui::RectTransform::Of(content), static_cast<float>(option.width), static_cast<float>(option.height));
    if (auto* text = content->GetComponentInChildren<orin::ui::Text>(true)) {
        text->SetText(option.text);
        text->SetFontSize(static_cast<float>(option.fontSize));
        text->SetAlignment(option.alignment);
    }
    if (orin::ui::RectTransform* panel = m_contentPanel.Get()) {
        const float panelWidth = m_popupPanel ? m_popupPanel->rect().width : 0.0f;
        // With a popup panel 600 wide and an option width of 500 the size delta becomes -(600 -
        // 500) / 2 = -50. The panel's width is read here, so Create must have set it already.
        panel->SetSizeDelta({-(panelWidth - static_cast<float>(option.width)) / 2.0f, panel->sizeDelta().y});
        content->SetParent(panel->gameObject());
    }
    // Recorded even if there is no content panel to hang it under, so ReleaseParts still recycles
    // it.
    m_parts.emplace_back(content);
}

void UI_PopupMain::AddContentOnlyImage(const UI_PopupContentOptionImage& option, orin::GameObject* content) {
    if (!content) return;
    SetSize(orin::ui::RectTransform::Of(content), static_cast<float>(option.width), static_cast<float>(option.height));
    if (auto* image = content->GetComponentInChildren<orin::ui::Image>(true)) image->SetSprite(option.sprite);
    if (orin::ui::RectTransform* panel = m_contentPanel.Get()) content->SetParent(panel->gameObject());
    m_parts.emplace_back(content);
}

void UI_PopupMain::AddContentCustomType(const UI_PopupContentOptionCustom& option) {
    orin::GameObject* content = option.instance.Get();
    if (!content) return;
    // Kept apart from m_parts because a caller's object need not come from the pool; ReleaseParts
    // decides between recycling and destroying it.
    m_contentObject = content;
    SetSize(orin::ui::RectTransform::Of(content), static_cast<float>(option.width), static_cast<float>(option.height));
    if (orin::ui::RectTransform* panel = m_contentPanel.Get()) content->SetParent(panel->gameObject());
}

void UI_PopupMain::AddButton(int width, int height, int spacing, const std::vector<ButtonInfo>& buttons,
                             std::string_view buttonKey) {
    // Also guards the width below: with no buttons it would come out as minus one spacing.
    if (buttons.empty()) return;
    orin::ui::RectTransform* row = m_buttonPanel.Get();
    if (!row) return;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto s = static_cast<float>(spacing);
    const auto n = static_cast<float>(buttons.size());
    auto* grid = row->gameObject()->GetComponent<orin::ui::GridLayout>();
    if (grid) {
        grid->SetCellSize({w, h});
        grid->SetSpacing({s, 0.0f});
    }
    // Three buttons of width 100 with spacing 10 need 100 * 3 + 10 * 2 = 320.
    SetSize(row, w * n + s * (n - 1.0f), h);

    PopupManager& manager = PopupManager::Ins();
    for (const ButtonInfo& info : buttons) {
        orin::GameObject* go = manager.GetUIObject(buttonKey, row->gameObject());
        if (!go) continue;
        // Recorded before the button check, so an object without a Button component is still given
        // back.
        m_parts.emplace_back(go);
        auto* button = go->GetComponent<orin::ui::Button>();
        if (!button) continue;
        // A pooled button keeps the listeners of its last popup until now;
        // they are cleared here, not when it closes, because closing may
        // happen inside its own click, before the click sound runs.
        button->onClick.RemoveAllListeners();
        // Calling an empty std::function throws, so a button without an action gets the click
        // sound alone.
        if (info.eventAction) button->onClick.AddListener(info.eventAction);
        button->onClick.AddListener([] { SoundManager::Click(); });
        if (auto* image = go->GetComponent<orin::ui::Image>()) {
            // Saved before the swap, since the pooled button would otherwise carry this popup's
            // picture into its next use.
            m_savedSprites.push_back({go, image->sprite()});
            if (info.sprite) image->SetSprite(info.sprite);
        }
        if (auto* label = go->GetComponentInChildren<orin::ui::Text>(true)) label->SetText(info.text);
        button->SetInteractable(info.isEnable);
    }
    if (grid) grid->SetLayout();
    if (orin::ui::RectTransform* content = m_contentPanel.Get()) {
        // Uses the row's y offset twice, once below the row and once as a gap above it: height 80
        // at y 20 puts the content's lower offset at 120.
        content->SetOffsetMin({content->offsetMin().x, row->rect().height + 2.0f * row->anchoredPosition().y});
    }
}

void UI_PopupMain::SetPopupPanelSprite(orin::SpriteRef sprite) {
    orin::ui::RectTransform* panel = m_popupPanel.Get();
    if (!panel) return;
    if (auto* image = panel->gameObject()->GetComponent<orin::ui::Image>()) image->SetSprite(std::move(sprite));
}

void UI_PopupMain::OnTouchBackground() {
    // Only the background touch depends on the flag; the close button and the back key ask for
    // closing regardless.
    if (m_isCloseByBackgroundTouch) PopupManager::Ins().ClosePopup(m_id);
}

void UI_PopupMain::OnTouchCloseButton() { PopupManager::Ins().ClosePopup(m_id); }

void UI_PopupMain::OnBackKey() { PopupManager::Ins().ClosePopup(m_id); }

// Returns the popup to its empty state. A second call in a row finds the lists empty and merely
// sets the layout again, so Create can call it on a popup that was never filled.
void UI_PopupMain::ReleaseParts() {
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    // Pictures are restored before the buttons are recycled, while they still belong to this
    // popup. A button that no longer exists is skipped.
    for (const SavedSprite& saved : m_savedSprites) {
        if (orin::GameObject* go = saved.button.Get()) {
            if (auto* image = go->GetComponent<orin::ui::Image>()) image->SetSprite(saved.sprite);
        }
    }
    m_savedSprites.clear();
    for (const orin::Ref<orin::GameObject>& part : m_parts) {
        if (orin::GameObject* go = part.Get()) pool.Recycle(go);
    }
    m_parts.clear();
    if (orin::GameObject* custom = m_contentObject.Get()) {
        // The caller's object became the content: a pooled one goes back to
        // its pool, any other ends with the popup it belonged to.
        if (pool.IsSpawned(custom)) {
            pool.Recycle(custom);
        } else {
            world().Destroy(custom);
        }
    }
    m_contentObject.Reset();
    // Without a saved layout the panel is left alone, as Awake found no content panel to measure.
    if (orin::ui::RectTransform* content = m_contentPanel.Get(); content && m_layoutSaved) {
        content->SetAnchoredPosition(m_contentLayout.anchoredPosition);
        content->SetSizeDelta(m_contentLayout.sizeDelta);
    }
}

// Makes the two touch handlers available by name; OnBackKey is not in the map.
void UI_PopupMain::Methods(orin::MethodMap& m) {
    m("OnTouchBackground", &UI_PopupMain::OnTouchBackground);
    m("OnTouchCloseButton", &UI_PopupMain::OnTouchCloseButton);
}

void UI_PopupMain::Fields(orin::FieldMap& f) {
    f("m_popupPanel", m_popupPanel);
    f("m_title", m_title);
    f("m_contentPanel", m_contentPanel);
    f("m_buttonPanel", m_buttonPanel);
    f("m_closeButton", m_closeButton);
    // Create overwrites this flag, so a value set through the map holds only until then.
    f("m_isCloseByBackgroundTouch", m_isCloseByBackgroundTouch);
}

}  // namespace vela
