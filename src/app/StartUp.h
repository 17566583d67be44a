#pragma once
// Process-wide settings made before any window exists.

// Masks every floating-point exception (invalid, denormal, division by zero,
// overflow, underflow, inexact) and clears pending flags: an invalid computation
// yields an infinity or a NaN instead of a trap.
void MaskFloatingPointExceptions();
