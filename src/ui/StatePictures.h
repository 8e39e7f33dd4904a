#pragma once

#include <QImage>
#include <QMap>

// Pictures of a widget in the states of its style option it has shown last, at most two:
// a box takes two in turn (checked or not, focused or not); a state it only passes
// through (the window not active yet, the mouse over it) is dropped when the next one
// comes.
class TStatePictures {
public:
    // The picture of State, if there is one; State is then the one shown last.
    const QImage* Find(int State);
    // Keeps Picture for State, dropping the others but the one shown last; returns it.
    const QImage& Add(int State, const QImage& Picture);
    void Clear();

private:
    static constexpr qsizetype MAX_PICTURES = 2;

    QMap<int, QImage> FPictures;
    int FShownState = 0;
};
