// What the program installs to stop the player palette when a composition render is interrupted
// (the default EvalServices call it); null removes it. Apart from CompEval.h so the application,
// which has its own exception family, can install it.
#pragma once

void SetEvalPlayerStopper(void (*stop)());

// What the program installs to be asked, while a composition's frame request runs, whether the
// user stopped it other than by Escape (a progress window's Stop): `ran` is the sixtieths of a
// second the request has run; `ended` is called when the request is over. Null removes it.
void SetEvalStopAsker(bool (*ask)(unsigned long ran), void (*ended)());
