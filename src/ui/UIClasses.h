// Registers the program's own controls with the view reader, under the class ids the view
// hierarchies name (resources/FORMAT.md lists what each reads from its record).
#pragma once

void RegisterControlClasses();
