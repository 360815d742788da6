// A fixed-capacity text buffer that exports fill field by field (tab-separated columns, CR LF
// line ends) before the text goes to a file in one write. The buffer holds at most capacity - 1
// bytes and is never terminated; callers read the data and the length directly.
#pragma once

#include "platform/toolbox/MacTypes.h"

class PtrString {
 public:
  explicit PtrString(SInt32 capacity);  // 'nilP' when the block cannot be had
  PtrString(const PtrString&) = delete;
  PtrString& operator=(const PtrString&) = delete;
  virtual ~PtrString();

  const char* GetData() const { return mData; }
  SInt32 GetLength() const { return mLength; }
  SInt32 GetCapacity() const { return mCapacity; }

  // Each piece is checked before it is copied: when length + n would reach the capacity, LException
  // -1 and the piece is not appended (earlier pieces of the same call stay).
  void AppendChar(char c);
  void AppendTab();
  void AppendNewline();
  void AppendPString(ConstStr255Param s);
  void AppendCString(const char* s);
  void AppendLong(SInt32 n);
  // style 0: floating, `digits` significant digits ("1.25e+2"); style 1: fixed, `digits` after the
  // point ("125.00").
  void AppendFloat(float x, SInt16 style, SInt16 digits);
  void AppendTabPString(ConstStr255Param s);
  void AppendTabCString(const char* s);
  void AppendTabLong(SInt32 n);
  void AppendTabFloat(float x, SInt16 style, SInt16 digits);
  void AppendPStringLine(ConstStr255Param s);
  void AppendCStringLine(const char* s);

 private:
  void AppendBytes(const void* bytes, SInt32 count);

  Ptr mData;
  SInt32 mLength = 0;
  SInt32 mCapacity;
};

// The decimal text of a float as the exports write it; see PtrString::AppendFloat.
void FloatToDecimalText(float x, SInt16 style, SInt16 digits, char* text, size_t capacity);
