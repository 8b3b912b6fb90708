/*
 * Loads a promotion list once and hands its entries to a row of link buttons, each of which
 * fetches its own picture and appears when that arrives. The group's OnEnable hides the buttons
 * and starts the load, and OnLoaded passes the entries to LinkButton::Init. Answers may come late,
 * so each button checks that it still exists and that the answer is for its newest entry.
 */
#include "game/services/recommendation_games_link_group.h"

#include "engine/core/game_object.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/field_map.h"
#include "game/services/game_link_picture.h"

namespace vela {

void LinkButton::Init(const MarketAppData& data) {
    m_data = data;
    m_hasData = true;
    // A download still under way ends unheard: only the newest entry's
    // picture may show.
    if (m_download) m_download->Abort();
    // The callback keeps the number of its own call. After a second Init the member is 2, so an
    // answer holding 1 is ignored.
    const int generation = ++m_generation;
    std::weak_ptr<LinkButton*> alive = m_alive;
    m_download = game_link::DownloadPicture(data.GooglePlay.imageURL, [alive, generation](orin::SpriteRef sprite) {
        const auto self = alive.lock();
        if (!self || !*self || (*self)->m_generation != generation) return;
        LinkButton& button = **self;
        button.m_download.reset();
        if (!sprite) return;
        orin::ui::Image* image = button.m_image.Get();
        if (!image) image = button.gameObject()->GetComponent<orin::ui::Image>();
        if (!image) return;
        image->SetSprite(std::move(sprite));
        button.gameObject()->SetActive(true);
    });
}

void LinkButton::OnClick() {
    if (!m_hasData) return;
    orin::platform::OpenURL(m_data.GooglePlay.linkAddress);
}

// Nulling the shared pointer's target tells a late download callback that the button is gone.
void LinkButton::OnDestroy() {
    *m_alive = nullptr;
    if (m_download) m_download->Abort();
}

void LinkButton::Methods(orin::MethodMap& m) { m("OnClick", &LinkButton::OnClick); }

void LinkButton::Fields(orin::FieldMap& f) { f("m_image", m_image); }

void RecommendationGamesLinkGroup::OnEnable() {
    // The controller doubles as the mark that loading has begun, so it must be kept once made.
    if (m_controller) return;  // only the first showing loads
    for (const orin::Ref<LinkButton>& button : linkButtons)
        if (LinkButton* b = button.Get()) b->gameObject()->SetActive(false);
    m_controller = std::make_unique<game_link::Controller>();
    m_controller->Load([this] { OnLoaded(); });
}

void RecommendationGamesLinkGroup::OnLoaded() {
    const auto& list = m_controller->gameLinkData();
    if (!list || !list->enable) return;
    // Stops at the shorter of the two: five entries on three buttons fill 0 to 2, while two
    // entries leave the third button hidden.
    for (std::size_t i = 0; i < list->datas.size() && i < linkButtons.size(); ++i)
        if (LinkButton* b = linkButtons[i].Get()) b->Init(list->datas[i]);
}

void RecommendationGamesLinkGroup::Fields(orin::FieldMap& f) { f("linkButtons", linkButtons); }

void RecommendationGamesLinkGroup::Register(orin::ComponentRegistry& registry) {
    registry.Register<LinkButton>("LinkButton");
    registry.Register<RecommendationGamesLinkGroup>("RecommendationGamesLinkGroup");
}

}  // namespace vela
