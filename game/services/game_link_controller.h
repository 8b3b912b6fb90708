#pragma once
// The list of the studio's other games that the cross-promotion notice and
// the link buttons show, and where it comes from: the content server named
// by the `contentServerHost` setting (the list's fixed path, with the Unix
// time as its query so that no cache answers an old list), or the
// installed data folder when no host is set.
//
// The list is outside input: it is capped (MAX_LIST_BYTES, MAX_ENTRIES),
// every member is checked for its JSON type, and a list that fails any
// check reads as no list with one report to the error sink. Only the
// GooglePlay entry of an item is used, on every platform; its addresses
// are kept as they are (they are opened through the platform's checked
// opener, which decides about them).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orin::net {
class WebRequest;
}

namespace vela {

struct LinkData {
    std::string imageURL;
    std::string linkAddress;
};

struct MarketAppData {
    LinkData GooglePlay;
    LinkData AppleAppStore;
    int Size = 0;  // 0 a normal banner, 1 a big one; others are not in the notice
};

struct GamesLinkData {
    std::vector<MarketAppData> datas;
    bool enable = false;
};

namespace game_link {

// The notice's banner kinds.
enum class TYPE : int { BIG = 0, NORMAL = 1, EMPTY = 2 };

// The banners the notice adds for a list, in order: none without a list,
// one EMPTY when the list is off, else NORMAL for Size 0 and BIG for Size 1
// (other sizes add nothing).
std::vector<TYPE> BannerTypes(const std::optional<GamesLinkData>& list);

// The list of the data folder names its pictures beside it: a picture
// address without a scheme becomes the file:// address of that name in the
// list's folder (the data folder's reader refuses a name that climbs out).
void ResolveInDataFolder(GamesLinkData& list);

class Controller {
public:
    static constexpr std::string_view JSON_PATH = "RecommendationGamesLink/Farwick/GameLink.json";
    static constexpr std::size_t MAX_LIST_BYTES = 64 * 1024;
    static constexpr std::size_t MAX_ENTRIES = 32;

    // The host from the game's settings (`contentServerHost`).
    Controller();
    // `host` is the content server's address ("https://host/"; a missing
    // final slash is added), or "" for the installed data folder.
    explicit Controller(std::string host);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Forgets the list, asks for it, and calls `callback` once when the
    // request has ended, whatever its end (a list or none). A new Load
    // replaces the callback of one still under way, which then never runs.
    void Load(std::function<void()> callback);

    // True from Load until its request has ended.
    bool loading() const { return m_request != nullptr; }
    // The last list read; none before the first Load ends, or when it failed.
    const std::optional<GamesLinkData>& gameLinkData() const { return m_gameLinkData; }

    // The address Load asks for at `unixSeconds`.
    std::string RequestUrl(std::int64_t unixSeconds) const;
    const std::string& jsonURL() const { return _jsonURL; }

    // A list's JSON text; none, with the reason, when it is not one.
    static std::optional<GamesLinkData> Parse(std::string_view json, std::string& error);

private:
    std::string _jsonURL;
    bool m_fromDataFolder = false;
    std::optional<GamesLinkData> m_gameLinkData;
    std::function<void()> m_callback;
    std::shared_ptr<orin::net::WebRequest> m_request;
    // Tells a request's completion that this controller is gone.
    std::shared_ptr<Controller*> m_alive;
};

}  // namespace game_link
}  // namespace vela
