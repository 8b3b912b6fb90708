#pragma once
// The cells of the story map, one per TimelineData cell, placed over the
// graph at the cell's position: a title (an end title shows its number in
// front), a chapter title with its history button, a history button with
// its picture, and a checkpoint that restarts the story at its node after
// the question. Made by the story map tab from its templates; each keeps
// its cell and refreshes with SetData.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/timeline/timeline_data.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimelineCell : public orin::ui::UIElement {
public:
    virtual void Initialize(const TimelineData::CellInfo& cell);
    virtual void SetData() {}
    const TimelineData::CellInfo& info() const { return m_info; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimelineCell"; }

protected:
    TimelineData::CellInfo m_info;
};

class TitleCell : public TimelineCell {
public:
    orin::Ref<orin::ui::Text> text;

    void SetData() override;
    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TitleCell"; }
};

class ChapterTitleCell : public TitleCell {
public:
    // The chapter whose history button is never shown (the endings).
    static constexpr int NO_HISTORY_CHAPTER = 7;

    orin::Ref<UIExtension::Button> showHistoryButton;

    void Initialize(const TimelineData::CellInfo& cell) override;
    void SetData() override;
    // Opens the chapter's play history.
    void ShowHistory();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ChapterTitleCell"; }

protected:
    void Methods(orin::MethodMap& m) override;
};

class HistoryCell : public ChapterTitleCell {
public:
    // The picture of a history button not opened yet (a sprite name).
    std::string defaultSprite;

    void SetData() override;
    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "HistoryCell"; }
};

class CheckpointCell : public TimelineCell {
public:
    orin::Ref<UIExtension::Button> button;
    // The checkpoint's title under its picture ("????" until reached; optional).
    orin::Ref<orin::ui::Text> label;

    void Initialize(const TimelineData::CellInfo& cell) override;
    void SetData() override;
    // The question, then a restart at the cell's node.
    void TransitToCheckpoint();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CheckpointCell"; }

protected:
    void Methods(orin::MethodMap& m) override;
};

// Opens the play history of `chapterId` (the route is handed on unused).
void OpenPlayHistory(int routeId, int chapterId);

}  // namespace vela
