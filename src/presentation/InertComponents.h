#pragma once
// Components without behaviour, kept so that scene objects may carry them, and a zip utility whose
// operations do nothing.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace game {

class WeaponSim : public platform::Component {
    PLATFORM_COMPONENT(WeaponSim)
};

class Timer : public platform::Component {
    PLATFORM_COMPONENT(Timer)
};

class GroundCollisionManager : public platform::Component {
    PLATFORM_COMPONENT(GroundCollisionManager)
};

class PEDestoryTimed : public platform::Component {
    PLATFORM_COMPONENT(PEDestoryTimed)
};

struct ZipUtil {
    static void Unzip(const std::string& /*zipFilePath*/, const std::string& /*location*/) {}
    static void Zip(const std::string& /*zipFileName*/, const std::vector<std::string>& /*files*/) {}
    // Returns none.
    static const char* ZipDirectoryContents(const std::string& /*zipFileName*/,
                                            const std::string& /*directoryPath*/) {
        return nullptr;
    }
};

}  // namespace game
