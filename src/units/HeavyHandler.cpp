#include "units/HeavyHandler.h"
