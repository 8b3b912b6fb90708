#pragma once
// The cross-promotion notice: a popup panel listing the studio's other games
// as banners (a big or a normal picture per list entry, or one empty banner
// with a line of text when the list is off). It opens after the fade-in
// into the game once a day, and on demand from the store and the settings
// (PopupManager::GameAdLickNotice). "Close for today" and the back key close
// it through Close, which remembers the day; ForceClose (the corner button,
// shown only when asked for) closes it without remembering.
//
// Banners come from the pools of the three banner templates; a hidden
// notice hands them all back. A banner's tap opens its entry's GooglePlay
// address through the platform's checked opener, and so does the social
// button with the `promotionSocialUrl` setting.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/services/game_link_controller.h"
#include "game/ui/ui_popup_main.h"

namespace orin {
class ComponentRegistry;
class FieldMap;
class MethodMap;
}  // namespace orin
namespace orin::net {
class WebRequest;
}

namespace vela {

// One banner of the notice.
class GameLinkItem : public orin::Component {
public:
    game_link::TYPE m_type = game_link::TYPE::NORMAL;
    orin::Ref<orin::ui::Image> m_adImage;
    orin::Ref<orin::ui::Text> m_text;

    // With an entry: takes it and downloads its picture (a failure leaves
    // the banner without one). Without (the empty banner): shows the
    // "nothing here" line in the player's language.
    void Init(const MarketAppData* data);
    // Opens the entry's address; an empty banner does nothing.
    void OnClick();

    const MarketAppData& data() const { return m_data; }
    bool hasData() const { return m_hasData; }
    // True while its picture is on the way.
    bool pictureLoading() const { return m_download != nullptr; }
    // Stops a download still under way (the banner goes back to its pool).
    void Release();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "GameLinkItem"; }

protected:
    void Methods(orin::MethodMap& m) override;
    void OnDestroy() override;

private:
    MarketAppData m_data;
    bool m_hasData = false;
    int m_generation = 0;
    std::shared_ptr<orin::net::WebRequest> m_download;
    std::shared_ptr<GameLinkItem*> m_alive = std::make_shared<GameLinkItem*>(this);
};

class GameLinkNotice : public UI_PopupMain {
public:
    // The text of the empty banner.
    static constexpr int EMPTY_TEXT = 9220;
    static constexpr int CLOSE_TODAY_TEXT = 9221;
    static constexpr int SOCIAL_TEXT = 9222;
    // Space between two banners, and above the first and below the last.
    static constexpr float BANNER_SPACING = 24.0f;

    orin::Ref<orin::ui::RectTransform> m_contentRect;
    orin::TemplateRef m_GameLinkItemBig_prefab;
    orin::TemplateRef m_GameLinkItemNormal_prefab;
    orin::TemplateRef m_GameLinkItemEmpty_prefab;
    // Closes without remembering the day; shown only when Create asks.
    orin::Ref<orin::ui::Button> m_forceCloseButton;
    // The labels of the "close for today" and the social-media buttons.
    orin::Ref<orin::ui::Text> m_closeTodayText;
    orin::Ref<orin::ui::Text> m_socialText;

    // Opens with the base panel's own close button hidden, starts loading
    // the list and fills the banners when it has come.
    void Create(std::string_view scene, int id, std::string_view title, bool isShowCloseButton,
                bool isCloseByBackgroundTouch, int popupWidth, int popupHeight, int titleHeight,
                bool isShowForceClose) override;

    // Remembers today as the day the notice was closed, then closes it.
    void Close();
    // Closes without remembering.
    void ForceClose();
    // The back key: Close.
    void OnBackKey() override;
    // Opens the studio's social-media page.
    void OnClickTwitter();

    // The banners shown, in list order.
    std::vector<GameLinkItem*> banners() const;
    // The list under way or read (made by the first Create).
    game_link::Controller* controller() const { return m_controller.get(); }
    // The social-media address: the `promotionSocialUrl` setting.
    static std::string TwitterUrl();

    static void Register(orin::ComponentRegistry& registry);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "GameLinkNotice"; }

protected:
    void Awake() override;
    void OnDisable() override;
    void Methods(orin::MethodMap& m) override;

private:
    void SetBannerBtn();
    void AddBanner(game_link::TYPE type, const MarketAppData* data);
    void ReleaseBanners();
    const orin::TemplateRef& TemplateOf(game_link::TYPE type) const;

    std::unique_ptr<game_link::Controller> m_controller;
    std::vector<orin::Ref<GameLinkItem>> m_banners;
};

}  // namespace vela
