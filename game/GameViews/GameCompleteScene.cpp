#include "GameViews/GameCompleteScene.h"

CompleteRange completeRange(int questionIndexNow) {
    const int current = questionIndexNow - 1;
    return {.previous = current - 5, .current = current};
}
