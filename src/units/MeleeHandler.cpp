#include "units/MeleeHandler.h"
