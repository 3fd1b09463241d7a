#include "platform/CanvasGroup.h"

// Plain settings read by the UI system; nothing to run.
