// A library that loads but exports no effect entry point.
extern "C" __declspec(dllexport) int NotAnEffect() { return 0; }
