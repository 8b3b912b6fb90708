/*
 * Fetches the list of banners as JSON, from a web host or from the data folder, and turns it into
 * checked values. Load forgets the old list, sends one request and keeps it in m_request; the
 * completion hands the text to Parse, stores what comes back, and then runs the caller's callback.
 * The constructor chooses the source once, and RequestUrl and the completion both follow that
 * choice. Two guards keep late answers out: m_alive for a controller that is gone, and the pointer
 * in m_request for a request that a newer Load has replaced.
 */
#include "game/services/game_link_controller.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/report.h"
#include "engine/core/wall_clock.h"
#include "engine/net/web_request.h"
#include "game/core/game_config.h"

namespace vela::game_link {

namespace {

using nlohmann::json;

// The string member `key` of `object` into `out`; false when it is not a
// string.
bool ReadString(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    // The type is tested before get, which would throw on a number or an object. On false, `out`
    // keeps what it had.
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Fills `out` from the object member `key`. A missing member passes when it is not required and
// leaves `out` empty, but a member that is present must have the right shape even when optional.
// The caller puts the entry's number in front of `error`.
bool ReadLink(const json& object, const char* key, LinkData& out, bool required, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() && !required) return true;
    if (it == object.end() || !it->is_object()) {
        error = std::string(key) + " is not an object";
        return false;
    }
    if (!ReadString(*it, "imageURL", out.imageURL) || !ReadString(*it, "linkAddress", out.linkAddress)) {
        error = std::string(key) + " lacks the strings imageURL and linkAddress";
        return false;
    }
    return true;
}

// The folder of the list in the data folder, with its final slash.
std::string_view ListFolder() {
    const std::string_view path = Controller::JSON_PATH;
    // The added one keeps the slash: "a/b/list.json" gives "a/b/". Without any slash, npos plus
    // one wraps to 0 and the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

bool HasScheme(std::string_view url) { return url.find("://") != std::string_view::npos; }

}  // namespace

void ResolveInDataFolder(GamesLinkData& list) {
    for (MarketAppData& entry : list.datas) {
        for (LinkData* link : {&entry.GooglePlay, &entry.AppleAppStore}) {
            // An empty address stays empty; joined to the folder it would name the folder itself.
            if (!link->imageURL.empty() && !HasScheme(link->imageURL))
                link->imageURL = orin::net::FileUrl(std::string(ListFolder()) + link->imageURL);
        }
    }
}

// SetBannerBtn in the notice makes the same choice from the same list, so a change to the rule
// belongs in both. For example, an enabled list with Sizes 0, 2, 1 gives NORMAL, BIG.
std::vector<TYPE> BannerTypes(const std::optional<GamesLinkData>& list) {
    std::vector<TYPE> types;
    if (!list) return types;
    if (!list->enable) {
        types.push_back(TYPE::EMPTY);
        return types;
    }
    for (const MarketAppData& entry : list->datas) {
        if (entry.Size == 0) types.push_back(TYPE::NORMAL);
        else if (entry.Size == 1) types.push_back(TYPE::BIG);
    }
    return types;
}

Controller::Controller() : Controller(GameConfig::Get().String("contentServerHost")) {}

// With an empty host _jsonURL stays empty, and RequestUrl goes by m_fromDataFolder instead.
// m_alive holds a pointer to this object, which is one reason the class cannot be copied.
Controller::Controller(std::string host) : m_alive(std::make_shared<Controller*>(this)) {
    if (host.empty()) {
        m_fromDataFolder = true;
        return;
    }
    if (host.back() != '/') host += '/';
    _jsonURL = host + std::string(JSON_PATH);
}

Controller::~Controller() {
    *m_alive = nullptr;
    // The shared pointer is cleared before this, so a completion that runs during or after the
    // abort returns without touching the controller.
    if (m_request) m_request->Abort();
}

std::string Controller::RequestUrl(std::int64_t unixSeconds) const {
    // A file of the data folder has no cache in front of it, and a query
    // would be read as part of its name.
    if (m_fromDataFolder) return orin::net::FileUrl(JSON_PATH);
    // At 1700000000 the address ends in "GameLink.json?1700000000"; two loads within the same
    // second ask for the same address.
    return _jsonURL + "?" + std::to_string(unixSeconds);
}

std::optional<GamesLinkData> Controller::Parse(std::string_view text, std::string& error) {
    // The size is tested before parsing, so an oversized text costs no parsing work. Exactly
    // MAX_LIST_BYTES still passes.
    if (text.size() > MAX_LIST_BYTES) {
        error = "the list is over its " + std::to_string(MAX_LIST_BYTES / 1024) + " KiB";
        return std::nullopt;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "the list is not JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "the list is not a JSON object";
        return std::nullopt;
    }
    const auto datas = root.find("datas");
    if (datas == root.end() || !datas->is_array()) {
        error = "datas is not an array";
        return std::nullopt;
    }
    const auto enable = root.find("enable");
    if (enable == root.end() || !enable->is_boolean()) {
        error = "enable is not true or false";
        return std::nullopt;
    }
    if (datas->size() > MAX_ENTRIES) {
        error = "the list has " + std::to_string(datas->size()) + " entries, more than " +
                std::to_string(MAX_ENTRIES);
        return std::nullopt;
    }
    GamesLinkData list;
    list.enable = enable->get<bool>();
    // One bad entry refuses the whole list, so a caller gets the complete list or none, and the
    // index in the report points at the entry to correct.
    for (std::size_t i = 0; i < datas->size(); ++i) {
        const json& item = (*datas)[i];
        const std::string at = "entry " + std::to_string(i) + ": ";
        if (!item.is_object()) {
            error = at + "not an object";
            return std::nullopt;
        }
        MarketAppData entry;
        if (!ReadLink(item, "GooglePlay", entry.GooglePlay, true, error) ||
            !ReadLink(item, "AppleAppStore", entry.AppleAppStore, false, error)) {
            error = at + error;
            return std::nullopt;
        }
        const auto size = item.find("Size");
        // A number written as 1.0 is a floating-point value in JSON for this library and is
        // refused. The limits are tested before the cast to int: 2147483648 is one too large.
        if (size == item.end() || !size->is_number_integer() || size->get<long long>() < std::numeric_limits<int>::min() ||
            size->get<long long>() > std::numeric_limits<int>::max()) {
            error = at + "Size is not a whole number";
            return std::nullopt;
        }
        entry.Size = static_cast<int>(size->get<long long>());
        list.datas.push_back(std::move(entry));
    }
    return list;
}

void Controller::Load(std::function<void()> callback) {
    m_gameLinkData.reset();
    m_callback = std::move(callback);
    const auto now = orin::WallClock::Get().UtcNow();
    // A request still under way is left to end by itself; its answer is no
    // longer wanted.
    auto request = orin::net::WebRequest::Get(RequestUrl(now));
    // Stored before Send, because the completion compares its request with m_request and would
    // drop its own answer if it ran first.
    m_request = request;
    // The list is public: a replay record keeps it, but no more of it than
    // Parse reads (one byte over the cap is refused as the whole was).
    request->SetRecordedBody([](std::span<const std::uint8_t> body) {
        return std::string(reinterpret_cast<const char*>(body.data()), std::min(body.size(), MAX_LIST_BYTES + 1));
    });
    std::weak_ptr<Controller*> alive = m_alive;
    request->Send([alive](orin::net::WebRequest& done) {
        const auto self = alive.lock();
        if (!self || !*self) return;
        Controller& c = **self;
        // A newer Load has put its own request in m_request, so this answer is dropped without
        // running any callback.
        if (c.m_request.get() != &done) return;
        if (done.result() == orin::net::RequestResult::Success) {
            std::string error;
            c.m_gameLinkData = Parse(done.text(), error);
            if (!c.m_gameLinkData) orin::ReportError("GameLink: " + error + " (" + done.url() + ")");
            if (c.m_gameLinkData && c.m_fromDataFolder) ResolveInDataFolder(*c.m_gameLinkData);
        }
        // Moving the request out makes loading() false before the callback runs, while the local
        // `keep` holds the request until the completion ends.
        const auto keep = std::move(c.m_request);
        // The callback may Load again: it is taken out first.
        auto finished = std::move(c.m_callback);
        // A moved-from std::function has no specified content, so it is emptied outright. This
        // comes before the call, since clearing it afterwards would wipe the callback of a Load
        // made inside.
        c.m_callback = nullptr;
        if (finished) finished();
    });
}

}  // namespace vela::game_link
