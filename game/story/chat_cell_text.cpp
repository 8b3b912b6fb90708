/*
 * Turns story lines into the text of chat rows and sizes labels to fit it. ChatCellText fills in
 * the affinity and then applies the line-break rule; the other helpers work on any text or label
 * handed to them.
 */
#include "game/story/chat_cell_text.h"

#include <algorithm>

#include "engine/core/report.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/ui/story_text_look.h"
#include "game/util/format.h"
#include "game/util/orin_util.h"

namespace vela {

namespace {

// The character whose affinity fills "{0}": slot 1's Insert value.
int InsertedCharacter(int nodeId, const ChatData* node) {
    // A node without an Insert in slot 1 also gives 0, so the caller always has a character to
    // look up.
    if (!node || node->command1 != static_cast<int>(Command::Insert)) return 0;
    if (auto id = orin::util::OrinUtil::TryParseInt(node->value1)) return *id;
    orin::ReportError(util::Format("CheckCondition vlaue wrong!!!/ID:{0}", nodeId));
    return 0;
}

}  // namespace

std::string ChatCellText(int nodeId) {
    StringTable& strings = StringTable::Get();
    const int character = InsertedCharacter(nodeId, strings.GetChatData(nodeId));
    const std::string line(strings.ChatLang(nodeId).content);
    return ChatCellLineBreaks(util::Format(line, DataManager::GetCharacterStat(character)));
}

std::string ChatCellLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // With "Hi;", a CR LF and "there" in the data, CR and LF are dropped and the ";" alone
        // makes one break.
        if (c == '\n' || c == '\r') continue;
        out.push_back(c == ';' ? '\n' : c);
    }
    return out;
}

std::string ChatCellNoBreakSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        if (c == ' ') {
            // The two UTF-8 bytes of U+00A0. The byte 0x20 never occurs inside a multibyte
            // character, so scanning by bytes splits none.
            out += "\xC2\xA0";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

orin::Vec2 FitChatCellText(orin::ui::Text& text, float maxWidth) {
    StoryTextLook::Apply(text);
    orin::ui::RectTransform* rect = text.rectTransform();
    // The width must be set before the height is asked for, as wrapping depends on it. With
    // maxWidth 600, a preferred width of 240 gives 240 and one of 900 gives 600.
    rect->SetSizeDelta({maxWidth, 0.0f});
    const orin::Vec2 size{std::min(text.preferredWidth(), maxWidth), text.preferredHeight()};
    rect->SetSizeDelta(size);
    return size;
}

}  // namespace vela
