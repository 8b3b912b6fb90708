/*
 * Pairs text codes with the boxes that show them, so that the layout check can lay a text out
 * where a player sees it. ScreenPlaces runs five collectors over one shared Places, which drops
 * repeats and appends to the returned list. A collector asks LayoutTemplates for its boxes, takes
 * codes from content records, component constants or the route map's JSON, and adds the pairs. A
 * failed lookup records an error and yields an empty optional, which Places ignores, so one broken
 * template does not stop the rest. CreditBoxes stands apart and returns boxes without codes.
 */
#include "tools/vela-content/layout_check_screens.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "game/collections/achievement_ui_component.h"
#include "game/collections/character_info_add_item.h"
#include "game/collections/character_info_ui_component.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/history_description_ui_component.h"
#include "game/collections/history_ui_component.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/progress/user_game_data_storage.h"
#include "game/services/game_link_notice.h"
#include "game/services/notification_utility.h"
#include "game/services/request_review_manager.h"
#include "game/story/select_cell.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/timeline_data.h"
#include "game/timeline/timeline_ui_component2.h"

namespace vela::tool {
namespace {

using nlohmann::json;

// Null fields, a missing name and a value that is not a string all give an empty string, so the
// result of ComponentFields can be passed in unchecked.
std::string StringField(const json* fields, const char* name) {
    if (!fields) return {};
    const auto it = fields->find(name);
    return it != fields->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The label of a button the template names at `buttonPath` (its "text").
std::optional<TextBox> ButtonLabel(LayoutTemplates& templates, const std::string& path, const std::string& buttonPath,
                                   const std::string& screen, std::vector<std::string>& errors) {
    const json* root = templates.Get(path, errors);
    if (!root) return std::nullopt;
    // An empty buttonPath resolves to the template's root, which passes only if it carries a
    // labelled button itself.
    const json* button = FindNode(*root, buttonPath);
    const std::string label = button ? StringField(ComponentFields(*button, "UIExtension.Button"), "text") : "";
    // Empty covers a missing node, a node without the button component and a button without a
    // string "text"; the three share one message.
    if (label.empty()) {
        errors.push_back(path + ": '" + buttonPath + "' is not a button with a label");
        return std::nullopt;
    }
    // The label is a path from the template's root, not from the button: for a label right under a
    // button "A" the field has to say "A/Label".
    return templates.Box(path, label, screen, errors);
}

// Marks a box as growing, which TextBox expresses with height 0. An empty optional passes through,
// so a lookup can be wrapped without testing it first.
std::optional<TextBox> Growing(std::optional<TextBox> box) {
    if (box) box->height = 0.0f;
    return box;
}

// The codes the story's nodes show with "Show" and `what` (a notice text).
std::set<int> ShownCodes(const ContentSet& content, Parameter what) {
    std::set<int> codes;
    for (const Sourced<ChatData>& n : content.nodes) {
        const ChatData& d = n.record;
        // A node's four command slots go into one array so that the same test runs on each.
        const std::tuple<int, int, std::string_view> slots[] = {{d.command1, d.param1, d.value1},
                                                                {d.command2, d.param2, d.value2},
                                                                {d.command3, d.param3, d.value3},
                                                                {d.command4, d.param4, d.value4}};
        for (const auto& [command, param, value] : slots) {
            if (command != static_cast<int>(Command::Show) || param != static_cast<int>(what)) continue;
            int code = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), code);
            // The whole value has to be a number. "120" is taken; "120a" parses to 120 but stops
            // before the end, and "" or " 120" fails at once, so these are skipped without an
            // error.
            if (ec == std::errc() && ptr == value.data() + value.size()) codes.insert(code);
        }
    }
    return codes;
}

// Appends places to the caller's list and drops exact repeats. Two places are the same when code,
// box name, format and other code agree; the name holds the template and the node path, so one
// text in two nodes is kept twice. The list is held by reference and must outlive this object.
class Places {
public:
    explicit Places(std::vector<UiPlace>& out) : m_out(out) {}

