#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// What an email is, wherever a line of a list is compared: the line without its line end (the
// LF, and one CR before it); its domain is the text after its last '@', its user name the text
// before that '@'; a line without '@' has neither. Comparisons fold the ASCII letters A to Z
// (other bytes stand as they are) and leave out the blanks (spaces and tabs) at both ends.
namespace emailtext {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline char Fold(char c)
{
    return static_cast<unsigned char>(c - 'A') < 26 ? char(c + 32) : c;
}

// A line's text (LF already left out by the reader) without one CR at its end.
inline std::string_view WithoutLineEnd(const char* text, std::size_t length)
{
    // An empty line's text is its LF: there is no byte before it to look at.
    if (length > 0 && text[length - 1] == '\r')
        --length;
    return {text, length};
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
