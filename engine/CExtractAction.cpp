#include "CExtractAction.h"

#include "CEngineError.h"
#include "CProcessingJob.h"

void CExtractAction::Run()
{
    throw CEngineError("this action is not available yet");
}
