// libFuzzer target: any sequence of keys, pastes, focus changes and sets on the number field's
// model keeps three cells of digits or blanks, the caret in range, and Escape honest.
#include "controls/MaskCells.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Reads the fuzzer's bytes in order; once they run out byte() returns 0 instead of reading past
// the end.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    std::u32string text()
    {
        std::u32string result;
        // The length is byte() % 6, so 0 to 5 characters, each one byte widened to char32_t; the
        // loop stops early when input ends.
        for (int n = byte() % 6; n > 0 && !empty(); --n)
            result += static_cast<char32_t>(byte());
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// libFuzzer records an abort as a crash, together with the input that caused it.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Both texts stay three characters, a blank cell shows as '_', and the caret stays between 0 and
// 3.
void checkShape(const MaskCells& cells)
{
    const std::string text = cells.text();
    const std::string shown = cells.displayText();
    require(text.size() == 3 && shown.size() == 3);
    for (std::size_t i = 0; i < 3; ++i) {
        require(text[i] == ' ' || (text[i] >= '0' && text[i] <= '9'));
        require(shown[i] == (text[i] == ' ' ? '_' : text[i]));
    }
    require(cells.caret() >= 0 && cells.caret() <= 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    MaskCells cells;
    // The text Escape must restore, taken at the start and again at each focusIn.
    std::string atFocusIn = cells.text();
    while (!input.empty()) {
        const std::string before = cells.text();
        // Thirteen choices: 0 to 11 below, with 12 falling to the default.
        switch (input.byte() % 13) {
        case 0:
            cells.type(static_cast<char32_t>(input.byte()));
            break;
        case 1:
            cells.backspace();
            break;
        case 2:
            cells.deleteForward();
            break;
        case 3:
            cells.moveLeft();
            break;
        case 4:
            cells.moveRight();
            break;
        case 5:
            cells.moveHome();
            break;
        case 6:
            cells.moveEnd();
            break;
        case 7:
            // byte() % 7 - 2 gives -2 to 4, so positions outside 0 to 3 are tried on both sides.
            cells.placeCaret(input.byte() % 7 - 2);
            break;
        case 8:
            cells.paste(input.text());
            break;
        case 9:
            cells.focusIn((input.byte() & 1) != 0);
            atFocusIn = cells.text();
            break;
        case 10:
            // An Escape that acts must restore the focus-in text; one that does not act must
            // change nothing.
            if (cells.escape())
                require(cells.text() == atFocusIn);
            else
                require(cells.text() == before);
            break;
        case 11:
            cells.setText(input.text());
            break;
        default: {
            // A digit typed on a full selection leaves it alone in the first cell.
            const bool all = cells.allSelected();
            const char digit = static_cast<char>('0' + input.byte() % 10);
            cells.type(static_cast<char32_t>(digit));
            if (all)
                require(cells.text() == std::string {digit, ' ', ' '} && cells.caret() == 1);
        }
        }
        checkShape(cells);
    }
    return 0;
}
