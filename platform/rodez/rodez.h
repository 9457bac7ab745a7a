#pragma once

// The C interface of the curve comparison library. A score is 0 for equal curves and grows
// towards 1 with the difference beyond the noise amplitudes last given to SetMinVarVC.

#if defined(_WIN32)
#define RODEZ_API __declspec(dllexport)
#else
#define RODEZ_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Noise amplitudes for all later comparisons of the process: volts and amperes.
RODEZ_API void SetMinVarVC(double min_var_v, double min_var_c);

// Scores curve 1 (n1 points) against curve 2 (n2 points); the arrays are only read.
RODEZ_API double CompareIVC(double* voltages_1, double* currents_1, int n1, double* voltages_2,
                            double* currents_2, int n2);

#ifdef __cplusplus
}
#endif
