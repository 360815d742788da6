// The custom kernel dialog (view 22009).
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/filters/KernelFile.h"

// On the program's one kernel: it opens on the weights last confirmed with scale 1 and offset 0;
// OK stores the cells, Cancel leaves the record. Load... and Save... read and write kernel files,
// changing only the fields; a file that fails (short included) throws LException with its error
// and ends the dialog.
bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel, const FilmImageContext& context);
