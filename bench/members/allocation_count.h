#pragma once

// How many heap allocations the process has made so far (operator new is replaced for the whole
// benchmark program, in its own file so that no caller sees its body).
long long allocationCount();
