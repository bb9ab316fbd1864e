/*
 * Compares screens and checks terminal output, and reports the first difference as a GoogleTest
 * result. A frame of the double is first rewritten as DOS text memory, so that both forms of
 * sameScreen share one comparison. The pane functions read fixed columns of a terminal that has
 * been fed the output, while the last two checks go through the raw bytes without a terminal.
 */
#include "support/screen_checks.h"

#include <string>

#include "platform/cp437.h"
#include "support/test_files.h"

namespace zavi::testing {

::testing::AssertionResult sameScreen(const DosScreen& dos, const VtScreen& terminal) {
    for (int row = 1; row <= DosScreen::kRows; ++row) {
        for (int column = 1; column <= DosScreen::kColumns; ++column) {
            // The DOS byte becomes UTF-8 first, because the terminal gives the text of its cell in
            // that form.
            const std::string shown = cp437ToUtf8(std::string(1, dos.character(column, row)));
            const std::string expected = terminal.text(row, column, column);
            if (shown != expected ||
                dos.attribute(column, row) != terminal.pcAttribute(row, column)) {
                return ::testing::AssertionFailure()
                       << "row " << row << ", column " << column << ": DOS shows \"" << shown
                       << "\" in attribute " << int{dos.attribute(column, row)}
                       << ", the terminal \"" << expected << "\" in attribute "
                       << terminal.pcAttribute(row, column)
                       << "\nthe terminal's row: " << terminal.rowText(row)
                       << "\nDOS's row: " << cp437ToUtf8(dos.rowText(row));
            }
        }
    }
    // The DOS cursor counts from 0 and the terminal's from 1: DOS row 24 is the terminal's row 25.
    if (dos.cursorRow + 1 != terminal.cursorRow() ||
        dos.cursorColumn + 1 != terminal.cursorColumn()) {
        return ::testing::AssertionFailure()
               << "the DOS cursor stands at row " << dos.cursorRow + 1 << ", column "
               << dos.cursorColumn + 1 << "; the terminal's at row " << terminal.cursorRow()
               << ", column " << terminal.cursorColumn();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameScreen(const FakeCellScreen::Frame& frame,
                                      const VtScreen& terminal) {
    // A cell of the buffer is its character in the low byte and its
    // attribute in the high one, as the bytes of DOS's text memory.
    DosScreen dos;
    for (std::size_t cell = 0; cell < frame.cells.size(); ++cell) {
        // A cell 0x1F41 at index 3 puts 0x41 at byte 6 and 0x1F at byte 7.
        dos.cells[cell * 2] = static_cast<std::uint8_t>(frame.cells[cell] & 0xFF);
        dos.cells[cell * 2 + 1] = static_cast<std::uint8_t>(frame.cells[cell] >> 8);
    }
    dos.cursorRow = frame.cursorRow;
    dos.cursorColumn = frame.cursorColumn;
    return sameScreen(dos, terminal);
}

::testing::AssertionResult rowAttribute(const VtScreen& screen, int row, int first, int last,
                                        int attribute) {
    // Both ends are included; with `first` beyond `last` nothing is compared and the check
    // succeeds.
    for (int column = first; column <= last; ++column) {
        int shown = screen.pcAttribute(row, column);
        if (shown != attribute) {
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " shows attribute 0x" << std::hex
                   << shown << ", expected 0x" << attribute << " for columns " << std::dec << first
                   << " to " << last;
        }
    }
    return ::testing::AssertionSuccess();
}

namespace {

std::string withoutTrailingBlanks(std::string text) {
    // For a text of blanks alone the search gives npos, and npos + 1 wraps round to 0, so
    // everything is erased. "ab  " is cut from index 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

Panes panesOf(const VtScreen& screen) {
    return Panes{withoutTrailingBlanks(screen.text(6, 4, 37)),
                 withoutTrailingBlanks(screen.text(6, 43, 77))};
}

std::vector<Panes> panesAfterEach(const std::vector<std::string>& writes) {
    // One terminal takes all the writes, so each entry shows the sum of the writes so far; a write
    // that leaves the panes alone repeats the entry before it.
    VtScreen screen;
    std::vector<Panes> panes;
    for (const std::string& write : writes) {
        screen.feed(crlf(write));
        panes.push_back(panesOf(screen));
    }
    return panes;
}

void PrintTo(const Panes& panes, std::ostream* out) {
    *out << "step pane \"" << panes.step << "\", node pane \"" << panes.node << "\"";
}

::testing::AssertionResult noC1Control(std::string_view output) {
    std::size_t at = 0;
    while (at < output.size()) {
        const auto lead = static_cast<unsigned char>(output[at]);
        // The lead byte gives the length of the sequence. 0 marks a byte that cannot begin one: a
        // continuation byte (0x80 to 0xBF), 0xC0 and 0xC1, or 0xF5 and above.
        std::size_t length = lead < 0x80                      ? 1
                             : (lead >= 0xC2 && lead <= 0xDF) ? 2
                             : (lead >= 0xE0 && lead <= 0xEF) ? 3
                             : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                              : 0;
        // A sequence cut off by the end of the output counts as malformed.
        bool wellFormed = length > 0 && at + length <= output.size();
        for (std::size_t i = 1; wellFormed && i < length; ++i) {
            wellFormed = (static_cast<unsigned char>(output[at + i]) & 0xC0) == 0x80;
        }
        // U+0080 to U+009F are the pairs C2 80 to C2 9F. So C2 9B is found and C2 A9 is not; a
        // lone 9B is found, but the 9B that ends E2 94 9B is part of a character and passes.
        const bool c1 = wellFormed ? length == 2 && lead == 0xC2 &&
                                         static_cast<unsigned char>(output[at + 1]) <= 0x9F
                                   : lead >= 0x80 && lead <= 0x9F;
        if (c1) {
            return ::testing::AssertionFailure()
                   << "a C1 control at byte " << at << " of the output: ..."
                   << ::testing::PrintToString(output.substr(at > 20 ? at - 20 : 0, 40)) << "...";
        }
        // After a malformed lead only one byte is skipped, so the bytes behind it are judged on
        // their own: in a final E2 9B, the 9B is still found.
        at += wellFormed ? length : 1;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult onlyAscii(std::string_view output) {
    for (std::size_t at = 0; at < output.size(); ++at) {
        // Where char is signed, bytes from 0x80 up are negative, and without the cast the
        // comparison would never hold.
        if (static_cast<unsigned char>(output[at]) >= 0x80) {
            return ::testing::AssertionFailure()
                   << "byte " << static_cast<int>(static_cast<unsigned char>(output[at])) << " at "
                   << at << " of the output";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zavi::testing
