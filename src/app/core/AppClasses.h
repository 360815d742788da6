// The program's saved classes that can be created by tag, composed here from each module's own
// registration: the modules below the application never name the classes of the ones above them.
#pragma once

// Registers every saved class of the program that can be created by tag. Called once at
// start-up, before any file is read.
void RegisterAppClasses();
