#pragma once
// What the story player asks of the screens and the application around it:
// the game screen (taps and tab switches honoured, the play and pause
// buttons), the outcome screens, the chapter change of the application, and
// the game-wide sprite lookup. The game screen, the outcome screens and the
// application object implement the interfaces and link themselves here; one
// StoryHost per world. Links are weak: a screen that goes away reads as
// absent, and the story player then goes on without it (a missing chapter
// change or outcome screen is reported).

#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/resources/interface_ref.h"
#include "engine/resources/sprite.h"
#include "engine/resources/template.h"

namespace vela {

// The game screen that holds the chat tab (GameUIComponent).
class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    // Taps on the chat and tab switches are honoured; false while the screen
    // is covered by a fade-out.
    virtual bool interactable() const = 0;
    virtual void SetInteractable(bool value) = 0;
    // Both story buttons pressable or not (off while a choice waits).
    virtual void SetPlayPauseBtnEnable(bool flag) = 0;
};

// The screens an outcome command hands over to.
class IStoryOutcomes {
public:
    virtual ~IStoryOutcomes() = default;
    // EndUIComponent.Show(endId, type, none): type 4 for an ending, 5 for a dream.
    virtual void ShowEnd(int endId, int type) = 0;
    // Dream2UIComponent.Show(endId, type, none): type 13, the dream interlude.
    virtual void ShowDream2(int endId, int type) = 0;
    // The scene manager's move to the death screen.
    virtual void MoveToDeathScene(int endId) = 0;
};

// The application's chapter change (AppMain.ResetChatDataPoc): loads the
// chapter of `nextId` and restarts the chat on it.
class IChapterChange {
public:
    virtual ~IChapterChange() = default;
    virtual void ResetChatDataPoc(int nextId) = 0;
};

class StoryHost {
public:
    // The current world's links.
    static StoryHost& Get();

    orin::InterfaceRef<IGameScreen> gameScreen;
    orin::InterfaceRef<IStoryOutcomes> outcomes;
    orin::InterfaceRef<IChapterChange> chapterChange;

    // AppMain.GetSprite: a sprite by a path-like name whose folder part is
    // ignored; nullptr when no atlas has it (and when no lookup is linked).
    std::function<orin::SpriteRef(std::string_view)> getSprite;

    orin::SpriteRef GetSprite(std::string_view rawName) const;

    // PrefabManager: the chat-cell template of that name (an eChatCellViewPrefab
    // name). Unless another registry is linked, the template of that name in
    // the chat-cell folder of the resources; nullptr (reported) when missing.
    std::function<orin::TemplateRef(std::string_view)> getChatCellTemplate;

    orin::TemplateRef GetChatCellTemplate(std::string_view name) const;
};

}  // namespace vela
