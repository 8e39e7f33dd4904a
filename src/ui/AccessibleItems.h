#pragma once

class TForm1;

// Makes the window readable with a screen reader and walkable with the keyboard: every value
// box is named by its caption, the box of what the panel is sending (which has none) by what
// it shows, each zone cell by its zone and row; the trouble boxes keep their captions. Tab
// goes through the boxes in the order the window reads, column by column, so that the port
// list, where the keyboard starts, is followed by the connect button.
class TAccessibleItems {
public:
    // Once the window's creation handler has built its zone strip.
    static void Apply(TForm1& Form);
};
