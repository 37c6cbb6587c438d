#pragma once
// The Windows message box of VM error reports.

// MessageBoxA without owner: Yes/No for a question, else OK. True for Yes
// or OK.
bool ShowVMErrorBox(const char* p_pkText, const char* p_pkCaption, bool p_bQuestion);
// Makes every monitor created from now on show its reports in that box
// once the monitor's message-box option is on.
void UseVMErrorBoxes();
