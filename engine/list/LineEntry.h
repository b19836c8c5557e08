#pragma once

#include <cstdint>

// One line of the current block: `length` bytes at `text`, CR included, LF excluded (the email is
// the line without that CR: emailtext::EmailLength). The LF (the file's own or the reader's end
// mark) always follows at text[length].
struct LineEntry {
    const char* text;
    std::int32_t at; // the sort's: where the domain begins, behind the last '@' (0: none)
    std::int32_t length;
};
