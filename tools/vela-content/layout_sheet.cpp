/*
 * Draws the layouts gathered by Add as PNG pages, using the engine's own UI objects. Entries wait
 * in a map keyed by language and screen, so Write goes through the groups in key order and through
 * each group in the order its texts were added. Each page is a fresh canvas in one shared world
 * and is filled from the top. It is then saved through one off-screen renderer and destroyed
 * before the next page is begun. Write is const and leaves the entries in place.
 */
#include "tools/vela-content/layout_sheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sdl_renderer.h"
#include "engine/resources/component_registry.h"
#include "engine/text/text_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;

// The renderer's target is made at this size and Node measures y from this height, so the two have
// to change together.
constexpr float kPageWidth = 1080.0f;
constexpr float kPageHeight = 1920.0f;
constexpr float kMargin = 40.0f;
constexpr float kCaption = 36.0f;   // the caption's line above a box
constexpr float kGap = 28.0f;       // below a box
constexpr float kOutline = 2.0f;
constexpr float kCaptionSize = 24.0f;

const orin::Color kPaper{0.97f, 0.97f, 0.95f, 1.0f};
const orin::Color kInk{0.12f, 0.14f, 0.18f, 1.0f};
const orin::Color kGrey{0.55f, 0.57f, 0.6f, 1.0f};
const orin::Color kRed{0.86f, 0.1f, 0.1f, 1.0f};
const orin::Color kRedGround{1.0f, 0.86f, 0.86f, 1.0f};
// The credits roll light on dark, their colours written in the text: their
// pages are dark too, so a white heading shows.
const orin::Color kNight{0.07f, 0.09f, 0.13f, 1.0f};
const orin::Color kMoon{0.92f, 0.93f, 0.95f, 1.0f};
const orin::Color kRedNight{0.36f, 0.07f, 0.08f, 1.0f};

// The whole group shares one answer, because the screen is part of the group's key.
bool DarkPage(const std::string& screen) { return screen == "credit"; }

// A node at a rect given from the page's top-left corner, y down.
orin::ui::RectTransform* Node(const char* name, orin::GameObject* parent, float x, float top, float w, float h) {
    orin::ui::RectTransform* rt = orin::ui::RectTransform::Create(name, parent);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    // The node hangs from the parent's bottom-left corner with y up, so the distance from the top
    // is turned round: a caption at top 40, 36 high, gets y = 1920 - 40 - 36 = 1844.
    rt->SetAnchoredPosition({x, kPageHeight - top - h});
    rt->SetSizeDelta({w, h});
    return rt;
}

void Fill(orin::GameObject* parent, float x, float top, float w, float h, orin::Color color) {
    orin::ui::Image* image = Node("Fill", parent, x, top, w, h)->gameObject()->AddComponent<orin::ui::Image>();
    image->SetColor(color);
}

// The four strips lie outside the rect, so they cover none of the text's box. The top and bottom
// strips also take the corners: for a box 100 wide they are 104 long, starting 2 left of it.
void Outline(orin::GameObject* parent, float x, float top, float w, float h, orin::Color color) {
    Fill(parent, x - kOutline, top - kOutline, w + 2 * kOutline, kOutline, color);
    Fill(parent, x - kOutline, top + h, w + 2 * kOutline, kOutline, color);
    Fill(parent, x - kOutline, top, kOutline, h, color);
    Fill(parent, x + w, top, kOutline, h, color);
}

}  // namespace

void LayoutSheets::Add(const std::string& lang, const TextBox& box, std::string caption, std::string text,
                       std::string fontName, float height, bool overflow) {
    // The index operator makes the group on its first text, so no group is ever empty and each one
    // yields at least one page.
    m_groups[{lang, box.screen}].push_back(
        Entry{box, std::move(caption), std::move(text), std::move(fontName), height, overflow});
}

std::size_t LayoutSheets::entries() const {
    std::size_t n = 0;
    for (const auto& [key, list] : m_groups) n += list.size();
    return n;
}

