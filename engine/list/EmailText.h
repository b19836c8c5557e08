#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// What an email is, for every action that compares or counts lines: the line without its line
// end (the LF, and one CR before it). A line that is empty without its line end is no email (the
// reader skips it). The domain is the text after the last '@', the user name the text before
// it; a line without '@' has neither. Lines are written back as they were read, each with its
// own line end: this decides what is compared and counted, never what is written. Where a filter
// compares, the ASCII letters A to Z are folded (other bytes stand as they are) and the blanks
// (spaces and tabs) at both ends are left out.
namespace emailtext {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline char Fold(char c)
{
    return static_cast<unsigned char>(c - 'A') < 26 ? char(c + 32) : c;
}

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

// The text without the blanks at both ends.
inline std::string_view Trimmed(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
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

// Folds `text` into `out`, which has room for text.size() bytes.
inline void FoldInto(std::string_view text, char* out)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = Fold(text[i]);
}

} // namespace emailtext
