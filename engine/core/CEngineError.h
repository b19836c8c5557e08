#pragma once

#include <stdexcept>

// The one kind of error the engine raises: a fixed text that ends the run. Only the worker
// catches it (CProcessingJob::RunJob).
class CEngineError : public std::runtime_error {
public:
    explicit CEngineError(const char* text) : std::runtime_error(text) {}
};
