/*
 * Hands out message boxes with none, one or two buttons and closes the latest one on request.
 * CreateMessage picks the template, spawns it under the popup root, resets its transform, applies
 * the font and remembers the box; the caller then sets it up. Close acts only on that remembered
 * box, so the utility keeps a single current box and no stack.
 */
#include "game/ui/popup_message_utility.h"

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/rect_transform.h"
#include "game/localisation/font_manager.h"
#include "game/ui/popup_message.h"

namespace vela {

// The scene's utility, per world.
struct PopupMessageUtility::Instance {
    orin::Ref<PopupMessageUtility> utility;
};

// The held reference comes first, then a search of the world, then a new object. The result is
// stored, so later calls skip the search while that utility lives.
PopupMessageUtility& PopupMessageUtility::Get() {
    Instance& held = orin::World::Get().services().Get<Instance>();
    if (PopupMessageUtility* found = held.utility.Get()) return *found;
    orin::World& world = orin::World::Get();
    PopupMessageUtility* utility = world.FindObjectOfType<PopupMessageUtility>(true);
    if (!utility) {
        utility = orin::ui::RectTransform::Create("PopupMessageUtility", nullptr)
                      ->gameObject()
                      ->AddComponent<PopupMessageUtility>();
    }
    held.utility = utility;
    return *utility;
}

void PopupMessageUtility::Awake() {
    // The services sit outside the trees a font swap walks; they join it.
    FontManager::Get().JoinFontSwap(this);
    orin::Resources& resources = orin::Resources::Get();
    // A template already set on the component is kept; the path is only the fallback for an empty
    // one.
    if (!noButtonMessage) noButtonMessage = resources.Load<orin::Template>(NO_BUTTON_MESSAGE_PATH);
    if (!oneButtonMessage) oneButtonMessage = resources.Load<orin::Template>(ONE_BUTTON_MESSAGE_PATH);
    if (!twoButtonMessage) twoButtonMessage = resources.Load<orin::Template>(TWO_BUTTON_MESSAGE_PATH);
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    for (const orin::TemplateRef* tpl : {&noButtonMessage, &oneButtonMessage, &twoButtonMessage}) {
        // A template that is still empty after loading gets no pool, and CreateMessage returns
        // null for its type.
        if (*tpl) pool.CreatePool(*tpl, 1);
    }
    popupRoot();
}

orin::GameObject* PopupMessageUtility::popupRoot() {
    if (orin::GameObject* root = m_popupRoot.Get()) return root;
    orin::GameObject* root = world().FindWithTag(TagPopUpRoot, true);
    if (!root) {
        orin::ReportOnce("PopupMessageUtility.NoRoot",
                         "PopupMessageUtility: no object is tagged \"PopUpRoot\"; message boxes are placed at the "
                         "top level");
    }
    // Null is stored too, so the search is repeated on the next call until a tagged object exists.
    m_popupRoot = root;
    return root;
}

const orin::TemplateRef& PopupMessageUtility::TemplateOf(MessageType type) const {
    // Static because the function returns a reference, which must outlive the call. It answers for
    // a value outside the enumerators, and CreateMessage then treats it as an empty template.
    static const orin::TemplateRef kNone;
    switch (type) {
        case MessageType::NoButton:
            return noButtonMessage;
        case MessageType::OneButton:
            return oneButtonMessage;
        case MessageType::TwoButton:
            return twoButtonMessage;
    }
    return kNone;
}

PopupMessage* PopupMessageUtility::CreateMessage(MessageType type) {
    const orin::TemplateRef& tpl = TemplateOf(type);
    PopupMessage* box = nullptr;
    if (tpl) {
        if (orin::GameObject* go = orin::ui::ObjectPool::Get().Spawn(tpl, popupRoot())) {
            auto* rect = orin::ui::RectTransform::Of(go);
            // A box from the pool may still carry the position and scale of its last use.
            rect->SetLocalPosition({0.0f, 0.0f, 0.0f});
            rect->SetLocalScale({1.0f, 1.0f, 1.0f});
            if (m_font) FontManager::ApplyFont(go, *m_font);
            box = go->GetComponent<PopupMessage>();
            if (!box) {
                orin::ReportError("PopupMessageUtility: template \"" + tpl->file() + "\" has no PopupMessage");
                // Without the component nobody could dispose this object, so it goes straight back
                // to the pool and the caller gets null.
                orin::ui::ObjectPool::Get().Recycle(go);
            }
        }
    }
    // Replaces whatever was remembered, also with null after a failed spawn. If box A is open and
    // B is created, Close reaches B only; A has to be disposed by its own caller.
    m_currentPopup = box;
    return box;
}

bool PopupMessageUtility::Close() {
    PopupMessage* box = m_currentPopup.Get();
    // A box disposed by its own button is not cleared from m_currentPopup, so the reference alone
    // does not prove that a box is showing.
    if (!box || !box->gameObject()->activeInHierarchy()) return false;
    // True means the request was answered, not that the box closed: the caller should not pass the
    // back key on to something behind a waiting box.
    if (!box->closableByBackKey()) return true;
    // Forgotten first: the box's close callback may open the next box.
    m_currentPopup.Reset();
    box->Dispose();
    return true;
}

PopupMessage* PopupMessageUtility::currentPopup() const { return m_currentPopup.Get(); }

// Boxes already spawned are not changed from here; CreateMessage applies this font to the ones
// that follow.
void PopupMessageUtility::ChangeFont(FontManager& fontManager) { m_font = &fontManager.CurrentFont(); }

void PopupMessageUtility::Fields(orin::FieldMap& f) {
    f("noButtonMessage", noButtonMessage);
    f("oneButtonMessage", oneButtonMessage);
    f("twoButtonMessage", twoButtonMessage);
}

}  // namespace vela
