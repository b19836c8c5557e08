#pragma once

#include "CInteriorPage.h"

// The choices of the clean-up action, the first of the actions: whether user names are
// lower-cased too (domains always are). Kept between sessions.
class CCleanPage : public CInteriorPage
{
public:
    enum : int { IDD = 120, IDC_LOWERCASE_USERS = 1091 };

    CCleanPage();

    bool IsLowerCaseUsers() const;
};
