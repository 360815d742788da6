// The system's key source: Windows reads the keyboard in Clock_win32.cpp; other builds have none.
#pragma once

#include "platform/toolbox/Clock.h"

ToolboxKeySource& SystemKeySource();
