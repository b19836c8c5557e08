#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Receives the named values of an action's result in their order, for a machine-readable report
// (tavro-cli --json). The names are part of that report's contract.
class IResultFields {
public:
    virtual ~IResultFields() = default;
    virtual void Number(const char* name, std::uint64_t value) = 0;
    virtual void Text(const char* name, const std::string& value) = 0;
    virtual void Flag(const char* name, bool value) = 0;
    // Named counts under one name, in their order (a JSON object of numbers).
    virtual void Counts(const char* name, const std::vector<std::pair<std::string, std::uint64_t>>& counts) = 0;
};
