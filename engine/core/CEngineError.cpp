#include "core/CEngineError.h"

#include "platform/CSystemError.h"

CEngineError::CEngineError(const std::string& text, std::string file, int systemError)
    : std::runtime_error(text), m_error{text, std::move(file), systemError ? CSystemError::Describe(systemError) : std::string()}
{
}

CEngineError::CEngineError(const std::string& text, std::string file, std::string reason)
    : std::runtime_error(text), m_error{text, std::move(file), std::move(reason)}
{
}