    void Add(int code, const std::optional<TextBox>& box, std::string format = {}, int other = 0) {
        // An empty box means that its lookup has already been reported, so no error is added here.
        if (!box) return;
        // The key takes a copy of the format, and the move comes only after it; moved earlier, the
        // format would reach the place empty.
        if (!m_seen.emplace(code, box->name, format, other).second) return;
        m_out.push_back(UiPlace{code, *box, std::move(format), other});
    }
    // A code of a record: 0 names no text.
    void AddRecord(int code, const std::optional<TextBox>& box, std::string format = {}, int other = 0) {
        if (code != 0) Add(code, box, std::move(format), other);
    }

private:
    std::vector<UiPlace>& m_out;
    std::set<std::tuple<int, std::string, std::string, int>> m_seen;
};

// Boxes shared by many records are looked up ahead of the loops, so a missing node is reported
// once rather than once per record.
void Collections(LayoutTemplates& t, const ContentSet& content, Places& places, std::vector<std::string>& e) {
    const std::string screen = "collection";
    // Achievements: the list cell's title (the name once earned, the hint
    // before) and the information sheet's name and description.
    const auto cellTitle = t.FieldBox("Collections/AchievementCell", "AchievementCellView", "title", screen, e);
    const auto sheetName = t.FieldBox("GameUI/AchievementInfoUI", "AchievementInfoUI", "m_text", screen, e);
    const auto sheetText = t.FieldBox("GameUI/AchievementInfoUI", "AchievementInfoUI", "m_description", screen, e);
    for (const Sourced<Achievement>& a : content.achievements) {
        places.AddRecord(a.record.informationCode, cellTitle);
        places.AddRecord(a.record.HintCode, cellTitle);
        places.AddRecord(a.record.informationCode, sheetName);
        places.AddRecord(a.record.discriptionCode, sheetText);
    }
    places.Add(AchievementUIComponent::SUMMARY_CODE,
               t.FieldBox("GameUI/AchievementTab", "AchievementUIComponent", "summaryText", screen, e));

    // Characters: main and side cells, the character sheet (its text grows
    // the sheet) and the sheet's notes (each note's row grows with it).
    const auto mainName = t.FieldBox("Collections/MainCharacterCell", "MainCharacterInfoCellView", "nameText", screen, e);
    const auto subName = t.FieldBox("Collections/SubCharacterCell", "SubCharacterInfoCellView", "nameText", screen, e);
    const std::string sheet = "GameUI/CharacterInfoUI";
    const std::string sheetType = "CharacterInfoUIComponent";
    const auto sheetTitle = t.FieldBox(sheet, sheetType, "titleText", screen, e);
    const auto sheetInfo = Growing(t.FieldBox(sheet, sheetType, "informationText", screen, e));
    for (const Sourced<Character>& c : content.characters) {
        if (c.record.type == 3) continue;  // not listed
        // Type 0 goes to the main cell and any other type that gets here, such as 1 or 2, to the
        // side cell. A new type would land in the side cell too unless it is handled above.
        places.AddRecord(c.record.nameCode, c.record.type == 0 ? mainName : subName);
        places.AddRecord(c.record.nameCode, sheetTitle);
        places.AddRecord(c.record.infoTextID, sheetInfo);
    }
    places.Add(Define::SET_TITLE,
               t.FieldBox("Collections/MainCharacterCell", "MainCharacterInfoCellView", "setTitleText", screen, e));
    places.Add(CharacterInfoUIComponent::NOTES_TITLE_CODE, t.FieldBox(sheet, sheetType, "notesTitleText", screen, e));
    places.Add(Define::FAVOR, t.FieldBox(sheet, sheetType, "statText", screen, e));
    places.Add(Define::MAX, t.FieldBox(sheet, sheetType, "maxText", screen, e));
    places.Add(CharacterListUIComponent::SUMMARY_CODE,
               t.FieldBox("GameUI/CharacterListTab", "CharacterListUIComponent", "summaryText", screen, e));
    // A note's row is spawned under the sheet's notes, and stretches across them.
    const orin::Vec2 notes =
        t.FieldNodeSize(sheet, sheetType, "m_addInfoItemRootRect", e).value_or(orin::Vec2{kCanvasWidth, kCanvasHeight});
    const std::string noteItem = "Collections/CharacterNoteItem";
    // The row's parent is the notes rect measured above, not the canvas: a row stretched across a
    // 600 wide list with a sizeDelta of -20 is 580 wide. If that rect cannot be found, the canvas
    // size takes its place and the notes are still laid out.
    const auto note = Growing(t.FieldBox(noteItem, "CharacterInfoAddItem", "m_text", screen, e, notes));
    for (const Sourced<Information>& i : content.informations) places.AddRecord(i.record.content, note);
    // The locked line keeps the height its template gives, unlike a note's own text.
    places.Add(CharacterInfoAddItem::LOCKED_NOTE_CODE,
               t.FieldBox(noteItem, "CharacterInfoAddItem", "lockText", screen, e, notes));

    // The album: a row's caption (the title once found, the hint before)
    // and the description sheet.
    const auto caption = ButtonLabel(t, "Collections/HistoryRow", "Slot0", screen, e);
    const std::string album = "GameUI/HistoryDescriptionUI";
    const std::string albumType = "HistoryDescriptionUIComponent";
    const auto albumTitle = t.FieldBox(album, albumType, "titleText", screen, e);
    const auto albumText = t.FieldBox(album, albumType, "descriptionText", screen, e);
    for (const Sourced<History>& h : content.histories) {
        places.AddRecord(h.record.titleCode, caption);
        places.AddRecord(h.record.hintCode, caption);
        places.AddRecord(h.record.num, albumTitle);
        places.AddRecord(h.record.informationCode, albumText);
    }
    places.Add(HistoryDescriptionUIComponent::TAP_HINT_CODE, t.FieldBox(album, albumType, "tapHintText", screen, e));
    places.Add(HistoryUIComponent::SUMMARY_CODE, t.FieldBox("GameUI/HistoryTab", "HistoryUIComponent", "summaryText", screen, e));
}

void Notices(LayoutTemplates& t, const ContentSet& content, Places& places, std::vector<std::string>& e) {
    const std::string screen = "notice";
    // The banner that slides down: an achievement with its name under the
    // notice, the album's notice, a character's affinity change; the
    // story's own notices in the wider line.
    const std::string banner = "Managers/NotificationUtility";
    const auto line = t.FieldBox(banner, "NotificationUtility", "text", screen, e);
    const auto wide = t.FieldBox(banner, "NotificationUtility", "text2", screen, e);
    places.Add(Define::ACHIEVEMENT_UNLOCK_TXT, line);
    places.Add(Define::ALBUM_UNLOCK_TXT, line);
    // The name fills the format's second slot, the notice its first.
    const std::string named = ComposePlace(NotificationUtility::ACHIEVEMENT_NAME_FORMAT, "{1}", "{0}");
    // `named` has the format's slots swapped, because a UiPlace puts its own text in "{0}". A
    // format "{0}\n{1}" for notice and name would become "{1}\n{0}": the name is then the place's
    // text, and the notice comes in through `other`.
    for (const Sourced<Achievement>& a : content.achievements) {
        places.AddRecord(a.record.informationCode, line, named, Define::ACHIEVEMENT_UNLOCK_TXT);
    }
    for (const Sourced<Character>& c : content.characters) {
        // The amount is part of the format, so the line is measured with a change behind the text:
        // two blanks and "-10" add five characters besides the colour tag.
        places.AddRecord(c.record.notiTextID, line, "{0}  <color=red>-10</color>");
    }
    for (int code : ShownCodes(content, Parameter::PushAlram)) places.Add(code, wide);

    // The other games' notice: its two buttons and the line it shows
    // with no game to list.
    const std::string notice = "LegacyPopup/Customs/GameLinkNotice";
    places.Add(GameLinkNotice::CLOSE_TODAY_TEXT, t.FieldBox(notice, "GameLinkNotice", "m_closeTodayText", screen, e));
    places.Add(GameLinkNotice::SOCIAL_TEXT, t.FieldBox(notice, "GameLinkNotice", "m_socialText", screen, e));
    places.Add(GameLinkNotice::EMPTY_TEXT,
               t.FieldBox("LegacyPopup/Customs/GameLinkItemEmpty", "GameLinkItem", "m_text", screen, e));
}

// A message box's button label: as wide as the box allows, as tall as its
// lines (the button grows with it).
std::vector<std::optional<TextBox>> PopupButtons(LayoutTemplates& t, const std::string& path,
                                                 std::vector<std::string>& e) {
    std::vector<std::optional<TextBox>> boxes;
    const json* root = t.Get(path, e);
    const json* fields = root ? ComponentFields(*root, "PopupMessage") : nullptr;
    // A null root was already reported by Get, so a message is added only for a template that
    // loaded but lacks the list.
    if (!fields || !fields->contains("buttons") || !(*fields)["buttons"].is_array()) {
        if (root) e.push_back(path + ": no PopupMessage with buttons");
        return boxes;
    }
    // A missing field reads as 0, which leaves the label at its template width.
    const float width = fields->value("buttonTextMaxWidth", 0.0f);
    for (const json& button : (*fields)["buttons"]) {
        if (!button.is_string()) continue;
        std::optional<TextBox> box = Growing(ButtonLabel(t, path, button.get<std::string>(), "button", e));
        if (box && width > 0.0f) box->width = width;
        // A label that failed is stored as an empty optional to hold its position: if the first of
        // two fails, boxes[1] is still the second button.
        boxes.push_back(std::move(box));
    }
    return boxes;
}

void Buttons(LayoutTemplates& t, Places& places, std::vector<std::string>& e) {
    // The labels each kind of box is opened with, first button then second.
    const auto one = PopupButtons(t, "Popup/PopupMessage_OneButton", e);
    const auto two = PopupButtons(t, "Popup/PopupMessage_TwoButton", e);
    // The list is kept by hand: a two-button box opened with other labels needs its pair here to
    // be checked, first button first.
    const std::pair<int, int> pairs[] = {
        {Define::BTN_TXT_YES, Define::BTN_TXT_NO},
        {UserGameDataStorage::BTN_YES, UserGameDataStorage::BTN_NO},
        {SelectCell::TICKET_SHORTAGE_STORE, SelectCell::TICKET_SHORTAGE_CLOSE},
        {RequestReviewManager::FIRST_QUESTION.firstButton, RequestReviewManager::FIRST_QUESTION.secondButton},
        {RequestReviewManager::FOLLOW_UP_QUESTION.firstButton, RequestReviewManager::FOLLOW_UP_QUESTION.secondButton},
        {RequestReviewManager::SECOND_RATING_QUESTION.firstButton,
         RequestReviewManager::SECOND_RATING_QUESTION.secondButton},
        {RequestReviewManager::SUPPORT_MAIL_OFFER.firstButton, RequestReviewManager::SUPPORT_MAIL_OFFER.secondButton},
    };
    // The pairs rely on position, so they are laid out only when the template gave exactly two
    // entries.
    if (two.size() == 2) {
        for (const auto& [first, second] : pairs) {
            places.Add(first, two[0]);
            places.Add(second, two[1]);
        }
    }
    // PopupButtons returns an empty list when the template cannot be used, so this test guards
    // one[0]. The codes repeat ones from above, but the box name differs and Places keeps them.
    if (!one.empty()) {
        for (int code : {Define::BTN_TXT_YES, UserGameDataStorage::BTN_YES}) places.Add(code, one[0]);
    }
}

void RouteMap(LayoutTemplates& t, const ContentSet& content, const std::filesystem::path& resourcesDir, Places& places,
              std::vector<std::string>& e) {
    const std::string screen = "map";
    const auto chapter = t.FieldBox("Timeline/ChapterTitleCell", "ChapterTitleCell", "text", screen, e);
    const auto checkpoint = t.FieldBox("Timeline/CheckpointCell", "CheckpointCell", "label", screen, e);
    const auto history = t.FieldBox("Timeline/HistoryCell", "HistoryCell", "text", screen, e);
    const auto endTitle = t.FieldBox("Timeline/TitleCell", "TitleCell", "text", screen, e);
    const std::filesystem::path cellsFile = resourcesDir / "TimelineData.json";
    std::ifstream in(cellsFile, std::ios::binary);
    // A missing cells file does not end the function: the history button and the list view below
    // do not need it.
    if (!in) {
        e.push_back(cellsFile.string() + ": the route map's cells are missing");
    } else {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> parseErrors;
        const TimelineData data = TimelineData::Parse(text, cellsFile.string(), parseErrors);
        for (std::string& error : parseErrors) e.push_back(std::move(error));
        for (const TimelineData::CellInfo& cell : data.data) {
            switch (cell.cellType) {
                case TimelineData::CellType::Title:
                    // A chapter not finished yet shows "???" under its name.
                    places.AddRecord(cell.chapterCode, chapter);
                    // Only the format differs from the line above. It is part of the key in
                    // Places, so the plain name and the two-line form are both kept.
                    places.AddRecord(cell.chapterCode, chapter, "{0}\n???");
                    break;
                case TimelineData::CellType::Checkpoint: places.AddRecord(cell.titleCode, checkpoint); break;
                case TimelineData::CellType::History: places.AddRecord(cell.titleCode, history); break;
                case TimelineData::CellType::EndTitle:
                    // The chapter's number goes straight before the title: chapterId 3 gives the
                    // format "3{0}", and a title "End" is laid out as "3End".
                    places.AddRecord(cell.titleCode, endTitle, std::to_string(cell.chapterId) + "{0}");
                    break;
            }
        }
    }
    if (const json* root = t.Get("Timeline/ChapterTitleCell", e)) {
        const std::string button = StringField(ComponentFields(*root, "ChapterTitleCell"), "showHistoryButton");
        // An empty field passes without an error here, so a cell may go without this button.
        if (!button.empty()) places.Add(Define::PRE_HISTORY, ButtonLabel(t, "Timeline/ChapterTitleCell", button, screen, e));
    }

    // The list view of the timeline: the switch between list and map, a
    // chapter's header, the sheet of its checkpoints and a route's sheet,
    // each sheet under the chapter's name.
    const std::string list = "route";
    const std::string tab = "GameUI/TimelineTab";
    if (const json* root = t.Get(tab, e)) {
        const json* fields = ComponentFields(*root, "TimelineUIComponent2");
        // An empty field is not skipped here, unlike the history button: ButtonLabel then tries
        // the template's root and records an error unless that is a labelled button.
        places.Add(TimelineUIComponent2::LIST_LABEL, ButtonLabel(t, tab, StringField(fields, "m_listButton"), list, e));
        places.Add(TimelineUIComponent2::MAP_LABEL, ButtonLabel(t, tab, StringField(fields, "m_mapButton"), list, e));
    }
    const std::string checkpoints = "GameUI/TimeLineRoutePopUI";
    const std::string routeSheet = "GameUI/TimeLineRouteInfoUI";
    const auto header = t.FieldBox("Timeline/ChapterItemLeft", "TimeLineChapterItem", "m_Header_Text", list, e);
    const auto checkpointsChapter = t.FieldBox(checkpoints, "TimeLineRoutePopUI", "m_chapterText", list, e);
    const auto routeChapter = t.FieldBox(routeSheet, "TimeLineRouteInfoUI", "m_chapterText", list, e);
    // A chapter's title shows in three templates whose boxes may differ, so fitting the header
    // does not prove that it fits the sheets.
    for (const Sourced<Timeline>& row : content.timelines) {
        places.AddRecord(row.record.titleID, header);
        places.AddRecord(row.record.titleID, checkpointsChapter);
        places.AddRecord(row.record.titleID, routeChapter);
    }
    places.Add(Define::CHECK_POINT_POP_TITLE, t.FieldBox(checkpoints, "TimeLineRoutePopUI", "m_Title_txt", list, e));
    const auto item = t.FieldBox("Timeline/TimeLineRouteItem", "TimeLineRouteItem", "m_text", list, e);
    for (const Sourced<Checkpoint>& row : content.checkpoints) places.AddRecord(row.record.titleID, item);
    places.Add(TimeLineRouteInfoUI::TITLE, t.FieldBox(routeSheet, "TimeLineRouteInfoUI", "m_titleText", list, e));
    const auto route = t.FieldBox(routeSheet, "TimeLineRouteInfoUI", "m_text", list, e);
    for (const Sourced<Route>& row : content.routes) places.AddRecord(row.record.titleID, route);
}

void Credits(LayoutTemplates& t, Places& places, std::vector<std::string>& e) {
    const std::string screen = "credit";
    places.Add(Define::CREDIT, t.FieldBox("Outcomes/CreditUI", "CreditUIComponent", "titleText", screen, e));
    const std::string roll = "Outcomes/EndCreditUI";
    const std::string type = "EndingCreditUIComponent";
    places.Add(Define::ENDING_CREDIT_UI_MAIN_TXT, t.FieldBox(roll, type, "m_MainText", screen, e));
    const json* root = t.Get(roll, e);
    const json* fields = root ? ComponentFields(*root, type) : nullptr;
    if (!fields) {
        if (root) e.push_back(roll + ": no " + type);
        return;
    }
    places.Add(Define::RESTART_TXT, ButtonLabel(t, roll, StringField(fields, "restartButton"), screen, e));
    const char* checkpoints[] = {"checkpoint1_btn", "checkpoint2_btn", "checkpoint3_btn"};
    // Field names and CHECKPOINT_BUTTON_TEXTS are matched by index, so the constant needs an entry
    // for each name and both must keep the same order.
    for (std::size_t i = 0; i < std::size(checkpoints); ++i) {
        places.Add(EndingCreditUIComponent::CHECKPOINT_BUTTON_TEXTS[i],
                   ButtonLabel(t, roll, StringField(fields, checkpoints[i]), screen, e));
    }
    // Each ending's caption: its title once reached, "not reached" before.
    if (const auto info = fields->find("info"); info != fields->end() && info->is_array()) {
        for (const json& entry : *info) {
            // An entry that is not an object gives an empty node and is skipped, which also keeps
            // it from value() below: that call throws on anything but an object.
            const std::string node = entry.is_object() ? StringField(&entry, "caption") : "";
            if (node.empty()) continue;
            const std::optional<TextBox> box = t.Box(roll, node, screen, e);
            // An absent titleCode reads as 0, which AddRecord drops; the "not reached" text is
            // still laid out in the caption.
            places.AddRecord(entry.value("titleCode", 0), box);
            places.Add(EndingCreditUIComponent::NOT_REACHED_TXT, box);
        }
    }
}

}  // namespace

