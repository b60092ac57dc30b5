#pragma once

#include <array>
#include <string>
#include <string_view>

// The editing model of a three-position number field: each position holds a digit or is
// blank, typing overwrites, nothing ever shifts. Pure logic, so tests drive it without a window.
class MaskCells {
public:
    static constexpr int size = 3;
    enum class Typed { accepted, ignored, refused };

    // Three characters, blanks as spaces.
    std::string text() const;
    // Three characters, blanks as "_".
    std::string displayText() const;
    // Fills from the left; a space or any other non-digit is a blank; padded or cut to three.
    void setText(std::u32string_view text);

    // The highlighted position, 0 to 2, or 3 when the caret stands after the last one.
    int caret() const { return caret_; }
    bool allSelected() const { return allSelected_; }

    Typed type(char32_t character);
    void backspace();
    void deleteForward();
    void moveLeft();
    void moveRight();
    void moveHome();
    void moveEnd();
    void placeCaret(int position);
    // Pasted characters go into successive positions, a non-digit becoming a blank.
    void paste(std::u32string_view text);

    // Taking the focus remembers the text for Escape; the keyboard also selects everything.
    void focusIn(bool byKeyboard);
    // Restores the text of focus-in if it was changed since; returns whether it did.
    bool escape();

private:
    void blankSelection();
    void edited() { modified_ = true; }

    std::array<char, size> cells_ = {' ', ' ', ' '};
    std::array<char, size> atFocusIn_ = {' ', ' ', ' '};
    int caret_ = 0;
    bool allSelected_ = false;
    bool modified_ = false;
};
