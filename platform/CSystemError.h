#pragma once

#include <string>

// The reason the last failed call of this thread gave, as a number and as words.
class CSystemError {
public:
    // errno as the failed call left it; read it before anything else can change it.
    static int Last();
    // "No such file or directory" for ENOENT.
    static std::string Describe(int code);
};