std::string ComposePlace(const std::string& format, std::string_view text, std::string_view other) {
    if (format.empty()) return std::string(text);
    std::string out;
    out.reserve(format.size() + text.size() + other.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The bound is tested before format[i + 2] is read, so a "{0" at the very end is copied as
        // it stands. So are other braces, such as "{2}" or "{10}".
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' &&
            (format[i + 1] == '0' || format[i + 1] == '1')) {
            // Inserted text is not scanned again, so a "{1}" inside it survives. Notices depends
            // on this when it swaps the slots of a format.
            out += format[i + 1] == '0' ? text : other;
            // Two characters here and one from the loop's own step pass the three of a slot.
            i += 2;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

std::vector<UiPlace> ScreenPlaces(LayoutTemplates& templates, const ContentSet& content,
                                  const std::filesystem::path& resourcesDir, std::vector<std::string>& errors) {
    std::vector<UiPlace> out;
    Places places(out);
    // The result follows the order of these calls and, within them, of the records, so the same
    // input gives the same list.
    Collections(templates, content, places, errors);
    Notices(templates, content, places, errors);
    Buttons(templates, places, errors);
    RouteMap(templates, content, resourcesDir, places, errors);
    Credits(templates, places, errors);
    return out;
}

std::vector<TextBox> CreditBoxes(LayoutTemplates& templates, std::vector<std::string>& errors) {
    std::vector<TextBox> boxes;
    for (const auto& [path, component, field] :
         {std::tuple{"Outcomes/CreditUI", "CreditUIComponent", "contentText"},
          std::tuple{"Outcomes/EndCreditUI", "EndingCreditUIComponent", "developerListText"}}) {
        // A box that cannot be read is left out, so the result holds two boxes, one or none.
        if (std::optional<TextBox> box = Growing(templates.FieldBox(path, component, field, "credit", errors))) {
            boxes.push_back(std::move(*box));
        }
    }
    return boxes;
}

}  // namespace vela::tool
