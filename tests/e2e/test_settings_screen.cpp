// The settings a player adds to the game's own: the volume slider and the large interface, both kept
// over a restart, and a large interface that never runs a panel off the screen or into another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/UIBuilder.h"
#include "core/TutorialManager.h"
#include "e2e/GameKit.h"
#include "economy/PowerUpContainer.h"
#include "platform/Slider.h"
#include "platform/Toggle.h"
#include "presentation/InterfaceScale.h"

namespace e2e {
namespace {

class SettingsScreen : public PlayerGame {
protected:
    static constexpr const char* Card = "Screens/Settings/SettingsScreen/Card";

    ScreenRect Rect(const std::string& path) {
        GameObject* o = Find(path);
        return o ? o->GetComponent<RectTransform>()->Rect() : ScreenRect{};
    }
    static bool Inside(const ScreenRect& r, const ScreenRect& zone) {
        return r.min.x >= zone.min.x - 0.01f && r.min.y >= zone.min.y - 0.01f &&
               r.max.x <= zone.max.x + 0.01f && r.max.y <= zone.max.y + 0.01f;
    }
    // At least `gap` canvas units of screen between them, across or up and down.
    static bool Apart(const ScreenRect& a, const ScreenRect& b, float gap) {
        return a.max.x + gap <= b.min.x || b.max.x + gap <= a.min.x || a.max.y + gap <= b.min.y ||
               b.max.y + gap <= a.min.y;
    }
    // A press at `from` of the row's slider track (0 its left end, 1 its right), dragged to `to`.
    void Slide(float from, float to, const char* row = "Volume") {
        const ScreenRect track = Rect(std::string(Card) + "/" + row + "/Slider/HandleArea");
        auto at = [track](float f) { return Vector2(track.min.x + f * track.Size().x, track.Centre().y); };
        const Vector2 a = at(from), b = at(to);
        fingers.push_back([a](Input& in) { in.InjectPointerDown(a); });
        for (int i = 1; i <= 4; ++i) {
            const Vector2 p = a + (b - a) * (i / 4.f);
            fingers.push_back([p](Input& in) { in.InjectPointerMove(p); });
        }
        fingers.push_back([b](Input& in) { in.InjectPointerUp(b); });
        Step(7);
    }
    Slider* Volume() { return Find(std::string(Card) + "/Volume/Slider")->GetComponent<Slider>(); }
};

TEST_F(SettingsScreen, ThePrivacyPolicyAndTermsOfUseAreReadInTheGameAndBackLeadsToTheSwitches) {
    ASSERT_TRUE(loaded);
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    const std::string page = "Screens/Settings/SettingsScreen/PageCard";
    struct Case {
        const char* button;
        const char* title;
        const char* says;
    };
    for (const Case c :
         {Case{"PrivacyButton", "Privacy policy", "collects no personal information and sends nothing"},
          Case{"TermsButton", "Terms of use", "provided as it is, without any warranty"}}) {
        SCOPED_TRACE(c.button);
        Tap(std::string(Card) + "/Pages/" + c.button);
        ASSERT_TRUE(Find(page)->activeSelf());
        EXPECT_FALSE(Find(Card)->activeSelf()) << "the page takes the card's place";
        EXPECT_EQ(Text(page + "/Title"), c.title);
        EXPECT_NE(Text(page + "/Body").find(c.says), std::string::npos) << Text(page + "/Body");
        EXPECT_TRUE(Inside(Rect(page + "/Body"), Rect(page))) << "the text stays on its card";
        Tap(page + "/BackButton");
        EXPECT_FALSE(Find(page)->activeSelf());
        EXPECT_TRUE(Find(Card)->activeSelf());
    }
    // Closed on its page, the screen opens on its switches again.
    Tap(std::string(Card) + "/Pages/PrivacyButton");
    Settings()->Close();
    Settings()->Open();
    EXPECT_TRUE(Find(Card)->activeSelf());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

TEST_F(SettingsScreen, TheVolumeSliderSetsThePlayersLevelUnderTheSoundSwitchAndIsKept) {
    ASSERT_TRUE(loaded);
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    EXPECT_FLOAT_EQ(Volume()->value(), 1) << "a new player hears everything";
    Slide(0.5f, 0.25f);
    EXPECT_NEAR(store.GetFloat("Volume", -1), 0.25f, 0.01f);
    EXPECT_NEAR(audio.PlayerVolume(), 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 1) << "the sound switch's own volume is untouched";
    Slide(0.25f, 1.4f);  // past the end
    EXPECT_FLOAT_EQ(store.GetFloat("Volume", -1), 1);
    Slide(0.9f, 0.3f);

    // Sound off and on again: the switch mutes, the player's level stays where it was.
    Tap(std::string(Card) + "/Sound/Switch");
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
    Tap(std::string(Card) + "/Sound/Switch");
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 1);
    EXPECT_NEAR(audio.PlayerVolume(), 0.3f, 0.01f);

    audio.SetPlayerVolume(1);  // as a new process starts
    Launch();
    EXPECT_NEAR(audio.PlayerVolume(), 0.3f, 0.01f) << "from the level's first frame";
    Tap("Canvas/StartUI/SettingsButton");
    EXPECT_NEAR(Volume()->value(), 0.3f, 0.01f);

    // All the way down: a battle asks for its sounds and none is heard.
    Slide(0.3f, -0.5f);
    EXPECT_FLOAT_EQ(store.GetFloat("Volume", -1), 0);
    Tap(std::string(Card) + "/DoneButton");
    const int heard = audio.AudibleCount();
    StartBattle();
    Hold(5);
    EXPECT_EQ(audio.AudibleCount(), heard);
}

TEST_F(SettingsScreen, TheMusicSliderSetsTheMusicsOwnLevelUnderTheSoundSwitchAndIsKept) {
    ASSERT_TRUE(loaded);
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    Slide(0.5f, 0.4f, "MusicVolume");
    EXPECT_NEAR(store.GetFloat("MusicVolume", -1), 0.4f, 0.01f);
    EXPECT_NEAR(audio.MusicVolume(), 0.4f, 0.01f);
    EXPECT_FLOAT_EQ(audio.PlayerVolume(), 1) << "the effects keep their level";
    EXPECT_NEAR(audio.MusicLevel(), 0.4f, 0.01f);
    Tap(std::string(Card) + "/Sound/Switch");
    EXPECT_FLOAT_EQ(audio.MusicLevel(), 0) << "sound off silences the music too";
    Tap(std::string(Card) + "/Sound/Switch");
    EXPECT_NEAR(audio.MusicLevel(), 0.4f, 0.01f);

    audio.SetMusicVolume(1);  // as a new process starts
    Launch();
    EXPECT_NEAR(audio.MusicVolume(), 0.4f, 0.01f) << "from the level's first frame";
    EXPECT_EQ(audio.MusicClip(), "graveyard") << "level 1 plays its chapter's theme from the start panel";
}

// The top bar's three groups, every modal card of a level and the settings screen itself, drawn at
// the normal and the large size: each stays on the screen (a modal inside the zone under the top
// bar) and the top bar's groups keep a finger's gap between them (about 10 px on a phone). With the switch on
// the top bar is 1.25 times as large.
TEST_F(SettingsScreen, TheLargeInterfaceGrowsWhatFitsAndRunsNothingOffTheScreen) {
    ASSERT_TRUE(loaded);
    TutorialManager::SetTutorialIndex(1);
    Drawing drawing(engine);
    ASSERT_TRUE(drawing.ok);
    const std::vector<std::string> topBar = {"CoinCanvas/CoinBalance", "HUD/WaveDisplay", "HUD/TopRight"};
    const char* const modals[] = {"Canvas/StartUI/Card", Card, "Screens/PauseMenu/PauseScreen/Card",
                                  "Canvas/Offer/Card", "Screens/WinPanel/Card"};
    std::vector<ScreenRect> normalBar, largeBar;
    std::vector<ScreenRect> normalModals, largeModals;

    auto measure = [&](std::vector<ScreenRect>& bar, std::vector<ScreenRect>& cards, const char* size) {
        Launch();
        bar.clear();
        cards.clear();
        auto modal = [&](const char* path) {
            const ScreenRect r = Rect(path);
            EXPECT_TRUE(Inside(r, ui::ModalZone)) << size << " " << path << " " << r.min.x << "," << r.min.y
                                                  << " " << r.max.x << "," << r.max.y;
            cards.push_back(r);
            drawing.Shot(std::string(size) + "-" + Find(path)->transform()->Parent()->gameObject()->name);
        };
        modal("Canvas/StartUI/Card");
        Tap("Canvas/StartUI/SettingsButton");
        modal(Card);
        Tap(std::string(Card) + "/DoneButton");
        StartBattle();
        gm->enemyCastle->IncreaseMaxHealthByValue(100000);
        Hold(2);
        for (const std::string& group : topBar) {
            bar.push_back(Rect(group));
            EXPECT_TRUE(Inside(bar.back(), ScreenRect::Full())) << size << " " << group;
        }
        for (std::size_t i = 0; i < bar.size(); ++i)
            for (std::size_t j = i + 1; j < bar.size(); ++j)
                EXPECT_TRUE(Apart(bar[i], bar[j], 30)) << size << " " << topBar[i] << " and " << topBar[j];
        drawing.Shot(std::string(size) + "-battle");
        Tap("HUD/TopRight/PauseButton");
        modal("Screens/PauseMenu/PauseScreen/Card");
        Key(SDLK_ESCAPE);
        auto* offer = dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get());
        ASSERT_TRUE(HoldUntil(90, [&] { return offer->IsOpen(); }));
        StepSeconds(1);
        modal("Canvas/Offer/Card");
        gm->BattleOver(false);
        StepSeconds(0.5f);
        modal("Screens/WinPanel/Card");
    };

