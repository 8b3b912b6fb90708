#pragma once
// A row of link buttons to the studio's other games that any screen can
// carry (a scene setting lists its buttons). When first shown it hides its
// buttons and loads the promotion list; with a list that is on, entry i
// goes to button i (entries beyond the buttons have none), and each button
// shows itself once its picture has come (a button whose picture fails
// stays hidden). A tap opens the entry's GooglePlay address through the
// platform's checked opener.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "game/services/game_link_controller.h"

namespace orin {
class ComponentRegistry;
class FieldMap;
class MethodMap;
}  // namespace orin
namespace orin::net {
class WebRequest;
}

namespace vela {

class LinkButton : public orin::Component {
public:
    // The picture; the button object's own Image when not set.
    orin::Ref<orin::ui::Image> m_image;

    // Takes the entry and downloads its picture; the object is shown when
    // the picture is there.
    void Init(const MarketAppData& data);
    // Opens the entry's address.
    void OnClick();

    const MarketAppData& data() const { return m_data; }
    // True while its picture is on the way.
    bool pictureLoading() const { return m_download != nullptr; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "LinkButton"; }

protected:
    void Methods(orin::MethodMap& m) override;
    void OnDestroy() override;

private:
    MarketAppData m_data;
    bool m_hasData = false;
    int m_generation = 0;
    std::shared_ptr<orin::net::WebRequest> m_download;
    std::shared_ptr<LinkButton*> m_alive = std::make_shared<LinkButton*>(this);
};

class RecommendationGamesLinkGroup : public orin::Component {
public:
    std::vector<orin::Ref<LinkButton>> linkButtons;

    // The group's list (made when first shown).
    game_link::Controller* controller() const { return m_controller.get(); }

    static void Register(orin::ComponentRegistry& registry);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "RecommendationGamesLinkGroup"; }

protected:
    void OnEnable() override;

private:
    void OnLoaded();

    std::unique_ptr<game_link::Controller> m_controller;
};

}  // namespace vela
