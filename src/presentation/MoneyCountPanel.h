#pragma once
// The bonus labels of the interface, used in turn: each request takes the next label and puts it at
// the back again, so a label still showing is reused when its turn comes.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vector.h"
#include "pooling/RingQueue.h"
#include "presentation/Bonus.h"

namespace game {

class MoneyCountPanel : public platform::Component {
    PLATFORM_COMPONENT(MoneyCountPanel)
public:
    struct bonusQueue {
        RingQueue<platform::Ref<Bonus>> bonusUIs;
        std::vector<platform::Ref<Bonus>> bonuses;

        // Fills the queue with `bonuses` in order (a second call starts it afresh).
        void init();
        // The next label, with a random spread; with no label left nothing shows.
        void playbonus(float moneyvalue, const platform::Vector3& pos);
        // The next label at `pos` exactly; `m` is not consulted.
        void playbonus(float moneyvalue, const platform::Vector3& pos, bool m);

    private:
        Bonus* Next();
    };

    bonusQueue BonusQueue;

protected:
    void OnCreate() override;
};

}  // namespace game