    measure(normalBar, normalModals, "normal");
    // The level the win stored brings a new card; its moment is not what is measured here.
    store.SetInt("UnlockShown_archer", 1);
    Tap("Screens/WinPanel/Card/ReplayButton");
    StepSeconds(0.8f);
    canvas = CanvasData::Instance();
    Tap("Canvas/StartUI/SettingsButton");
    Tap(std::string(Card) + "/LargeInterface/Switch");
    EXPECT_EQ(store.GetInt("LargeInterface", -1), 1);
    Step();
    EXPECT_FLOAT_EQ(Find("Screens/Settings/SettingsScreen")->GetComponent<InterfaceScale>()->Applied(), 1.25f)
        << "the screen the switch is on grows at once";

    measure(largeBar, largeModals, "large");  // a new launch: the choice was kept
    // The corners grow the whole way; the wave display between them as far as leaves the gaps.
    EXPECT_NEAR(largeBar[0].Size().x, normalBar[0].Size().x * 1.25f, 0.01f) << topBar[0];
    EXPECT_GE(largeBar[1].Size().x, normalBar[1].Size().x * 1.1f) << topBar[1];
    EXPECT_NEAR(largeBar[2].Size().x, normalBar[2].Size().x * 1.25f, 0.01f) << topBar[2];
    for (std::size_t i = 0; i < largeModals.size(); ++i)
        EXPECT_GE(largeModals[i].Size().x, normalModals[i].Size().x) << modals[i];
    EXPECT_NEAR(largeModals[1].Size().x, normalModals[1].Size().x * 1.25f, 0.01f)
        << "settings grow the whole way";
    EXPECT_NEAR(largeModals[2].Size().x, normalModals[2].Size().x * 1.25f, 0.01f)
        << "so does the pause screen";

    // Off again: everything as it was.
    Tap("Screens/WinPanel/Card/ReplayButton");
    StepSeconds(0.8f);
    canvas = CanvasData::Instance();
    Tap("Canvas/StartUI/SettingsButton");
    Tap(std::string(Card) + "/LargeInterface/Switch");
    Tap(std::string(Card) + "/DoneButton");
    const ScreenRect start = Rect("Canvas/StartUI/Card");
    EXPECT_EQ(start.min, normalModals[0].min);
    EXPECT_EQ(start.max, normalModals[0].max);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace e2e
