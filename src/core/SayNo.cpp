/*
 * Plays the refusal sound once, then triggers the error animation on whichever animators were
 * given.
 */
#include "core/SayNo.h"

#include "platform/Audio.h"

namespace game {

void SayNo(platform::Animator* control, platform::Animator* lacking) {
    platform::Audio::Current().PlayOneShot(NoSound);
    for (platform::Animator* a : {control, lacking})
        if (a) a->SetTrigger("Error");
}

}  // namespace game
