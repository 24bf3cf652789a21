#include "GameHost.h"

#include "BuildSettings.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "engine/ads/Ads.h"
#include "engine/host/SimulatedHostCalls.h"
#include "host/DesktopHost.h"

namespace {

host::HostTexts gameHostTexts() {
    host::HostTexts t;
    t.rankingTitle = LocalizedString("RANKING_TITLE");
    t.noScores = LocalizedString("RANKING_NO_SCORES");
    t.achievementsTitle = LocalizedString("RANKING_ACHIEVEMENTS");
    t.close = LocalizedString("BTN_TITLE_CLOSE");
    t.sharedAt = LocalizedString("SHARE_SAVED_AT");
    t.shareFailed = LocalizedString("SHARE_NOT_SAVED");
    t.messageCopied = LocalizedString("SHARE_MESSAGE_COPIED");
    // In the order of the game's achievement types.
    const char* const keys[5] = {"ACHIEVEMENT_FIRST_PLAY", "ACHIEVEMENT_SCORE_50", "ACHIEVEMENT_SCORE_100",
                                 "ACHIEVEMENT_SCORE_500", "ACHIEVEMENT_SCORE_1000"};
    for (int i = 0; i < 5; ++i) t.achievements.push_back({settings::kAchievementIds[i], LocalizedString(keys[i])});
    return t;
}

}  // namespace

host::DesktopHostConfig gameHostConfig() {
    host::DesktopHostConfig c;
    c.hostClass = settings::kHostClass;
    c.appVersion = settings::kAppVersion;
    c.designSize = engine::Size(640, 1136);
    c.font = kGameFont;
    c.panelImage = "com_dialog.png";
    c.buttonImage = "btn_common.png";
    c.shareFilePrefix = "solochain";
    c.texts = gameHostTexts;
    return c;
}

GameHost::GameHost()
    : m_desktop(std::make_unique<host::DesktopHost>(gameHostConfig())),
      m_calls(std::make_unique<engine::host::SimulatedHostCalls>()) {
    m_desktop->registerWith(*m_calls);
    engine::host::setCurrentHostCalls(m_calls.get());
    // The ad placeholders stand in for host views too, in the same font.
    engine::ads::setPlaceholderFont(kGameFont);
}

GameHost::~GameHost() {
    if (engine::host::currentHostCalls() == m_calls.get()) engine::host::setCurrentHostCalls(nullptr);
}
