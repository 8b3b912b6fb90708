// Text boxes of a fixed size hold their texts whole in every language the
// game ships, each in its own font: the title's message box and the dream
// outcome panels' lines under their pictures (a box that is too low drops
// its last lines).

#include <functional>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/content/content_records.h"
#include "game/content/table.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/languages.h"
#include "game/localisation/string_table.h"
#include "game/outcomes/death_ui_component.h"
#include "game/outcomes/dream2_ui_component.h"
#include "game/outcomes/end_ui_component.h"
#include "game/progress/data_manager.h"

namespace vela::app::test {
namespace {

const Languages kShipped[] = {Languages::KOR, Languages::ENG, Languages::CNT, Languages::JPN, Languages::THA,
                              Languages::ESP, Languages::RUS, Languages::GER, Languages::FRE, Languages::TUR,
                              Languages::PRT, Languages::IDN, Languages::VNM};

// The text whole in its box: the lines it wraps to are no taller than the box.
void ExpectFits(orin::ui::Text& text, const std::string& what) {
    const float height = text.gameObject()->GetComponent<orin::ui::RectTransform>()->rect().height;
    EXPECT_LE(text.preferredHeight(), height + 0.5f)
        << what << ": \"" << text.text() << "\" needs " << text.preferredHeight() << " of a box " << height << " high";
}

TEST_F(ScriptTest, TitleAndOutcomeTextsFitTheirBoxesInEveryLanguage) {
    ASSERT_EQ(runner->RunLine("until-text \"Tap to continue\""), ScriptRunner::Result::Passed) << out.str();
    LoadingUIComponent* title = AppMain::Ins()->rootUIComponent()->GetLoadingUIComponent();
    ASSERT_NE(title, nullptr);

    // The outcome panels and the text each fills with an outcome's line.
    struct Panel {
        const char* path;
        std::function<orin::ui::Text*(orin::GameObject&)> line;
        int from, to;  // the outcomes it shows
        orin::GameObject* root = nullptr;
    };
    std::vector<Panel> panels = {
        {"Prefabs/Outcomes/EndUI",
         [](orin::GameObject& o) { return o.GetComponent<EndUIComponent>()->subTitleText.Get(); }, 6001, 6013},
        {"Prefabs/Outcomes/Dream2UI",
         [](orin::GameObject& o) { return o.GetComponent<Dream2UIComponent>()->contentText.Get(); }, 6006, 6006},
        {"Prefabs/Outcomes/DeathUI",
         [](orin::GameObject& o) { return o.GetComponent<DeathUIComponent>()->subtitleText.Get(); }, 6021, 6029},
    };
    for (Panel& panel : panels) {
        std::string error;
        orin::TemplateRef tmpl = orin::Resources::Of(session->world()).LoadTemplate(panel.path, error);
        ASSERT_TRUE(tmpl) << error;
        panel.root = tmpl->Instantiate(title->gameObject()->parent(), false);
        ASSERT_NE(panel.root, nullptr) << panel.path;
        ASSERT_NE(panel.line(*panel.root), nullptr) << panel.path;
    }

    int lines = 0;
    for (const Languages language : kShipped) {
        const std::string code(LanguageCode(language));
        DataManager::LanguageSetting(language);
        FontManager::Get().ChangeAllFonts();
        ASSERT_EQ(StringTable::Get().CurrentLanguage(), language);

        title->Ready();
        ExpectFits(*title->loadingDescText, code + " title, sound hint");
        ExpectFits(*title->continueText, code + " title, tap to continue");

        lines = 0;
        for (Panel& panel : panels) {
            FontManager::Get().ChangeTextFont(panel.root);
            orin::ui::Text* line = panel.line(*panel.root);
            for (const End& end : Table::Get().End) {
                if (end.num < panel.from || end.num > panel.to) continue;
                line->SetText(std::string(StringTable::Get().Lang(end.subtitleCode).content));
                ExpectFits(*line, code + " " + panel.path + " " + std::to_string(end.num));
                ++lines;
            }
        }
    }
    // Five dreams, three endings and the interlude on the end panel (which
    // can show any outcome), the interlude on its own panel, two deaths.
    EXPECT_EQ(lines, 12);
    for (Panel& panel : panels) session->world().Destroy(panel.root);
}

}  // namespace
}  // namespace vela::app::test
