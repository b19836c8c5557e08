#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// What an email is, for every action that compares or counts lines: the line without its line
// end (the LF, and one CR before it). A line that is empty without its line end is no email (the
// reader skips it). The domain is the text after the last '@', the user name the text before
// it; a line without '@' has neither. Lines are written back as they were read, each with its
// own line end: this decides what is compared and counted, never what is written.
namespace emailtext {

// The email's length in a line of `length` bytes at `text`, the LF left out (as the reader gives
// lines).
inline std::size_t EmailLength(const char* text, std::size_t length)
{
    // An empty line's text is its LF: there is no byte before it to look at.
    return length > 0 && text[length - 1] == '\r' ? length - 1 : length;
}

// The line is an email: not empty once its line end is taken away (EmailLength > 0, without a
// look at its last byte but for a line of one).
inline bool IsEmail(const char* text, std::size_t length)
{
    return length > 1 || (length == 1 && text[0] != '\r');
}

// A line's text (LF already left out by the reader) without one CR at its end.
inline std::string_view WithoutLineEnd(const char* text, std::size_t length)
{
    return {text, EmailLength(text, length)};
}

// The bytes a line takes with its own line end (LF, or CR LF), from its email of `length` bytes
// at `text`; the line end follows at text[length].
inline std::size_t LineBytes(const char* text, std::size_t length)
{
    return length + (text[length] == '\r' ? 2 : 1);
}

// Where the last '@' is, or npos.
inline std::size_t LastAt(std::string_view email)
{
    if (email.empty())
        return std::string_view::npos;
    const void* at = memrchr(email.data(), '@', email.size());
    return at ? std::size_t(static_cast<const char*>(at) - email.data()) : std::string_view::npos;
}

} // namespace emailtext
