#pragma once
// The raw throughput of the WND transport against TCP loopback. (Windows)
void RunLinkBench();
