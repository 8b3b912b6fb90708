#pragma once
// The application entry component: it runs the boot sequence from process
// start to the tappable title, the hand-over from the title into the current
// chapter, and the two ways play comes back through it: a chapter change
// (ResetChatDataPoc) and a return to the title (SetCompleteAndReStart). It
// also forwards the device's back key to the game screen. One per scene, on
// the scene's AppMain object, alive for the whole run.
//
// Every boot step runs on the main thread, each started by the completion of
// the one before: steps 1-3 when the object awakes, 4-7 when it starts, then
// the audio controller, the common tables and the title. The story player
// reaches the chapter change, the outcome screens and the sprite lookup
// through the story host, which AppMain links when it awakes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/resources/sprite.h"
#include "game/boot/root_ui_component.h"
#include "game/boot/scene_singleton.h"
#include "game/debug/debug_jump.h"
#include "game/outcomes/i_outcome_flow.h"
#include "game/settings/settings_flow.h"
#include "game/story/story_host.h"

namespace orin {
class FieldMap;
class GameObject;
class SpriteAtlas;
}  // namespace orin

namespace vela {

class FontManager;
class Prefabs;
class Scene;
class SpriteAtlas;

class AppMain : public SceneSingleton<AppMain>,
                public IChapterChange,
                public IStoryOutcomes,
                public IOutcomeFlow,
                public ISettingsFlow,
                public IDebugJump {
public:
    static constexpr std::string_view TagMainCanvas = "MainCanvas";
    static constexpr std::string_view TagSubCanvas = "SubCanvas";
    static constexpr std::string_view TagNotUpdate = "NotUpdate";
    static constexpr std::string_view TagObjectPool = "ObjectPool";
    static constexpr std::string_view TagPopUpRoot = "PopUpRoot";
    // The chapter of the debug tools' generated test chapter.
    static constexpr int TEST_CHAPTER = 99;

    AppMain();
    ~AppMain() override;

    // Scene settings; the boot does not read the two flags.
    bool TEST_MODE = false;
    bool PAUSE = false;
    // The title music's object; taken from the title screen when not set.
    orin::Ref<orin::GameObject> titleBgm;
    // The resource path of the fallback UI atlas of GetSprite.
    std::string uiAtlas = "Atlas/UI";

    // Loads the sprite atlases, then the current chapter, then shows it.
    void NextChapterStart() override;
    // Jumps to story node `id` of another chapter (see the source for the
    // special value 99 and the dropped jumps).
    void ResetChatDataPoc(int id) override;
    // Reloads the auto-saved game data and makes the title tappable again.
    void SetCompleteAndReStart();
    // The developer panel's jump, taken back when the node cannot be reached.
    void JumpToNode(int id, std::function<void(const std::string&)> refused) override;

    // The game-wide sprite lookup: the part of `rawName` after its last "/"
    // in the game's atlases, then in the fallback UI atlas.
    orin::SpriteRef GetSprite(std::string_view rawName);

    // The outcome screens the story hands over to.
    void ShowEnd(int endId, int type) override;
    void ShowDream2(int endId, int type) override;
    void MoveToDeathScene(int endId) override;
    // The way back from the death screen (the scene manager's move).
    void MoveDeathToGameScene() override;
    // The settings sheet's moves (the scene manager's).
    void MoveToTitleScene() override;
    void BeginMoveTitleSceneToGameScene() override;

    FontManager& fontManager() const { return *m_fontManager; }
    Scene& SceneManager() const { return *m_sceneManager; }
    SpriteAtlas& spriteAtlas() const { return *_spriteAtlas; }
    Prefabs& prefabs() const { return *_prefabs; }
    RootUIComponent* rootUIComponent() const;

    // The boot and hand-over steps in the order they ran, by name
    // ("Core.Init", "SoundManager.Init", "DoInitLoadingUI", ...).
    const std::vector<std::string>& bootSteps() const { return m_bootSteps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AppMain"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    orin::Routine InitAudioController();
    void OnAudioControllerLoaded();
    void DoInit();
    void OnCommonTablesLoaded();
    void DoInitLoadingUI();
    void DoChapterLoad();
    void OnChapterLoaded();
    // A jump that cannot be made: reported, and the game screen is left
    // interactable and uncovered.
    void DropJump(int chapter);
    // Moves the story to `id` after a failed start; false when there is no
    // fallback left.
    bool FallBackTo(int id, std::string_view why);
    // The stored chapter's tables could not be read: saving held, the player
    // told, back to the title with the stored position untouched.
    void HoldStory(int chapter);
    void LinkStoryHost();
    void Record(std::string_view step);
    // The developer panel's jump cannot be made: the position from before it
    // comes back; after `stopped` (a chapter load began) its chapter is
    // loaded again.
    void RefuseDebugJump(const std::string& why, bool stopped);

    FontManager* m_fontManager = nullptr;
    std::unique_ptr<Scene> m_sceneManager;
    std::unique_ptr<SpriteAtlas> _spriteAtlas;
    std::unique_ptr<Prefabs> _prefabs;
    orin::Ref<RootUIComponent> _rootUIComponent;
    std::shared_ptr<const orin::SpriteAtlas> m_uiAtlas;
    bool m_uiAtlasTried = false;
    // Fallbacks taken since the last chapter load started from outside.
    int m_fallbacks = 0;
    std::vector<std::string> m_bootSteps;
    // A developer jump under way: where the story was, and whom to tell.
    struct DebugJump {
        int id = 0;
        int fromId = 0;
        int fromTimeLineChatId = 0;
        std::function<void(const std::string&)> refused;
    };
    std::optional<DebugJump> m_debugJump;
};

}  // namespace vela
