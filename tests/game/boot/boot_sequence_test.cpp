#include <algorithm>

#include "boot_fixture.h"
#include "engine/ui/text.h"
#include "game/core/sand_glass.h"
#include "game/localisation/string_table.h"

namespace vela::boot_test {
namespace {

TEST_F(BootTest, FirstStartReachesTappableTitleInDeviceLanguage) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN);
    EXPECT_EQ(DataManager::Id(), 10000100);
    LoadingUIComponent* title = Title();
    EXPECT_EQ(title->continueText->text(), "タップして続ける");
    EXPECT_TRUE(title->continueText->enabled());
    EXPECT_TRUE(title->loadingIcon->IsPulsing());
    EXPECT_FALSE(title->loadingIcon->IsSpinning());
    EXPECT_FALSE(title->loadingText->gameObject()->activeSelf());
    EXPECT_TRUE(errors.empty()) << Errors();
}

}  // namespace
}  // namespace vela::boot_test
