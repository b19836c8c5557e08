#pragma once

// Runs the wizard once; the program ends when the wizard closes.
class CTavroApp
{
public:
    CTavroApp();
    ~CTavroApp();

    // Always false: there is nothing to run after the wizard.
    bool InitInstance();
};
