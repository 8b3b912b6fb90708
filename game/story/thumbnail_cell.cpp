/*
 * Fills a speaker row from a node id: the chat node gives a thumbnail id and a name code, which
 * are looked up separately as a picture name and a localised text. Each half is checked by itself,
 * so a missing picture does not keep the name from being set.
 */
#include "game/story/thumbnail_cell.h"

#include <string>

#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"
#include "game/localisation/string_table.h"
#include "game/story/story_host.h"
#include "game/ui/story_text_look.h"
#include "game/util/format.h"

namespace vela {

void ThumbnailCell::Initialize(ChatUIComponent* component) {
    ChatCellView::Initialize(component);
    if (orin::ui::Image* face = thumbnailImage.Get()) face->SetSprite(nullptr);
}

void ThumbnailCell::SetData(int nodeId, float& height) {
    ChatCellView::SetData(nodeId, height);
    // Set after the base call, so the row's fixed height replaces whatever that call wrote, and
    // before the lookups, so it holds even when they fail.
    height = Height;

    StringTable& strings = StringTable::Get();
    const ChatData* node = strings.GetChatData(nodeId);
    // An unknown node gives 0 for both codes and still goes through the lookups, so it ends in the
    // same reports as missing content.
    const int thumbnail = node ? node->thumbnail : 0;
    const int nameCode = node ? node->nameCode : 0;

    const std::string picture(DataBaseManager::Ins()->GetSourceList(thumbnail).Image);
    if (picture.empty()) {
        orin::ReportError(util::Format("Thumnail null !!/ id:{0}/thumnail:{1}", nodeId, thumbnail));
    } else if (orin::ui::Image* face = thumbnailImage.Get()) {
        face->SetSprite(StoryHost::Get().GetSprite(picture));
    } else {
        ReportMissing("thumbnailImage");
    }

    std::string name(strings.Lang(nameCode).content);
    if (name.empty()) {
        orin::ReportError(util::Format("Name is null !!/ id:{0}/nameCode:{1}", nodeId, nameCode));
    } else if (orin::ui::Text* label = text.Get()) {
        label->SetText(std::move(name));
        // The name row keeps its height: only the contrast follows the options.
        StoryTextLook::Apply(*label, false);
    } else {
        ReportMissing("text");
    }
}

void ThumbnailCell::Fields(orin::FieldMap& f) {
    f("thumbnailImage", thumbnailImage);
    f("text", text);
}

}  // namespace vela
