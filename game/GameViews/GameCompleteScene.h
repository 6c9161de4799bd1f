// GameCompleteScene.h — celebrates a finished set of six pictures: the range of the set, its six
// pictures with their differences circled, and a bar that delivers the set's loupe (paid when the
// scene is built). The main button goes on through an interstitial: the next picture of the main
// sequence, or the menu after a bonus group; the second button opens the shop.
#pragma once

// The pictures of the set just finished: the manager has already moved on to the next one.
struct CompleteRange {
    int previous = 1; // the set's first picture
    int current = 6;  // the picture just completed
};
CompleteRange completeRange(int questionIndexNow);