std::size_t LayoutSheets::Write(const fs::path& dir, const fs::path& fontsManifest, std::vector<std::string>& errors) const {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A folder that is already there is no error here; only a real failure ends the run with
    // nothing written.
    if (ec) {
        errors.push_back(dir.string() + ": cannot make the folder: " + ec.message());
        return 0;
    }
    orin::World world;
    // The world's own errors land in the same list as the page errors. The sink holds a reference
    // to the caller's list, which outlives this local world.
    world.SetErrorSink([&errors](std::string_view m) { errors.emplace_back(m); });
    orin::ui::RegisterComponents(orin::ComponentRegistry::Of(world));
    std::string error;
    std::unique_ptr<orin::render::SdlRenderer> renderer =
        orin::render::SdlRenderer::CreateOffscreen({static_cast<int>(kPageWidth), static_cast<int>(kPageHeight)}, error);
    if (!renderer) {
        errors.push_back("sheets: " + error);
        return 0;
    }
    orin::text::FontLibrary& fonts = orin::text::TextEngine::Current().fonts();
    // The manifest is loaded before any GetFont below, since captions and texts ask for their
    // fonts by name.
    fonts.LoadManifest(fontsManifest.string());

    std::size_t written = 0;
    for (const auto& [key, list] : m_groups) {
        std::size_t next = 0;
        int page = 0;
        const bool dark = DarkPage(key.second);
        renderer->SetClearColor(dark ? kNight : kPaper);
        while (next < list.size()) {
            orin::GameObject* canvasObject = world.CreateObject("Sheet");
            canvasObject->AddComponent<orin::ui::RectTransform>();
            canvasObject->AddComponent<orin::ui::Canvas>();
            float top = kMargin;
            // At least one box a page, however tall.
            for (bool first = true; next < list.size(); first = false) {
                const Entry& e = list[next];
                // Only the frame is held to the 1000 units between the margins. The text node
                // below keeps the box's full width, so its lines break where the check broke them.
                const float width = std::min(e.box.width, kPageWidth - 2 * kMargin);
                // An empty text in a growing box can have height 0; one unit keeps its frame and
                // node real.
                const float height = std::max(e.height, 1.0f);
                // Boxes 100 high take 36 + 100 + 28 = 164 each. Eleven end at 40 + 11 * 164 =
                // 1844, within the limit of 1880; a twelfth would end at 2008 and goes to the next
                // page.
                if (!first && top + kCaption + height + kGap > kPageHeight - kMargin) break;
                const float x = kMargin;
                orin::ui::Text* caption =
                    Node("Caption", canvasObject, x, top, kPageWidth - 2 * kMargin, kCaption)->gameObject()->AddComponent<orin::ui::Text>();
                caption->SetFont(fonts.GetFont("NotoSansKR-Medium"));
                caption->SetFontSize(kCaptionSize);
                caption->SetColor(e.overflow ? kRed : kGrey);
                // Markup in a caption is shown as written, and the overflow mode keeps a long
                // caption on its one line.
                caption->SetSupportRichText(false);
                caption->SetHorizontalOverflow(orin::text::HorizontalWrapMode::Overflow);
                caption->SetText(e.caption);
                top += kCaption;
                if (e.overflow) Fill(canvasObject, x, top, width, height, dark ? kRedNight : kRedGround);
                Outline(canvasObject, x, top, width, height, e.overflow ? kRed : kGrey);
                orin::ui::Text* text =
                    Node("Text", canvasObject, x, top, e.box.width, height)->gameObject()->AddComponent<orin::ui::Text>();
                text->SetFont(fonts.GetFont(e.fontName));
                text->SetFontSize(e.box.fontSize);
                text->SetFontStyle(e.box.fontStyle);
                text->SetAlignment(e.box.alignment);
                text->SetHorizontalOverflow(e.box.horizontal);
                // This asks the box's own height, not the entry's: a growing box has none and may
                // not cut its text, while a fixed one drops lines here as in the game.
                text->SetVerticalOverflow(e.box.height > 0.0f ? orin::text::VerticalWrapMode::Truncate
                                                              : orin::text::VerticalWrapMode::Overflow);
                text->SetLineSpacing(e.box.lineSpacing);
                text->SetSupportRichText(e.box.richText);
                text->SetColor(dark ? kMoon : kInk);
                text->SetText(e.text);
                top += height + kGap;
                ++next;
            }
            ++page;
            char name[32];
            std::snprintf(name, sizeof name, "_%03d.png", page);
            const fs::path file = dir / (key.first + "_" + key.second + name);
            // A failed page is reported and the rest go on. Its number is used up all the same, so
            // the later files keep their names.
            if (renderer->SaveScreenshot(world, file, error)) {
                ++written;
            } else {
                errors.push_back(file.string() + ": " + error);
            }
            // Without this the next screenshot, taken of the whole world, would show this page's
            // boxes too.
            world.DestroyImmediate(canvasObject);
        }
    }
    return written;
}

}  // namespace vela::tool
