#pragma once

#include <cstdint>
#include <string>

// Names of the part files of a split, made from the run's target name by putting the part
// number (decimal, from 1) before the extension of the last path component:
//   /lists/out.txt -> /lists/out1.txt      /lists/out -> /lists/out.1
//   /lists/out.    -> /lists/out.1         /lists/.txt -> /lists/.txt.1
// Every other character of the base is kept as it is.
class CPartNamePattern {
public:
    explicit CPartNamePattern(const std::string& base);
    std::string Name(std::uint64_t part) const;
    // `name` is the name of some part (a number from 1, without leading zeros).
    bool IsPartName(const std::string& name) const;

private:
    std::string m_head; // before the number
    std::string m_tail; // after the number
};
