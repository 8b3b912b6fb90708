/*
 * Reads the data service's settings from the game configuration and builds request addresses from
 * them. FromGameConfig copies the values as they are, so callers check IsConfigured before using
 * Url.
 */
#include "game/progress/api_config.h"

#include "game/core/game_config.h"
#include "game/util/format.h"

namespace vela {

ApiConfig ApiConfig::FromGameConfig() {
    const GameConfig& config = GameConfig::Get();
    ApiConfig api;
    api.baseUrl = config.String(BASE_URL_KEY);
    api.gameServiceId = config.String(GAME_SERVICE_ID_KEY);
    api.keyText = config.String(KEY_TEXT_KEY);
    api.password = config.String(PASSWORD_KEY);
    api.caFile = config.Path(CA_FILE_KEY).string();
    return api;
}

bool ApiConfig::IsConfigured() const {
    return !baseUrl.empty() && !gameServiceId.empty() && !keyText.empty() && !password.empty();
}

std::string ApiConfig::Url(std::string_view api) const {
    std::string_view base = baseUrl;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return util::Format("{0}/{1}/{2}/", base, API_VERSION, api);
}

}  // namespace vela
