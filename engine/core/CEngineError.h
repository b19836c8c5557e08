#pragma once

#include "core/CJobError.h"

#include <stdexcept>
#include <string>
#include <utility>

// The one kind of error the engine raises: a fixed text that ends the run, with the file and the
// system's reason beside it where there is one. Only the worker catches it (CProcessingJob).
class CEngineError : public std::runtime_error {
public:
    explicit CEngineError(const char* text) : std::runtime_error(text), m_error{text, {}, {}} {}
    // `systemError` is the errno value the failed call left (0: none).
    CEngineError(const std::string& text, std::string file, int systemError = 0);
    // A reason of the engine's own instead of the system's.
    explicit CEngineError(CJobError error) : std::runtime_error(error.text), m_error(std::move(error)) {}
    // With a reason of the engine's own (where in the file, say).
    CEngineError(const std::string& text, std::string file, std::string reason);

    const CJobError& Error() const { return m_error; }

private:
    CJobError m_error;
};
