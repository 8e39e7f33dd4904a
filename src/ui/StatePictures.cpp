#include "StatePictures.h"

const QImage* TStatePictures::Find(int State) {
    const auto picture = FPictures.constFind(State);
    if (picture == FPictures.cend()) {
        return nullptr;
    }
    FShownState = State;
    return &*picture;
}

const QImage& TStatePictures::Add(int State, const QImage& Picture) {
    if (FPictures.size() >= MAX_PICTURES) {
        const QImage shownLast = FPictures.value(FShownState);
        FPictures.clear();
        if (!shownLast.isNull()) {
            FPictures.insert(FShownState, shownLast);
        }
    }
    FShownState = State;
    return *FPictures.insert(State, Picture);
}

void TStatePictures::Clear() {
    FPictures.clear();
}
