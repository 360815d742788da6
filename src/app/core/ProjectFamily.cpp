#include "app/core/ProjectFamily.h"

#include "app/commands/CommandTable.h"
#include "app/core/CZoetropeApp.h"
#include "app/project/ProjectDoc.h"
#include "media/FileTypes.h"

void RegisterProjectCommands(CommandTable& table, CZoetropeApp& app) {
  table.Register(
      "project",
      {cmd_Save, cmd_SaveAs, cmd_SaveACopyAs, cmd_NewProject, LDocApplication::cmd_Open,
       cmd_ImportFootage, cmd_ShowProjectWindow},
      [&app](CommandT command, void*) {
        switch (command) {
          case cmd_NewProject:
            if (ProjectDoc* doc = ProjectDocument()) {
              doc->AttemptClose(false);
              if (ProjectDocument() != nullptr) {
                app.SyncProjectWindows();
                return;  // the user kept the project
              }
            }
            app.MakeEmptyProject();
            return;
          case LDocApplication::cmd_Open:
            app.ChooseDocument();
            if (!app.IsQuitting()) app.SyncProjectWindows();
            return;
          case cmd_ImportFootage: {
            // The open dialog lists the files of the table's readable types; the one chosen is
            // opened as any document is, so footage becomes a clip and a project file opens.
            SInt16 count = 0;
            const OSType* types = GetIOTypeList().GetTypeList(kIORead, count);
            app.OpenChosenDocument(types, count, false, "Import Footage");
            return;
          }
          case cmd_ShowProjectWindow:
            app.ShowProjectWindow();
            return;
          default:
            // Reaching the application, they belong to a frame pixel record; there is none to
            // save.
            return;
        }
      },
      [&app](CommandT command, CommandStatus& status) {
        switch (command) {
          case cmd_NewProject:
          case LDocApplication::cmd_Open:
          case cmd_ImportFootage:
            status.enabled = true;
            return;
          case cmd_ShowProjectWindow:
            // The bin window is there with its document.
            status.enabled = ProjectDocument() != nullptr;
            status.usesMark = true;
            status.mark = app.mPlatform.IsBinWindowInFront() ? kCheckMarkChar : 0;
            return;
          default:
            status.enabled = false;  // enabled only while a frame pixel record exists
            return;
        }
      });
}
