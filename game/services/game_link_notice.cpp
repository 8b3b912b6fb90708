/*
 * Shows the downloaded list as a scrolling column of pooled banners. Create lays out the panel and
 * starts the controller's Load; when that ends, SetBannerBtn reads the list, and AddBanner spawns,
 * scales and fills one banner for each entry shown. Each banner then fetches its own picture,
 * which may arrive long after the layout is done. Since banners are reused, Release must come
 * before a banner returns to its pool, and ReleaseBanners keeps that order wherever the banners
 * are dropped. A generation number in each banner tells a wanted picture from one asked for in an
 * earlier use.
 */
#include "game/services/game_link_notice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/field_map.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/game_config.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/services/game_link_picture.h"
#include "game/ui/popup_manager.h"

namespace vela {

// --- One banner ------------------------------------------------------------------

void GameLinkItem::Init(const MarketAppData* data) {
    // The banner may come from its pool with an earlier use behind it; this ends any download left
    // from then before the new entry is taken.
    Release();
    auto* rect = orin::ui::RectTransform::Of(gameObject());
    // A template drawn mirrored still gives a banner of positive width.
    const orin::Vec2 size = rect->sizeDelta();
    // A width of -300 becomes 300; the height is left alone, and SetBannerBtn later reads it to
    // stack the banners.
    rect->SetSizeDelta({std::abs(size.x), size.y});
    m_hasData = data != nullptr;
    // The entry is copied, so a tap still has its address after the controller's next Load has
    // cleared the list.
    m_data = data ? *data : MarketAppData{};
    if (orin::ui::Image* image = m_adImage.Get()) {
        image->SetSprite(nullptr);
        // Hidden until its own picture arrives; otherwise a reused banner would show the previous
        // entry's picture, or a blank one after a failed download.
        image->SetEnabled(false);
    }
    if (!data) {
        if (orin::ui::Text* text = m_text.Get()) text->SetText(std::string(StringTable::Get().Lang(GameLinkNotice::EMPTY_TEXT).content));
        return;
    }
    const int generation = ++m_generation;
    std::weak_ptr<GameLinkItem*> alive = m_alive;
    m_download = game_link::DownloadPicture(data->GooglePlay.imageURL, [alive, generation](orin::SpriteRef sprite) {
        const auto self = alive.lock();
        // The first two tests cover a destroyed banner, the last one a banner that was released or
        // given another entry while the picture was on its way.
        if (!self || !*self || (*self)->m_generation != generation) return;
        GameLinkItem& item = **self;
        item.m_download.reset();
        if (!sprite) return;
        if (orin::ui::Image* image = item.m_adImage.Get()) {
            image->SetSprite(std::move(sprite));
            image->SetEnabled(true);
        }
    });
}

void GameLinkItem::Release() {
    // Raised before the abort, so a completion that the abort itself sets off already counts as
    // out of date. Calling Release again with no download does no harm.
    ++m_generation;
    if (m_download) m_download->Abort();
    m_download.reset();
}

void GameLinkItem::OnClick() {
    if (!m_hasData) return;
    orin::platform::OpenURL(m_data.GooglePlay.linkAddress);
}

void GameLinkItem::OnDestroy() {
    *m_alive = nullptr;
    // m_alive is cleared first, so a completion still to come finds no banner to write to.
    if (m_download) m_download->Abort();
}

void GameLinkItem::Methods(orin::MethodMap& m) { m("OnClick", &GameLinkItem::OnClick); }

void GameLinkItem::Fields(orin::FieldMap& f) {
    // The map works on an int, so the enum goes out through a local and whatever the map leaves
    // there is put back.
    int type = static_cast<int>(m_type);
    f("m_type", type);
    m_type = static_cast<game_link::TYPE>(type);
    f("m_adImage", m_adImage);
    f("m_text", m_text);
}

// --- The notice ------------------------------------------------------------------

void GameLinkNotice::Awake() {
    UI_PopupMain::Awake();
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    for (const orin::TemplateRef* tpl : {&m_GameLinkItemBig_prefab, &m_GameLinkItemNormal_prefab,
                                         &m_GameLinkItemEmpty_prefab}) {
        // A template that is not set gets no pool, and AddBanner skips its banners too.
        if (*tpl) pool.CreatePool(*tpl, 1);
    }
}

void GameLinkNotice::Create(std::string_view scene, int id, std::string_view title, bool /*isShowCloseButton*/,
                            bool isCloseByBackgroundTouch, int popupWidth, int popupHeight, int titleHeight,
                            bool isShowForceClose) {
    // The same notice can be opened again, so banners left from an earlier opening go back to
    // their pools first.
    ReleaseBanners();
    UI_PopupMain::Create(scene, id, title, false, isCloseByBackgroundTouch, popupWidth, popupHeight, titleHeight,
                         isShowForceClose);
    if (orin::ui::Button* force = m_forceCloseButton.Get()) force->gameObject()->SetActive(isShowForceClose);
    const StringTable& strings = StringTable::Get();
    if (orin::ui::Text* label = m_closeTodayText.Get()) label->SetText(std::string(strings.Lang(CLOSE_TODAY_TEXT).content));
    if (orin::ui::Text* label = m_socialText.Get()) label->SetText(std::string(strings.Lang(SOCIAL_TEXT).content));
    // The notice covers the whole screen: its rectangle stretches over the
    // popup root, which is the canvas.
    auto* rect = orin::ui::RectTransform::Of(gameObject());
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    // Made once and kept for later openings, so the host setting is read at the first Create. The
    // callback may hold `this`, because the notice owns the controller and the controller's
    // destructor cuts off late answers.
    if (!m_controller) m_controller = std::make_unique<game_link::Controller>();
    // A list that comes after the notice closed (or opened again) is not
    // wanted by this opening.
    m_controller->Load([this, id] {
        if (m_id == id && gameObject()->activeInHierarchy()) SetBannerBtn();
    });
}

void GameLinkNotice::SetBannerBtn() {
    // The banners are rebuilt from nothing on each call, so filling twice cannot double them.
    ReleaseBanners();
    const auto& list = m_controller->gameLinkData();
    // After a failed load there are no banners, and the content keeps the size and position it
    // had.
    if (!list) return;
    if (!list->enable) {
        AddBanner(game_link::TYPE::EMPTY, nullptr);
    } else {
        for (const MarketAppData& entry : list->datas) {
            // Follows the same rule as BannerTypes. The pointer into the list is needed just for
            // this call, as Init copies the entry.
            if (entry.Size == 0) AddBanner(game_link::TYPE::NORMAL, &entry);
            else if (entry.Size == 1) AddBanner(game_link::TYPE::BIG, &entry);
        }
    }
    // The banners stack from the top of the scrolling content.
    orin::ui::RectTransform* content = m_contentRect.Get();
    if (!content) return;
    // `y` is the distance from the top of the content to the next banner. With heights 200 and 400
    // the banners sit at -24 and -248, and `y` ends at 672, which becomes the content's height
    // with the last gap included.
    float y = BANNER_SPACING;
    for (const orin::Ref<GameLinkItem>& ref : m_banners) {
        GameLinkItem* item = ref.Get();
        if (!item) continue;
        auto* rect = orin::ui::RectTransform::Of(item->gameObject());
        rect->SetAnchorMin({0.5f, 1.0f});
        // Anchors and pivot at the top centre make the position an offset from the content's top
        // edge to the banner's own top edge; the running sum relies on that.
        rect->SetAnchorMax({0.5f, 1.0f});
        rect->SetPivot({0.5f, 1.0f});
        rect->SetAnchoredPosition({0.0f, -y});
        y += rect->sizeDelta().y + BANNER_SPACING;
    }
    content->SetSizeDelta({content->sizeDelta().x, y});
    // The vertical offset goes back to zero, so a new list does not open where the last one was
    // scrolled to.
    content->SetAnchoredPosition({content->anchoredPosition().x, 0.0f});
}

const orin::TemplateRef& GameLinkNotice::TemplateOf(game_link::TYPE type) const {
    switch (type) {
        case game_link::TYPE::BIG: return m_GameLinkItemBig_prefab;
        case game_link::TYPE::NORMAL: return m_GameLinkItemNormal_prefab;
        case game_link::TYPE::EMPTY: break;
    }
    // EMPTY ends up here, and so would a value outside the enum, so a reference is returned in
    // every case.
    return m_GameLinkItemEmpty_prefab;
}

// Adds one banner at the end of m_banners, or nothing when the template, the content or the
// spawned object is missing. Placing it is left to SetBannerBtn, once all are added.
void GameLinkNotice::AddBanner(game_link::TYPE type, const MarketAppData* data) {
    const orin::TemplateRef& tpl = TemplateOf(type);
    orin::ui::RectTransform* content = m_contentRect.Get();
    if (!tpl || !content) return;
    orin::GameObject* go = orin::ui::ObjectPool::Get().Spawn(tpl, content->gameObject());
    if (!go) return;
    orin::ui::RectTransform::Of(go)->SetLocalScale({1.0f, 1.0f, 1.0f});
    // Pooled banners are made outside the popup's font swap.
    FontManager::ApplyFont(go, FontManager::Get().CurrentFont());
    auto* item = go->GetComponent<GameLinkItem>();
    if (!item) {
        // An object without the banner component would not be in m_banners, so ReleaseBanners
        // could not hand it back later; it is returned at once.
        orin::ui::ObjectPool::Get().Recycle(go);
        return;
    }
    item->m_type = type;
    item->Init(data);
    m_banners.emplace_back(item);
}

// Safe to repeat: the list is emptied at the end, so a second call finds nothing to do. Create,
// SetBannerBtn and OnDisable all rely on this.
void GameLinkNotice::ReleaseBanners() {
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    for (const orin::Ref<GameLinkItem>& ref : m_banners) {
        GameLinkItem* item = ref.Get();
        // The reference is empty when the banner has been destroyed in the meantime.
        if (!item) continue;
        // Before Recycle, so that a late picture cannot land on the banner once it serves another
        // entry.
        item->Release();
        // An object its pool no longer counts as spawned is not handed back a second time.
        if (pool.IsSpawned(item->gameObject())) pool.Recycle(item->gameObject());
    }
    m_banners.clear();
}

std::vector<GameLinkItem*> GameLinkNotice::banners() const {
    std::vector<GameLinkItem*> out;
    for (const orin::Ref<GameLinkItem>& ref : m_banners)
        if (GameLinkItem* item = ref.Get()) out.push_back(item);
    return out;
}

void GameLinkNotice::OnDisable() { ReleaseBanners(); }

void GameLinkNotice::Close() {
    DataManager::SetNoticeForceCloseCheckDAY();
    PopupManager::Ins().ClosePopup(m_id, false);
}

void GameLinkNotice::ForceClose() { PopupManager::Ins().ClosePopup(m_id, false); }

void GameLinkNotice::OnBackKey() { Close(); }

std::string GameLinkNotice::TwitterUrl() {
    return GameConfig::Get().String("promotionSocialUrl", "https://x.com/farwickstudio");
}

void GameLinkNotice::OnClickTwitter() { orin::platform::OpenURL(TwitterUrl()); }

void GameLinkNotice::Methods(orin::MethodMap& m) {
    // The base class adds its own entries first; without this call they would be absent from the
    // map. Fields does the same.
    UI_PopupMain::Methods(m);
    m("Close", &GameLinkNotice::Close);
    m("ForceClose", &GameLinkNotice::ForceClose);
    m("OnClickTwitter", &GameLinkNotice::OnClickTwitter);
}

void GameLinkNotice::Fields(orin::FieldMap& f) {
    UI_PopupMain::Fields(f);
    f("m_contentRect", m_contentRect);
    f("m_GameLinkItemBig_prefab", m_GameLinkItemBig_prefab);
    f("m_GameLinkItemNormal_prefab", m_GameLinkItemNormal_prefab);
    f("m_GameLinkItemEmpty_prefab", m_GameLinkItemEmpty_prefab);
    f("m_forceCloseButton", m_forceCloseButton);
    f("m_closeTodayText", m_closeTodayText);
    f("m_socialText", m_socialText);
}

void GameLinkNotice::Register(orin::ComponentRegistry& registry) {
    // These names are the same strings that each class's TypeName returns, so the two are changed
    // together.
    registry.Register<GameLinkItem>("GameLinkItem");
    registry.Register<GameLinkNotice>("GameLinkNotice");
}

}  // namespace vela
