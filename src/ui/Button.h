#pragma once

#include <QPushButton>

// A push button that carries a small integer for its owner, as the connect
// button does with the link state.
class TButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    int Tag = 0;
};
