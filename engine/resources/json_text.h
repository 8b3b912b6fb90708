#pragma once
// JSON text to a nlohmann::json document, for the content the game reads at
// start-up (templates, atlases, the scene list). The result is the document
// nlohmann::json::parse gives, value for value and type for type (unsigned,
// signed and floating numbers alike), and the same texts are refused: a
// direct reader handles plain documents, and anything it does not take on
// (a \u escape, a byte order mark, a number out of range, very deep nesting,
// every error) is handed to nlohmann's own parser, whose message is the
// error.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace orin {

// False with nlohmann's message in `error` when the text is not JSON (a
// number too large for a double included, which the library raises as a
// range error rather than a parse error); `out` is then unspecified.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// The direct reader alone: false for a text it leaves to the library.
bool ReadJsonDirectly(std::string_view text, nlohmann::json& out);

}  // namespace orin
