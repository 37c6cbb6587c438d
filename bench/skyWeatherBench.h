#pragma once
// The weather renderer's frame of 256 cells against the same point draws
// issued straight to the device with the same states. (Windows)
// 0 when measured, 1 without a device.
int RunWeatherRendererBench();
