// The clip items' saves as save jobs (media/SaveJob.h): Save writes the changed frames back over
// the clip's footage, Save As and Save A Copy As ask for the file and format in the save dialog
// unless a file is given. The Save Changes question and Revert stay with the services that were
// installed before.
#pragma once

struct SaveDialogQuestions;

// Installs the save jobs as the clip items' save services, asking with the program's questions;
// once, at start-up.
void InstallClipSaveJobs(SaveDialogQuestions questions);
