/*
 * Holds one paint undo action for a frame until it is posted; after that both backing up and
 * posting do nothing.
 */
#include "app/filmimage/FilmCanvasAdapter.h"

#include "base/undo/UndoCommander.h"

FilmPaintUndo::FilmPaintUndo(Clip& clip, SInt32 frame)
    : mAction(std::make_unique<NewUndoPaintAction>(&clip, frame)) {}

void FilmPaintUndo::BackupRect(const GrPortPtr& frame, const Rect& rect) {
  if (mAction) mAction->BackupRect(frame, rect);
}

void FilmPaintUndo::Post() {
  if (!mAction) return;
  std::unique_ptr<NewUndoPaintAction> action = std::move(mAction);
  action->FinishStroke();
  try {
    // Released only once the post has succeeded, so a throw still frees the action.
    PostUndoAction(action.get());
    action.release();
  } catch (const LException&) {
  }
}
