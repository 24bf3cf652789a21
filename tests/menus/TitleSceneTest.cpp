/*
 * Runs the title scene through its timeline and checks what is shown, what can be pressed and
 * which events are recorded at given scene times. The menu is revealed at 2.25 s, its row of
 * buttons grows from 2.5 s, a travelling icon appears at 4 s and banners drop at 9, 21.5 and 34 s.
 * Tests open a title with a fixed seed and step frames up to the moment of interest, and time only
 * moves forward, so checks must stand in time order. For the icon, a small model computes the
 * expected position from the same moves. A tap itself takes two frames, which matters close to a
 * boundary.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "TitleFixture.h"
#include "app/Encription.h"
#include "engine/audio/Audio.h"
#include "engine/files/Settings.h"
#include "engine/render/Sprite.h"
#include "menus/CreditDialog.h"
#include "menus/ManualDialog.h"

namespace {

using engine::Button;
using engine::Node;
using engine::Vec2;

class TitleScene_ : public TitleFixture {
protected:
    // The buttons in screen order from left to right; other tests rely on the indexes, such as
    // row[3] for the sound button.
    struct Menu {
        Button* start = nullptr;
        std::vector<Button*> row;  // ranking, rules, credit, sound
    };
    // Looks the buttons up by image, so a missing one is null in its place and the row still has
    // four entries.
    static Menu menu(const TitleScene* title) {
        Menu m;
        m.start = button(title, "btn_start.png");
        for (const char* image : {"btn_ranking.png", "btn_manual.png", "btn_credit.png"})
            m.row.push_back(button(title, image));
        // The sound button carries one of two images depending on the stored setting, so both are
        // tried.
        Button* sound = button(title, "btn_sound_on.png");
        m.row.push_back(sound ? sound : button(title, "btn_sound_off.png"));
        return m;
    }
    // The gloom tiles, in the order in which they were added to the title.
    static std::vector<Node*> tiles(const TitleScene* title) { return withImage(title, "donyori.png"); }
};

TEST_F(TitleScene_, NothingCanBePressedBeforeTheRevealWhicheverTheRandomDurations) {
    launch();
    // One entry per seed: the vertical scales of the tiles at 1.0 s, where differing durations
    // show up as differing scales.
    std::vector<std::vector<float>> swellsPerSeed;
    for (uint32_t seed : {1u, 7u, 42u, 2024u, 99999u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TitleScene* title = openTitle(seed);
        ASSERT_NE(nullptr, title);
        const Menu m = menu(title);
        ASSERT_NE(nullptr, m.start);
        for (Button* b : m.row) ASSERT_NE(nullptr, b);
        // The same node is kept for the whole run, because the reveal changes its image and not
        // the node.
        Node* logo = childWithImage(title, "title_old_jp.png");
        ASSERT_NE(nullptr, logo);

        // Up to the frame before 2.25 s: the old logo, nothing hittable.
        while (now() < 2.25 - 1e-9) {
            // 2.25 s is frame 135. The step that reaches it leaves the loop before the checks, so
            // these run on frames 1 to 134; the small margin absorbs rounding in the division by
            // 60.
            step();
            if (now() > 2.25 - 1e-9) break;
            ASSERT_EQ("title_old_jp.png", logo->getImageName()) << "at " << now() << " s";
            ASSERT_FALSE(m.start->hitTest(centre(m.start))) << "start at " << now() << " s";
            for (Button* b : m.row) ASSERT_FALSE(b->hitTest(b->getPosition())) << b->getImage() << " at " << now();
            // True once per seed, at frame 60.
            if (std::fabs(now() - 1.0) < 1e-9) {
                std::vector<float> swells;
                for (Node* tile : tiles(title)) swells.push_back(tile->getScaleY());
                swellsPerSeed.push_back(swells);
            }
        }
        // The frame that reaches 2.25 s reveals the menu.
        EXPECT_NEAR(2.25, now(), 1e-9);
        // The pointer taken before the reveal now shows the new logo.
        EXPECT_EQ("title_jp.png", logo->getImageName());
        EXPECT_TRUE(m.start->isVisible());
        EXPECT_TRUE(m.start->isEnabled());
        for (Button* b : m.row) EXPECT_TRUE(b->isEnabled()) << b->getImage();
        EXPECT_NE(nullptr, labelShowing(title, "ver " + std::string(settings::kAppVersion)));

        // Whatever durations were drawn, the tiles must have settled at their normal size by now.
        at(3.5);
        for (Node* tile : tiles(title)) {
            EXPECT_FLOAT_EQ(1.0f, tile->getScaleX());
            EXPECT_FLOAT_EQ(1.0f, tile->getScaleY());
        }
    }
    // The durations are drawn afresh: different seeds give different swells.
    ASSERT_EQ(5u, swellsPerSeed.size());
    // Asks only that the five seeds do not all agree; a chance match between two of them is
    // allowed.
    EXPECT_FALSE(std::all_of(swellsPerSeed.begin(), swellsPerSeed.end(),
                             [&](const std::vector<float>& s) { return s == swellsPerSeed.front(); }));
}

TEST_F(TitleScene_, EarlyTapsDoNothingAndTheRowCanFirstBeHitAsItGrows) {
    launch();
    TitleScene* title = openTitle(3);
    const Menu m = menu(title);

    // Five taps of two frames each run from frame 120 to 130, which still lies before the reveal
    // at frame 135.
    at(2.0);
    for (Button* b : m.row) tap(b->getPosition());
    tap(m.start->getPosition());
    // The log has not been cleared since the title opened, so the title's own call may already be
    // in it; a button sound may not.
    EXPECT_TRUE(sounds().empty() || sounds() == std::vector<std::string>{"se_title_call.mp3"});
    EXPECT_EQ(0, hostCalls("sendEvent"));
    EXPECT_EQ(title, runningTitle());

    // Enabled at 2.25 s but still at scale 0 until they grow from 2.5 s.
    struct Case {
        // Times must rise from case to case, since at() cannot go back. The start button can be
        // hit from 2.25 s, the row only once its scale has left 0: not at 2.5 s, but at 2.55 s,
        // three frames later.
        double t;
        bool start, row;
    } cases[] = {{2.25, true, false}, {2.4, true, false}, {2.5, true, false}, {2.55, true, true}, {2.75, true, true}};
    for (const auto& c : cases) {
        at(c.t);
        EXPECT_EQ(c.start, m.start->hitTest(m.start->getPosition())) << "start at " << c.t;
        for (Button* b : m.row) EXPECT_EQ(c.row, b->hitTest(b->getPosition())) << b->getImage() << " at " << c.t;
    }
    // The four stand in one row centred on the window, 1.5 ranking widths apart.
    const float rw = m.row[0]->getSize().width;
    for (size_t i = 0; i < m.row.size(); ++i) {
        EXPECT_FLOAT_EQ(m.row[0]->getPositionY(), m.row[i]->getPositionY());
        // 320 is half the default width of 640. The offsets are -2.25, -0.75, 0.75 and 2.25
        // ranking widths, which puts the gap between neighbours at 1.5.
        EXPECT_FLOAT_EQ(320 + (static_cast<float>(i) - 1.5f) * 1.5f * rw, m.row[i]->getPositionX());
    }
    // y points up, so the row stands below the start button.
    EXPECT_LT(m.row[0]->getPositionY(), m.start->getPositionY());
}

// Takes each button through a release elsewhere, which must do nothing, and then a real tap, whose
// sound, analytics count and effect are checked.
TEST_F(TitleScene_, ButtonsActOnReleaseWithTheirSoundAndEvent) {
    struct Case {
        const char* image;
        const char* sound;
        int events;  // analytics button events
    } cases[] = {
        {"btn_manual.png", "se_rule.mp3", 1},
        {"btn_credit.png", "se_credit.mp3", 1},
        {"btn_ranking.png", "se_ranking.mp3", 1},
        {"btn_start.png", "se_start.mp3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        launch();  // afresh: the leaderboard overlay and the game scene outlive the title
        TitleScene* title = openTitle(11);
        at(3.0);
        // Removes the title call and the opening's other events, so that only the button's own
        // remain.
        clearEvents();
        Button* b = button(title, c.image);
        ASSERT_NE(nullptr, b);

        // Released elsewhere: nothing.
        down(b->getPosition());
        step();
        // Near the top left corner of the 640 by 1136 window, away from the buttons.
        up(Vec2(5, 1130));
        step();
        EXPECT_TRUE(sounds().empty());

        tap(b->getPosition());
        step();
        EXPECT_EQ(std::vector<std::string>{c.sound}, sounds());
        EXPECT_EQ(c.events, hostCalls("sendEvent"));
        const std::string image = c.image;
        if (image == "btn_manual.png" || image == "btn_credit.png") {
            Node* dialog = image == "btn_manual.png" ? static_cast<Node*>(childOfType<ManualDialog>(title))
                                                     : static_cast<Node*>(childOfType<CreditDialog>(title));
            ASSERT_NE(nullptr, dialog);
            // One above the gloom tiles, which are drawn at 99, so the dialog covers them too.
            EXPECT_EQ(100, dialog->getDrawOrder());
            // The dialog takes every touch; the opening goes on beneath it.
            clearEvents();
            // The row includes the sound button and the button that opened the dialog; neither may
            // answer.
            for (Button* other : menu(title).row) tap(other->getPosition());
            EXPECT_TRUE(sounds().empty());
            // The icon appears at 4.0 s, so finding it shows that the title's timeline was not
            // held up by the dialog.
            at(4.1);
            EXPECT_NE(nullptr, childWithImage(title, "icon_kuremaru.png"));
        } else if (image == "btn_ranking.png") {
            EXPECT_EQ(1, hostCalls("showScores"));
        } else {
            // The title has been replaced, so its pointer is of no more use here; only the current
            // scene is asked.
            EXPECT_EQ(nullptr, runningTitle());
            EXPECT_STREQ("MainScene", engine::Director::getInstance()->getCurrentScene()->getChildren().front()->getTypeName());
        }
    }
}

TEST_F(TitleScene_, SoundToggleSoundImageAndStoredValue) {
    launch();
    ASSERT_TRUE(app().getIsMusic());
    TitleScene* title = openTitle(5);
    at(3.0);
    // Reads the settings anew on each call. The default is true, so a false result can only come
    // from a value that was really stored.
    auto storedFlag = [] { return testsupport::storedSettings().getBool(USER_DEFAULT_IS_MUSIC, true); };
    // The pointer stays good through the taps below: toggling changes the image of this button and
    // does not replace it.
    Button* sound = menu(title).row[3];
    ASSERT_EQ("btn_sound_on.png", sound->getImage());

    clearEvents();
    tap(sound->getPosition());
    EXPECT_TRUE(sounds().empty()) << "turning the sound off plays nothing";
    EXPECT_EQ("btn_sound_off.png", sound->getImage());
    EXPECT_EQ(0.0f, engine::Audio::getInstance()->getEffectsVolume());
    EXPECT_FALSE(storedFlag());

    clearEvents();
    tap(sound->getPosition());
    // Turning the sound on does play something, unlike turning it off, so the player hears the
    // change.
    EXPECT_EQ(std::vector<std::string>{"se_soundon.mp3"}, sounds());
    EXPECT_EQ("btn_sound_on.png", sound->getImage());
    EXPECT_EQ(1.0f, engine::Audio::getInstance()->getEffectsVolume());
    EXPECT_TRUE(storedFlag());

    // Off again: the next title shows the stored state, and its title call
    // is played at volume 0.
    tap(sound->getPosition());
    // openTitle() clears the log before it creates the scene, so only the new title's sounds are
    // counted below.
    TitleScene* next = openTitle(6);
    EXPECT_NE(nullptr, button(next, "btn_sound_off.png"));
    EXPECT_EQ(nullptr, button(next, "btn_sound_on.png"));
    at(0.7);
    const auto calls = events("sound");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("se_title_call.mp3", calls[0].field("file"));
    // The call is still made while the sound is off; it is silenced by its volume and not left
    // out.
    EXPECT_EQ(0.0, std::stod(calls[0].field("volume")));
}

TEST_F(TitleScene_, InterstitialOnlyWhenEnteredFromAResult) {
    launch();
    // The flag is both repeated and alternated, so a value carried over from an earlier visit, or
    // an ad shown only the first time, would be noticed.
    for (bool fromResult : {false, true, true, false, true}) {
        openTitle(1, fromResult);
        // The scene starts running with the next frame, so nothing could be counted without this
        // step.
        step();
        int interstitials = 0;
        // Adds 1 for a matching call and 0 for others. The log starts empty with each openTitle(),
        // so the sum is for this visit alone.
        for (const auto& e : events("ads")) interstitials += e.field("call") == "showInterstitial";
        EXPECT_EQ(fromResult ? 1 : 0, interstitials) << "fromResult " << fromResult;
        EXPECT_EQ(1, hostCalls("sendScreen")) << "one screen event per visit";
    }
}

TEST_F(TitleScene_, GloomTilesSpanTheWindow) {
    // Tiles are 128 units wide at content scale 1.
    struct Case {
        // n is the width divided by 128, rounded down. At 700 that is 5, which gives 6 tiles, the
        // first at (640 - 700) / 2 = -30; at 100 it is 0, which leaves one tile at -50.
        float width;
        size_t tiles;   // n + 1
        float firstX;   // (n * 128 - W) / 2
    } cases[] = {
        {640, 6, 0},     // exactly 5 tiles wide
        {384, 4, 0},     // exactly 3
        {700, 6, -30},
        {100, 1, -50},   // narrower than one tile
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        // The window size is fixed at launch, so each width needs a game of its own.
        launch(c.width, 1136);
        // Set before the title is created, so that its tiles are measured and placed at this
        // scale.
        engine::Director::getInstance()->setPixelScale(1.0f);
        TitleScene* title = openTitle(8);
        const auto row = tiles(title);
        ASSERT_EQ(c.tiles, row.size());
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_FLOAT_EQ(c.firstX + 128.0f * static_cast<float>(i), row[i]->getPositionX());
            // The anchor is the tile's top left corner, so the top edge lies 64 above the window.
            EXPECT_FLOAT_EQ(1136 + 64, row[i]->getPositionY());
            EXPECT_EQ(Vec2(0, 1), row[i]->getAnchorPoint());
            EXPECT_EQ(99, row[i]->getDrawOrder());
        }
    }
}

// The icon's path as the moves compose: its start, plus the bob, plus each
// leg's share of its own displacement, which is measured from wherever the
// icon stands when that leg begins.
class IconModel {
public:
    // ih is the icon's height, from which the vertical distances are taken; stopsX must hold three
    // positions, one for each leg.
    IconModel(float ih, const std::vector<float>& stopsX) : m_ih(ih), m_stops(stopsX) {}
    // tau: seconds since the promotion began.
    Vec2 at(double tau) const {
        Vec2 p(0, 0.7f * m_ih);
        p.y += bob(tau);
        // The legs begin at 0, 7.5 and 15 s and last 5, 10 and 15 s, so they end at 5, 17.5 and 30
        // s. The last begins while the second is still under way, and for 2.5 s both shares grow
        // together.
        for (int i = 0; i < 3; ++i) {
            const double begin = 7.5 * i, length = 5.0 * (i + 1);
            // Also what ends the recursion: legDelta(i) asks for the position at the moment leg i
            // begins, and there only earlier legs are counted.
            if (tau <= begin) continue;
            // Held at 1 after the leg's end, so a finished leg keeps its whole displacement.
            const float share = static_cast<float>(std::min(1.0, (tau - begin) / length));
            const Vec2 d = legDelta(i);
            p.x += share * d.x;
            p.y += share * d.y;
        }
        return p;
    }

private:
    // A triangle wave with a period of 2 s and a height of a quarter of the icon: 0 at 0 s, 0.125
    // ih at 0.5 s, 0.25 ih at 1 s, and back to 0 at 2 s.
    float bob(double tau) const {
        const double phase = std::fmod(tau, 2.0);
        const double up = phase < 1 ? phase : 2 - phase;
        return static_cast<float>(0.25 * m_ih * up);
    }
    Vec2 legDelta(int i) const {
        // The start includes the bob. Leg 1 begins at 7.5 s, when the bob stands at 0.125 ih, so
        // its vertical displacement is -0.125 ih. Leg 2 begins with leg 1 at 0.75 of its way; the
        // remaining quarter is still added afterwards, so the icon ends a quarter of the first gap
        // between stops beyond the last stop.
        const Vec2 from = at(7.5 * i);
        return Vec2(m_stops[i] - from.x, 0.7f * m_ih - from.y);
    }
    float m_ih;
    std::vector<float> m_stops;
};

TEST_F(TitleScene_, IconTravelsByTheComposedMovesAndBannersLandOnTheStops) {
    launch();
    TitleScene* title = openTitle(4);
    const Menu m = menu(title);
    std::vector<float> stops;
    // Each stop lies midway between two neighbouring buttons, so four buttons give three stops:
    // 1.5 ranking widths left of the centre, the centre itself, and the same to the right.
    for (int i = 0; i < 3; ++i) stops.push_back((m.row[i]->getPositionX() + m.row[i + 1]->getPositionX()) / 2);

    at(3.95);
    EXPECT_EQ(nullptr, childWithImage(title, "icon_kuremaru.png"));
    at(4.0 + kFrame);
    auto* icon = dynamic_cast<engine::Sprite*>(childWithImage(title, "icon_kuremaru.png"));
    ASSERT_NE(nullptr, icon);
    EXPECT_TRUE(icon->isMirroredX());
    const float ih = icon->getSize().height;
    const IconModel model(ih, stops);

    const char* banners[3] = {"ad_pebblerun.png", "ad_tintflip.png", "ad_inkstrip.png"};
    for (int i = 0; i < 3; ++i) {
        // The promotion begins at 4 s, so these are 5, 17.5 and 30 s into it, the moments at which
        // the three legs end.
        const double drop = 9.0 + 12.5 * i;  // 9, 21.5, 34
        at(drop);
        const Vec2 expected = model.at(drop - 4.0);
        EXPECT_NEAR(expected.x, icon->getPositionX(), 1.5) << "at " << drop << " s";
        EXPECT_NEAR(expected.y, icon->getPositionY(), 1.5) << "at " << drop << " s";

        at(drop + 0.1);
        Button* banner = button(title, banners[i]);
        ASSERT_NE(nullptr, banner) << banners[i];
        at(drop + 1.6);
        // Banners land on the stop itself, even where the icon that drops them is displaced by its
        // bob or its overlapping legs.
        EXPECT_NEAR(stops[i], banner->getPositionX(), 1e-3);
        EXPECT_NEAR(0.7f * ih, banner->getPositionY(), 0.5);
        EXPECT_FLOAT_EQ(1.0f, banner->getScaleX());
        EXPECT_EQ(30, banner->getDrawOrder());
    }
}

TEST_F(TitleScene_, BannersIgnoreTapsForTheirFirstStretchThenOpenTheirApp) {
    launch();
    TitleScene* title = openTitle(9);
    const char* banners[3] = {"ad_pebblerun.png", "ad_tintflip.png", "ad_inkstrip.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(banners[i]);
        const double drop = 9.0 + 12.5 * i;
        at(drop + 0.05);
        Button* banner = button(title, banners[i]);
        ASSERT_NE(nullptr, banner);
        // Cleared once per banner, so the list below covers all the early taps together.
        clearEvents();
        // Wherever it is while it jumps and grows, it does not open yet.
        for (double t : {drop + 0.5, drop + 1.0, drop + 1.1}) {
            at(t);
            EXPECT_EQ(0, banner->getDrawOrder()) << "at " << t;
            // The centre is computed again for each tap, because the banner is moving and growing.
            tap(centre(banner));
        }
        EXPECT_TRUE(urls().empty());

        at(drop + 1.2);
        tap(centre(banner));
        // One address only, so the early taps were dropped and not kept for later. The addresses
        // are in the order in which the banners appear.
        EXPECT_EQ(std::vector<std::string>{settings::kStoreApp[i]}, urls());
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(0, hostCalls("sendEvent"));
    }
}

}  // namespace
