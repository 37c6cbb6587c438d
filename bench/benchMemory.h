#pragma once
// The process's peak resident memory so far, in MB (0 when unknown). Kept
// apart so that windows.h reaches no benchmark's own names.
double PeakMegabytes();
