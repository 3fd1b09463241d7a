#include "units/ShooterHandler.h"
