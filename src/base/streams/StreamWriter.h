// Writes objects as self-checking frames and counts them. Subclasses put the frames somewhere:
// StreamableFileWriter into a file behind a header, MemoryWriter into a memory block with a
// trailing section of shared tables.
#pragma once

#include <map>
#include <memory>

#include "platform/toolbox/MacTypes.h"

class LStream;
class StreamableObject;
class StreamContext;

// Asked once per frame whether to go on; false once the user has asked to cancel.
class StreamProgress {
 public:
  virtual ~StreamProgress();
  virtual bool Continue() = 0;
};

class StreamWriter {
 public:
  explicit StreamWriter(LStream* stream);
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;
  virtual ~StreamWriter();

  // One frame for the object, nested frames of its members inside. After each complete frame an
  // attached progress check may throw UserCancelled.
  virtual void WriteObject(const StreamableObject& object);
  // A file writer copies its file's specification and answers true; others answer false.
  virtual bool GetFileSpec(FSSpec& spec) const;
  virtual void SetProgress(StreamProgress* check);

  // Shared tables, by four-character key. AddTable takes the table; a key registered twice fails
  // with LException -1.
  StreamableObject* FindTable(OSType key) const;
  void AddTable(OSType key, std::unique_ptr<StreamableObject> table);

  // What is being written lends its services here (the writer does not own them); null: none.
  void SetContext(const StreamContext* context) { mContext = context; }
  const StreamContext* GetContext() const { return mContext; }

  SInt32 GetEndOfData() const { return mEndOfData; }
  UInt32 GetObjectCount() const { return mObjectCount; }

 protected:
  using TableMap = std::map<OSType, std::unique_ptr<StreamableObject>>;
  const TableMap& GetTables() const { return mTables; }

  LStream* mStream;
  SInt32 mEndOfData = 0;
  UInt32 mObjectCount = 0;

 private:
  TableMap mTables;  // ascending key order, the order in which memory blocks store them
  StreamProgress* mProgress = nullptr;
  const StreamContext* mContext = nullptr;
};
