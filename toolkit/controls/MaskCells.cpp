/*
 * Edits a fixed three-cell array in place at caret_, so a change never shifts the other cells.
 * While allSelected_ is set, the next typed, erased or pasted input first blanks every cell and
 * starts from position 0, and any caret move clears the flag. focusIn takes a snapshot and clears
 * modified_, which every edit sets, so escape restores the snapshot only after a change.
 */
#include "controls/MaskCells.h"

#include <algorithm>

namespace {
char cellFor(char32_t c)
{
    return c >= U'0' && c <= U'9' ? static_cast<char>(c) : ' ';
}
} // namespace

std::string MaskCells::text() const
{
    return {cells_.begin(), cells_.end()};
}

std::string MaskCells::displayText() const
{
    std::string shown = text();
    std::replace(shown.begin(), shown.end(), ' ', '_');
    return shown;
}

void MaskCells::setText(std::u32string_view text)
{
    for (std::size_t i = 0; i < cells_.size(); ++i)
        cells_[i] = i < text.size() ? cellFor(text[i]) : ' ';
}

MaskCells::Typed MaskCells::type(char32_t character)
{
    if (character < U'0' || character > U'9')
        return Typed::refused;
    if (allSelected_) {
        blankSelection();
    } else if (caret_ >= size) {
        return Typed::ignored;
    }
    cells_[static_cast<std::size_t>(caret_++)] = static_cast<char>(character);
    edited();
    return Typed::accepted;
}

void MaskCells::blankSelection()
{
    cells_.fill(' ');
    caret_ = 0;
    allSelected_ = false;
    edited();
}

void MaskCells::backspace()
{
    if (allSelected_) {
        blankSelection();
    } else if (caret_ > 0) {
        cells_[static_cast<std::size_t>(--caret_)] = ' ';
        edited();
    }
}

void MaskCells::deleteForward()
{
    if (allSelected_) {
        blankSelection();
    } else if (caret_ < size) {
        cells_[static_cast<std::size_t>(caret_)] = ' ';
        edited();
    }
}

void MaskCells::placeCaret(int position)
{
    // The clamp keeps the caret between 0 and 3, so moveLeft at 0 and moveRight at 3 leave it in
    // place but still drop the select-all.
    caret_ = std::clamp(position, 0, size);
    allSelected_ = false;
}

void MaskCells::moveLeft()
{
    placeCaret(caret_ - 1);
}

void MaskCells::moveRight()
{
    placeCaret(caret_ + 1);
}

void MaskCells::moveHome()
{
    placeCaret(0);
}

void MaskCells::moveEnd()
{
    placeCaret(size);
}

void MaskCells::paste(std::u32string_view text)
{
    if (text.empty())
        return;
    if (allSelected_)
        blankSelection();
    for (char32_t c : text) {
        if (caret_ >= size)
            break;
        cells_[static_cast<std::size_t>(caret_++)] = cellFor(c);
    }
    // This marks the field edited even when no character fits, as happens with the caret at 3.
    edited();
}

void MaskCells::focusIn(bool byKeyboard)
{
    atFocusIn_ = cells_;
    modified_ = false;
    allSelected_ = byKeyboard;
    if (byKeyboard)
        caret_ = 0;
}

bool MaskCells::escape()
{
    if (!modified_)
        return false;
    cells_ = atFocusIn_;
    modified_ = false;
    caret_ = 0;
    // After a restore everything is selected again, as after a keyboard focus-in.
    allSelected_ = true;
    return true;
}
