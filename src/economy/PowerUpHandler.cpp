#include "economy/PowerUpHandler.h"
