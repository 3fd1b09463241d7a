#include "core/TroopsDataHandler.h"
