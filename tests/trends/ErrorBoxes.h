#pragma once

#include <QString>

// The error boxes the program would show during the window's tests: each must have been
// expected, in order, or the test fails.
void ExpectErrorBox(const QString& Text);
// True once every expected box has been shown.
bool ExpectedErrorBoxesShown();
