/*
 * Hands story text to the voice reader, looked up by node id: a spoken line with its speaker, or a
 * choice's options as separate numbered entries. Both do nothing when the reader is missing or
 * disabled, and a query tells whether it is still speaking.
 */
#include "game/story/chat_voice.h"

#include <string>
#include <string_view>

#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/localisation/string_table.h"
#include "game/media/story_voice.h"
#include "game/story/chat_cell_text.h"

namespace vela {

void VoiceChatLine(int nodeId) {
    StoryVoice* voice = StoryVoice::Find();
    if (!voice || !voice->Enabled()) return;
    StringTable& strings = StringTable::Get();
    const ChatData* node = strings.GetChatData(nodeId);
    if (!node) return;
    // Only these types are read out; a new node type stays silent until it is listed here.
    switch (static_cast<NodeType>(node->type)) {
        case NodeType::NormalDialog:
        case NodeType::NormalDialog_Focused:
        case NodeType::Monolog:
        case NodeType::SystemMessage:
        case NodeType::SystemMessage2:
            break;
        default:
            return;
    }
    // A name code of 0 means no speaker, passed on as an empty name.
    const std::string speaker = node->nameCode != 0 ? std::string(strings.Lang(node->nameCode).content) : std::string();
    voice->SayLine(speaker, ChatCellText(nodeId));
}

void VoiceChoices(int nodeId) {
    StoryVoice* voice = StoryVoice::Find();
    if (!voice || !voice->Enabled()) return;
    // The options are split at "/" as the choice row shows them.
    const std::string line = ChatCellLineBreaks(StringTable::Get().ChatLang(nodeId).content);
    int number = 1;
    std::size_t start = 0;
    // "Yes/No" queues "1: Yes" and "2: No", then start is 7, past the size of 6. The <= keeps an
    // empty option after a trailing slash, so numbering covers it too.
    while (start <= line.size()) {
        std::size_t end = line.find('/', start);
        if (end == std::string::npos) end = line.size();
        const std::string_view option = std::string_view(line).substr(start, end - start);
        voice->Queue(std::to_string(number++) + ": " + std::string(option));
        start = end + 1;
    }
}

bool ChatVoiceSpeaking() {
    const StoryVoice* voice = StoryVoice::Find();
    // A missing reader counts as silent.
    return voice && voice->IsSpeaking();
}

}  // namespace vela
