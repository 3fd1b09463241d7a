/*
 * Exercises how SkinManager finds a set of sprite names and puts it on a unit's renderers. Dressed
 * builds a unit whose parts start with old_ sprites, while Skin and Chapter build tables whose
 * names carry a tag, so one string tells which chapter, kind and part a sprite came from. Skins
 * are looked up by chapter and character type, or by position in a list. Failed lookups are judged
 * by what they log, so tests that count messages over several cases clear the log before each one.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "presentation/SkinManager.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class Skins : public testing_support::TestWorld {
protected:
    // A unit's renderers; `full` adds the three optional parts.
    SkinManager* Dressed(bool full) {
        GameObject* o = Make("unit");
        auto* m = o->AddComponent<SkinManager>();
        // Makes a child renderer that already shows a sprite, so a part left alone can be told
        // from one that was blanked.
        auto part = [&](const char* name) {
            auto* r = Make(name, o->transform())->AddComponent<SpriteRenderer>();
            r->SetSprite(std::string("old_") + name);
            return r;
        };
        m->head = part("head");
        m->hand = part("hand");
        m->body = part("body");
        m->behindHand = part("behindHand");
        m->headArmor = part("headArmor");
        // Otherwise these three pointers stay unset, and applying a skin has to skip them.
        if (full) {
            m->bodyArmor = part("bodyArmor");
            m->weaponBehind = part("weaponBehind");
            m->weaponFront = part("weaponFront");
        }
        return m;
    }
    // Fills all eight parts, the optional ones too: Skin("p") gives p_head, p_armor and so on.
    static SkinRef Skin(const std::string& tag) {
        auto s = std::make_shared<SkinData>();
        s->name = tag;
        s->head = tag + "_head";
        s->hand = tag + "_hand";
        s->body = tag + "_body";
        s->behindHand = tag + "_behind";
        s->headArmor = tag + "_helmet";
        s->bodyArmor = tag + "_armor";
        s->weaponBehind = tag + "_shield";
        s->weaponFront = tag + "_sword";
        return s;
    }
    // The tag goes in front of the kind, so the melee skin of Chapter("b") is named bmelee.
    static LevelSkinRef Chapter(const std::string& tag) {
        auto c = std::make_shared<LevelSkinData>();
        c->Melee = Skin(tag + "melee");
        c->Shooter = Skin(tag + "shooter");
        c->MeleeMid = Skin(tag + "meleemid");
        c->ShooterMid = Skin(tag + "shootermid");
        c->BossMelee = Skin(tag + "bossmelee");
        c->BossArcher = Skin(tag + "bossarcher");
        c->MegaBoss = Skin(tag + "megaboss");
        c->MegaBossArcher = Skin(tag + "megabossarcher");
        // The slot exists but holds no skin, which is a different case from a kind that has no
        // slot.
        c->FlyingTroop = nullptr;
        return c;
    }
};

TEST_F(Skins, ChapterLookupsWarnForBadChaptersAndKindsWithoutASlot) {
    SkinManager* m = Dressed(true);
    m->chapterSkins = {Chapter("a"), Chapter("b"), Chapter("c")};
    // With three chapters the valid indices are 0 to 2, so these are one past the end and one
    // below the start.
    for (int chapter : {3, -1}) {
        Log::Clear();
        EXPECT_EQ(m->GetSkinFromChapter(chapter, CharacterType::Melee), nullptr);
        EXPECT_EQ(Log::Count(LogLevel::Warning, "Invalid chapter ID."), 1) << chapter;
    }
    // The cast value 99 matches no slot either, and must take the same path as the real kinds that
    // lack one.
    for (CharacterType t : {CharacterType::Archer, CharacterType::RocketLauncher, CharacterType::Healer,
                            static_cast<CharacterType>(99)}) {
        Log::Clear();
        EXPECT_EQ(m->GetSkinFromChapter(1, t), nullptr);
        m->ApplySkinFromChapter(1, t);
        // One warning comes from the lookup and one from the apply.
        EXPECT_EQ(Log::Count(LogLevel::Warning, "Invalid CharacterType."), 2) << static_cast<int>(t);
    }
    EXPECT_EQ(m->head->sprite, "old_head") << "bad lookups change nothing";

    struct Case {
        CharacterType type;
        const char* skin;
    };
    // Chapter 1 is the second table, so the leading b checks the chapter index as well as the slot
    // chosen for each kind.
    const Case cases[] = {
        {CharacterType::Melee, "bmelee"},          {CharacterType::Shooter, "bshooter"},
        {CharacterType::MeleeMid, "bmeleemid"},    {CharacterType::ShooterMid, "bshootermid"},
        {CharacterType::BossMeelee, "bbossmelee"}, {CharacterType::BossArcher, "bbossarcher"},
        {CharacterType::MegaBoss, "bmegaboss"},    {CharacterType::MegaBossArcher, "bmegabossarcher"}};
    for (const Case& c : cases) {
        SkinRef s = m->GetSkinFromChapter(1, c.type);
        ASSERT_TRUE(s) << c.skin;
        EXPECT_EQ(s->name, c.skin);
    }
    Log::Clear();
    EXPECT_EQ(m->GetSkinFromChapter(1, CharacterType::FlyingTroop), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << "an empty slot is returned without a warning";
}

// Covers a unit with all eight parts and one with only the five required ones.
TEST_F(Skins, ApplyingPutsEveryPresentPartOn) {
    SkinManager* full = Dressed(true);
    full->chapterSkins = {Chapter("x")};
    full->ApplySkinFromChapter(0, CharacterType::BossMeelee);
    EXPECT_EQ(full->head->sprite, "xbossmelee_head");
    EXPECT_EQ(full->behindHand->sprite, "xbossmelee_behind");
    EXPECT_EQ(full->weaponFront->sprite, "xbossmelee_sword");
    EXPECT_EQ(full->bodyArmor->sprite, "xbossmelee_armor");

    SkinManager* plain = Dressed(false);
    // The skin also names armor and weapons this unit has no renderers for; they are passed over
    // without a warning.
    plain->InitializeSkin(*Skin("p"));
    EXPECT_EQ(plain->head->sprite, "p_head");
    EXPECT_EQ(plain->hand->sprite, "p_hand");
    EXPECT_EQ(plain->body->sprite, "p_body");
    EXPECT_EQ(plain->behindHand->sprite, "p_behind");
    EXPECT_EQ(plain->headArmor->sprite, "p_helmet");
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);

    // A changed copy of a skin, applied while the helmet still shows p_helmet, so the empty result
    // proves the part was written and not skipped.
    auto bare = std::make_shared<SkinData>(*Skin("q"));
    bare->headArmor.clear();
    plain->InitializeSkin(*bare);
    EXPECT_EQ(plain->headArmor->sprite, "") << "an empty sprite empties the part";
}

// Unlike GetSkinFromChapter, which returns an empty slot silently, applying one warns and clears
// the old sprites.
TEST_F(Skins, AnEmptyChapterSlotBlanksEveryPartAndWarnsOnce) {
    SkinManager* m = Dressed(true);
    m->chapterSkins = {Chapter("x")};
    m->ApplySkinFromChapter(0, CharacterType::FlyingTroop);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Selected SkinData is null for the given CharacterType."), 1);
    // Counts warnings of any text; together with the line above, it rules out a second, different
    // one.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
    for (SpriteRenderer* r :
         {m->head.get(), m->hand.get(), m->body.get(), m->behindHand.get(), m->headArmor.get(),
          m->bodyArmor.get(), m->weaponBehind.get(), m->weaponFront.get()})
        EXPECT_EQ(r->sprite, "");
}

TEST_F(Skins, SwitchSkinByPosition) {
    SkinManager* m = Dressed(false);
    m->skins = {Skin("a"), nullptr};
    m->SwitchSkin(0);
    EXPECT_EQ(m->head->sprite, "a_head");
    // Index 1 is in range but holds null, 2 is one past the end and -1 is below the start; all
    // three give the same warning.
    for (int bad : {1, 2, -1}) {
        Log::Clear();
        m->SwitchSkin(bad);
        EXPECT_EQ(Log::Count(LogLevel::Warning, "Invalid skin index or missing SkinData in array."), 1)
            << bad;
    }
    // The rejected switches leave the skin from position 0 on.
    EXPECT_EQ(m->head->sprite, "a_head");
}

TEST_F(Skins, AMissingChapterTableIsAContentFault) {
    SkinManager* m = Dressed(false);
    // Index 1 is in range but its table is null, which is logged as an error, where an index out
    // of range gives only a warning.
    m->chapterSkins = {Chapter("a"), nullptr};
    EXPECT_EQ(m->GetSkinFromChapter(1, CharacterType::Melee), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Chapter 1 has no skin table."), 1);
}

}  // namespace
