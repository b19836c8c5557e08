#pragma once

#include <cstdint>

// One line of the current block: `length` bytes at `text`, CR included, LF excluded. The LF (the
// file's own or the reader's end mark) always follows at text[length].
struct LineEntry {
    const char* text;
    std::int32_t at; // the sort's: where the domain part begins, at its '@' (0: none)
    std::int32_t length;
};
