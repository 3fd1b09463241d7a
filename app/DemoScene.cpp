/*
 * Builds a one-scene showcase of the engine and keeps it moving by itself. BuildDemo registers the
 * scene with its builder, and the builder creates every object and hands the counter label and the
 * spark effect to both balls. From then on DemoBall does the work: it sets the ball rolling,
 * answers a meeting of the balls with count, sparks and sound, and pushes again when the ball gets
 * slow. The balls share one bump count, one label and one spark effect, while the button only
 * updates its own caption.
 */
#include "DemoScene.h"

#include <string>

#include "platform/Audio.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Collider2D.h"
#include "platform/Image.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "platform/TextLabel.h"
#include "platform/Tweens.h"

using namespace platform;

namespace app {

namespace {

// Two balls roll into each other; each bump throws sparks and counts on the label.
class DemoBall final : public Component {
    PLATFORM_COMPONENT(DemoBall)
public:
    Vector2 push{0, 0};
    Ref<TextLabel> counter;
    Ref<ParticleEffect> sparks;
    // Static, so both balls add to one total. A meeting reported to both balls adds 2, which is
    // why the label shows half: a total of 6 reads as "bumps: 3".
    static inline int bumps = 0;

    void OnStart() override {
        if (auto* rb = GetComponent<Rigidbody2D>()) rb->SetVelocity(push);
    }
    void OnContactBegin(const Collision2D& c) override {
        // Only names that start with "ball" count, so touching a crate neither scores nor turns
        // the ball here. A contact without a game object passes this test and is counted.
        if (c.gameObject && c.gameObject->name.rfind("ball", 0) != 0) return;
        ++bumps;
        if (counter) counter->text = "bumps: " + std::to_string(bumps / 2);
        if (sparks) {
            sparks->transform()->SetPosition(transform()->Position());
            sparks->Play();
        }
        Audio::Current().PlayOneShot("meleeHit", 0.6f);
        if (auto* rb = GetComponent<Rigidbody2D>()) rb->SetVelocity(-rb->velocity());
    }
    void OnUpdate() override {
        // Keep them rolling between the crates.
        auto* rb = GetComponent<Rigidbody2D>();
        // The push always points from the ball's own side towards the middle, so a ball that has
        // come to rest by its crate is sent back to meet the other one. The threshold of 0.5 is
        // well under the push speed of 3.
        if (rb && glm::length(rb->velocity()) < 0.5f) rb->SetVelocity(push);
    }
};

GameObject* sprite(Scene& s, const char* name, const char* art, Vector3 pos, Vector2 size, int order = 0) {
    GameObject* o = s.CreateObject(name);
    o->transform()->localPosition = pos;
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(art);
    r->size = size;
    r->sortingOrder = order;
    return o;
}

void build(Scene& s) {
    GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->orthographicSize = 8;

    // Seven tiles 2 wide, centred from x = -6 to 6, cover -7 to 7 without gaps. They get no
    // collider, so they are only a picture, and order -10 keeps them apart from the crates at 0
    // and the balls at 1.
    for (int i = -3; i <= 3; ++i) sprite(s, "ground", "demo_ground", {i * 2.0f, -3.5f, 0}, {2.0f, 2.0f}, -10);

    GameObject* title = s.CreateObject("title");
    title->transform()->localPosition = {0, 5.5f, 0};
    auto* label = title->AddComponent<TextLabel>();
    label->text = "engine demo";
    label->fontSize = 0.9f;
    label->outline = 0.06f;
    // The tween loops without end and could outlast the title, so it holds a Ref instead of the
    // plain pointer. Both the setter and the alive test check that Ref.
    Ref<GameObject> titleRef = title;
    Tweens::Current().Float(
        5.5f, 6.0f, 1.2f,
        [titleRef](float y) {
            if (titleRef) titleRef->transform()->localPosition.y = y;
        },
        TweenOptions{.ease = Ease::InOutSine,
                     .alive = [titleRef] { return static_cast<bool>(titleRef); },
                     .loops = -1,
                     .yoyo = true});

    GameObject* count = s.CreateObject("counter");
    count->transform()->localPosition = {0, 4.2f, 0};
    auto* countLabel = count->AddComponent<TextLabel>();
    countLabel->text = "bumps: 0";
    countLabel->fontSize = 0.55f;
    countLabel->color = Color(1, 0.9f, 0.4f);

    GameObject* fx = s.CreateObject("sparks");
    auto* sparks = fx->AddComponent<ParticleEffect>();
    // The effect must wait for a bump: a ball moves it to its own position first and only then
    // plays it.
    sparks->playOnEnable = false;
    sparks->count = 24;
    sparks->startColor = Color(1, 0.85f, 0.3f);
    sparks->endColor = Color(1, 0.4f, 0.1f, 0);
    sparks->startSize = 0.25f;
    sparks->additive = true;

    // Both halves come from one mirrored layout. The balls start at x = -2 and 2 with radius 0.6,
    // which leaves a gap of 2.8 between them, and each has its crate behind it at 4.2.
    for (int side : {-1, 1}) {
        GameObject* crate = sprite(s, side < 0 ? "crate-left" : "crate-right", "demo_crate",
                                   {side * 4.2f, -1.6f, 0}, {1.6f, 1.6f});
        crate->AddComponent<BoxCollider2D>();
        // The name matters: DemoBall recognises the other ball by the "ball" prefix, so renaming
        // these would stop the counting.
        GameObject* ball = sprite(s, side < 0 ? "ball-left" : "ball-right", "demo_ball",
                                  {side * 2.0f, -1.8f, 0}, {1.2f, 1.2f}, 1);
        auto* rb = ball->AddComponent<Rigidbody2D>();
        (void)rb;
        // Half of the 1.2 sprite size, so the collider matches the drawn circle.
        ball->AddComponent<CircleCollider2D>(0.6f);
        auto* b = ball->AddComponent<DemoBall>();
        // Minus the side aims each ball inwards: the left one gets 3, the right one -3. OnStart
        // reads this value, so it has to run after these assignments and not inside AddComponent.
        b->push = {side * -3.0f, 0};
        b->counter = countLabel;
        b->sparks = sparks;
    }

    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* button = s.CreateObject("button", canvas->transform());
    auto* rt = button->AddComponent<RectTransform>();
    // Both anchors sit on one point, the middle of the bottom edge, so sizeDelta is the button's
    // full size.
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->anchoredPosition = {0, 260};
    rt->sizeDelta = {520, 150};
    auto* img = button->AddComponent<Image>();
    img->sprite = "demo_button";
    auto* btn = button->AddComponent<Button>();
    GameObject* caption = s.CreateObject("caption", button->transform());
    auto* crt = caption->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta make the caption fill the button and
    // follow its size.
    crt->anchorMin = {0, 0};
    crt->anchorMax = {1, 1};
    crt->sizeDelta = {0, 0};
    auto* text = caption->AddComponent<Text>();
    text->text = "Tap me";
    text->fontSize = 64;
    Ref<Text> captionRef = text;
    btn->onClick.AddListener(
        [captionRef] {
            // The count lives as long as the program, not the scene. It goes up inside the caption
            // test, so a tap without a caption is not counted.
            static int taps = 0;
            Audio::Current().PlayOneShot("button");
            if (captionRef) captionRef->text = "Tapped " + std::to_string(++taps);
        },
        btn);
}

}  // namespace

// The path argument is ignored and the result is always true, since nothing is loaded here that
// could fail.
bool BuildDemo(Engine& engine, const std::string&) {
    engine.SetSceneList({{"demo", build}});
    return true;
}

}  // namespace app
