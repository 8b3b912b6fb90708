/*
 * Fills the profile panel for one character and stacks the note rows under the profile text. Show
 * returns the old rows, fills texts and pictures, starts the slide and then lays out from the top
 * down: ResizeContentByText places the notes area, and AddComponentAndResizeContent puts each row
 * at the running height and runs that layout again. m_addInfoItemList and m_notesHeight describe
 * the same rows, so they have to change together; RecycleNotes resets both.
 */
#include "game/collections/character_info_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/object_pool.h"
#include "game/collections/collection_fill.h"
#include "game/collections/character_info_add_item.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"

namespace vela {

void CharacterInfoUIComponent::Fields(orin::FieldMap& f) {
    f("m_ScrollRect", m_ScrollRect);
    f("titleText", titleText);
    f("backgroundImage", backgroundImage);
    f("thumbnailImage", thumbnailImage);
    f("statSlider", statSlider);
    f("statText", statText);
    f("maxText", maxText);
    f("informationText", informationText);
    f("m_contentRect", m_contentRect);
    f("m_addInfoItemRootRect", m_addInfoItemRootRect);
    f("notesTitleText", notesTitleText);
    f("closeButton", closeButton);
    f("addInfoItemPrefab", addInfoItemPrefab);
    f("notesGap", notesGap);
    f("notesHeaderHeight", notesHeaderHeight);
    f("contentBottomPadding", contentBottomPadding);
}

void CharacterInfoUIComponent::Awake() {
    if (addInfoItemPrefab) {
        orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
        // The pool belongs to the template and not to this panel, so it is created only when the
        // template has none yet.
        if (!pool.HasPool(addInfoItemPrefab)) pool.CreatePool(addInfoItemPrefab, 1);
    }
    if (orin::ui::Button* close = closeButton.Get()) {
        orin::Ref<CharacterInfoUIComponent> self(this);
        close->onClick.AddListener([self] {
            if (CharacterInfoUIComponent* panel = self.Get()) panel->Close();
        });
    }
}

void CharacterInfoUIComponent::Initialize(GameUIComponent& gameUI) {
    // Rows still out from an earlier Show go back here, because the base hides the panel without
    // going through Close.
    RecycleNotes();
    CollectionPanel::Initialize(gameUI);
}

void CharacterInfoUIComponent::RecycleNotes() {
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    for (const orin::Ref<CharacterInfoAddItem>& item : m_addInfoItemList) {
        // A row whose reference has become null has nothing to give back; the list and the height
        // are reset all the same.
        if (CharacterInfoAddItem* row = item.Get()) pool.Recycle(row->gameObject());
    }
    m_addInfoItemList.clear();
    m_notesHeight = 0.0f;
}

void CharacterInfoUIComponent::Show(const CharacterListUIComponent::CharacterInfo& entry) {
    // A Show without a Close between: the rows of the first go back first.
    RecycleNotes();
    gameObject()->SetActive(true);
    // Scrolling left over from the previous profile would go on moving the content after it is put
    // back to its top.
    if (orin::ui::ScrollRect* scroll = m_ScrollRect.Get()) scroll->StopMovement();
    if (orin::ui::RectTransform* content = m_contentRect.Get()) content->SetAnchoredPosition({0.0f, 0.0f});

    const Character* record = DataBaseManager::Ins()->GetCharacter(entry.id);
    if (record) {
        CollectionFill::SetLabel(titleText.Get(), CollectionFill::Lang(record->nameCode));
        if (orin::ui::Image* wall = backgroundImage.Get()) wall->SetSprite(CollectionFill::Picture(record->wallpaperImageCode));
        if (orin::ui::Image* face = thumbnailImage.Get()) face->SetSprite(CollectionFill::Picture(record->profileImageCode));
    }
    CollectionFill::SetLabel(informationText.Get(), CollectionFill::Lang(entry.informationCode));
    CollectionFill::SetLabel(notesTitleText.Get(), CollectionFill::Lang(NOTES_TITLE_CODE));
    if (orin::ui::Slider* slider = statSlider.Get()) {
        // BuildCharacterInfo sets showStat for type 1 only, and even those entries need a clear
        // count of at least 1 before the bar appears.
        const bool shown = entry.showStat && DataManager::ClearCount() > 0;
        CollectionFill::SetShown(slider->gameObject(), shown);
        if (shown) {
            slider->SetMinValue(0.0f);
            slider->SetMaxValue(100.0f);
            // Set without notifying, so that filling the bar does not reach listeners as a change
            // of value.
            slider->SetValueWithoutNotify(static_cast<float>(DataManager::GetCharacterStat(entry.id)));
            CollectionFill::SetLabel(statText.Get(), CollectionFill::Lang(Define::FAVOR));
            CollectionFill::SetLabel(maxText.Get(), CollectionFill::Lang(Define::MAX));
        }
    }
    SlideIn();

    // Sizes the content while m_notesHeight is still 0. Without this call a character that gets no
    // rows would keep the height of the profile shown before.
    ResizeContentByText();
    if (orin::ui::RectTransform* root = m_addInfoItemRootRect.Get()) {
        if (const auto notes = DataBaseManager::Ins()->GetInformationsByChar(entry.id)) {
            const std::vector<int> revealed = DataManager::GetCharacterInfoAddList();
            for (const Information* note : *notes) AddComponentAndResizeContent(note, revealed);
            // The closing row counts towards the height like the others, and it is added even when
            // the list of notes is there but empty.
            AddComponentAndResizeContent(nullptr, revealed);
        }
        // No rows exist when the lookup gave no notes, the template is missing or nothing could be
        // spawned; the notes area is hidden then.
        CollectionFill::SetShown(root->gameObject(), !m_addInfoItemList.empty());
    }
}

void CharacterInfoUIComponent::ResizeContentByText() {
    orin::ui::RectTransform* content = m_contentRect.Get();
    orin::ui::Text* text = informationText.Get();
    if (!content || !text) return;
    orin::ui::RectTransform* textRect = text->rectTransform();
    // The text hangs from the content's top; it gets the height its lines
    // take at its width.
    const float textHeight = text->preferredHeight();
    textRect->SetSizeDelta({textRect->sizeDelta().x, textHeight});
    // The anchored y is negative below the content's top. A text at y -500 that is 300 high ends
    // at 800, so with the default gap of 60 the notes start at 860. Rows of 320 in total make the
    // notes area 100 + 320 = 420 high and the content 860 + 420 + 120 = 1400. Without a notes area
    // the content is 800 + 120 = 920.
    const float textBottom = -textRect->anchoredPosition().y + textHeight;
    float height = textBottom + contentBottomPadding;
    if (orin::ui::RectTransform* root = m_addInfoItemRootRect.Get()) {
        const float notesTop = textBottom + notesGap;
        root->SetAnchoredPosition({root->anchoredPosition().x, -notesTop});
        root->SetSizeDelta({root->sizeDelta().x, notesHeaderHeight + m_notesHeight});
        height = notesTop + notesHeaderHeight + m_notesHeight + contentBottomPadding;
    }
    content->SetSizeDelta({content->sizeDelta().x, height});
}

void CharacterInfoUIComponent::AddComponentAndResizeContent(const Information* note, const std::vector<int>& revealed) {
    orin::ui::RectTransform* root = m_addInfoItemRootRect.Get();
    if (!root || !addInfoItemPrefab) return;
    CharacterInfoAddItem* item = orin::ui::ObjectPool::Get().Spawn<CharacterInfoAddItem>(addInfoItemPrefab, root->gameObject());
    if (!item) return;
    orin::ui::RectTransform* rect = item->rectTransform();
    // Each row hangs below the heading and the rows before it: with the heading at 100 and one
    // earlier row of 160, y is -260.
    rect->SetAnchoredPosition({0.0f, -(notesHeaderHeight + m_notesHeight)});
    item->SetData(note, revealed);
    // The height depends on the row's content, so it is asked for only after SetData, and it is
    // added to m_notesHeight before the next row is placed.
    const float height = item->Height();
    rect->SetSizeDelta({rect->sizeDelta().x, height});
    m_addInfoItemList.emplace_back(item);
    m_notesHeight += height;
    ResizeContentByText();
}

void CharacterInfoUIComponent::Close() {
    // A panel already sliding out does not count as shown, so a second close click neither sounds
    // again nor restarts the slide.
    if (!IsShown()) return;
    RecycleNotes();
    SoundManager::Click();
    SlideOut();
}

}  // namespace vela
