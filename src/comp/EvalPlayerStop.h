// What the program installs to stop the player palette when a composition render is interrupted
// (the default EvalServices call it); null removes it. Apart from CompEval.h so the application,
// which has its own exception family, can install it.
#pragma once

void SetEvalPlayerStopper(void (*stop)());
