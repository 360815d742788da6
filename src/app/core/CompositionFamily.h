// The composition family in the program: the context its commands, dialogs and windows are
// handed (the application as the dialogs' super commander, the rotospline palette that lists a
// layer, the super clone's arrows over a composition window, the tracking family's context).
#pragma once

#include "app/composition/CompositionContext.h"

CompositionContext ProgramCompositionContext();
