// The small PostScript machine under the Type 1 font reader. It loads a font program in its
// printer-font ASCII form (cleartext, the eexec part as hexadecimal, the trailer) far enough to
// build the font dictionary in FontDirectory, and later runs the font's charstrings for widths and
// outlines (Type1Glyphs.cpp).
//
// Only the operators font programs use while they build their dictionaries are known; procedures
// are collected as arrays and never run. Parts of a font program beyond that subset (the OtherSubrs
// code, a shared-dictionary set-up, everything after the encrypted part) are passed over by a skip
// counter that a few names of the format drive.
//
// The bytes come from a project file: every count, index and length is checked, every container
// is charged against one memory budget, and objects are released without recursion (a release
// that empties a container only queues it), so no input can nest deep enough to overflow the
// machine stack. Containers that hold each other are broken apart at teardown.
#pragma once

#include "plugins/single/textengine/Outline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace text {

// Every failure of the reader, raised as an exception of this type. The first fifteen are
// PostScript's own error names; kInvalidFont is the glyph interpreter's for fonts and charstrings
// that break the Type 1 format's rules (see Type1Glyphs.cpp).
enum class PSErr : int32_t {
  kDictFull = 0,
  kDictStackOverflow = 1,
  kDictStackUnderflow = 2,
  kIOError = 3,
  kLimitCheck = 4,
  kNoCurrentPoint = 5,
  kRangeCheck = 6,
  kStackOverflow = 7,
  kStackUnderflow = 8,
  kSyntaxError = 9,
  kTypeCheck = 10,
  kUndefined = 11,
  kUndefinedFile = 12,
  kUnmatchedMark = 13,
  kVMError = 14,
  kInvalidFont = 15,
};

const char* PSErrText(PSErr code);

// Object kinds; the tokenizer's token kinds use the same numbers (1, 7, 8 and 14 are tokens only).
enum PSKind : int32_t {
  kPSNone = 0,
  kPSComment = 1,
  kPSString = 2,
  kPSLiteralName = 3,
  kPSExecName = 4,
  kPSBraceOpen = 5,
  kPSBraceClose = 6,
  kPSArrayOpen = 7,
  kPSArrayClose = 8,
  kPSInteger = 9,
  kPSReal = 10,
  kPSMark = 11,
  kPSArray = 12,
  kPSDict = 13,
  kPSEnd = 14,
};

class PSInterpreter;

// The base of the counted things. Release lowers the count and, at 0, hands the thing back to its
// interpreter: objects go to its free list, containers to its queue of things to destroy.
class PSRefCounted {
 public:
  explicit PSRefCounted(PSInterpreter* owner) : mOwner(owner) {}
  virtual ~PSRefCounted() = default;
  PSRefCounted(const PSRefCounted&) = delete;
  PSRefCounted& operator=(const PSRefCounted&) = delete;

  void Retain() { ++mRefCount; }
  virtual void Release() = 0;
  // Frees everything held, then the thing itself.
  virtual void Destroy() = 0;

 protected:
  friend class PSInterpreter;
  int32_t mRefCount = 0;
  PSInterpreter* mOwner;
  PSRefCounted* mNextPending = nullptr;  // in the owner's destroy queue
};

// One counted reference; copying retains, destruction releases.
template <class T>
class PSRef {
 public:
  PSRef() = default;
  explicit PSRef(T* p) : mP(p) {
    if (mP) mP->Retain();
  }
  PSRef(const PSRef& o) : PSRef(o.mP) {}
  PSRef(PSRef&& o) noexcept : mP(o.mP) { o.mP = nullptr; }
  PSRef& operator=(PSRef o) noexcept {
    T* old = mP;
    mP = o.mP;
    o.mP = old;
    return *this;
  }
  ~PSRef() { reset(); }
  void reset() {
    T* p = mP;
    mP = nullptr;
    if (p) p->Release();
  }
  T* get() const { return mP; }
  T* operator->() const { return mP; }
  explicit operator bool() const { return mP != nullptr; }

 private:
  T* mP = nullptr;
};

class PSArray;
class PSDict;

// One PostScript value. Objects are never changed once made (no operator of the subset edits an
// object in place), so one object may sit on the stack and in containers at once.
class PSObject final : public PSRefCounted {
 public:
  explicit PSObject(PSInterpreter* owner) : PSRefCounted(owner) {}
  void Release() override;
  void Destroy() override;

  int32_t kind = kPSNone;
  int32_t integer = 0;
  float real = 0;
  std::string text;  // a string's bytes or a name's text
  PSRef<PSArray> array;
  PSRef<PSDict> dict;

 private:
  friend class PSInterpreter;
  void Clear();
  PSObject* mNextFree = nullptr;
};

// A container of counted references; the interpreter keeps a list of every live one.
class PSContainer : public PSRefCounted {
 public:
  using PSRefCounted::PSRefCounted;
  void Release() override;

 protected:
  friend class PSInterpreter;
  virtual void Empty() = 0;  // releases every element (breaks cycles at teardown)
  PSContainer* mPrevLive = nullptr;
  PSContainer* mNextLive = nullptr;
};

class PSArray final : public PSContainer {
  friend class PSInterpreter;

 public:
  // Any length is accepted; one of 0 or less has no elements.
  PSArray(PSInterpreter* owner, int32_t length);
  void Destroy() override;
  int32_t Length() const { return mLength; }
  // An index outside 0 .. length - 1 raises rangecheck. Get gives the element, possibly empty,
  // without a new reference.
  void Put(int32_t index, PSObject* object);
  PSObject* Get(int32_t index) const;

 private:
  void Empty() override;
  int32_t mLength;
  std::vector<PSRef<PSObject>> mElements;
};

class PSDict final : public PSContainer {
 public:
  // Any capacity is accepted; entries are stored as they are defined.
  PSDict(PSInterpreter* owner, int32_t capacity);
  void Destroy() override;
  PSObject* Find(const std::string& key) const;
  // A full dictionary raises dictfull, even for a key it holds.
  void Put(const std::string& key, PSObject* object);
  int32_t Count() const { return int32_t(mKeys.size()); }
  // The value defined last, or null.
  PSObject* Last() const { return mValues.empty() ? nullptr : mValues.back().get(); }

 private:
  void Empty() override;
  int32_t mCapacity;
  std::vector<std::string> mKeys;  // in the order of first definition
  std::vector<PSRef<PSObject>> mValues;
  std::unordered_map<std::string, size_t> mIndex;
};

// The glyph path: points stored transformed by the current matrix, sent to a sink by Flush.
class PSPath {
 public:
  enum : uint8_t { kMove = 0, kLine = 1, kCurve = 2 };
  struct Entry {
    uint8_t kind;
    float x, y;
  };
  // A glyph run stops adding points here (raising VMerror), far beyond any real glyph.
  static constexpr size_t kMaxEntries = 1000000;

  PSPath();
  // Empty, identity matrix.
  void Reset();
  void Scale(float sx, float sy);
  void Translate(float x, float y);
  // The matrix becomes m x matrix, in PostScript's order.
  void Concat(const float m[6]);
  void AddPoint(uint8_t kind, float x, float y);
  // A move right after a move replaces it.
  void MoveTo(float x, float y);
  // nocurrentpoint on an empty path.
  void LineTo(float x, float y);
  // The contours to the sink, then empty. A trailing move is dropped; points before the first
  // move, and a curve whose three points are not all there, are not sent.
  void Flush(OutlineSink& sink);

  float A() const { return mM[0]; }
  const std::vector<Entry>& Entries() const { return mEntries; }

 private:
  std::vector<Entry> mEntries;
  float mM[6];  // a b c d tx ty
};

struct PSToken {
  static constexpr size_t kMaxText = 1023;
  int32_t kind = kPSEnd;
  int32_t integer = 0;
  float real = 0;
  size_t length = 0;
  char text[kMaxText + 1] = {};
  std::string Text() const { return std::string(text, length); }
};

class PSInterpreter {
 public:
  static constexpr int kOperandSlots = 200;
  static constexpr int kDictSlots = 20;
  // Every container, string and object of one font is charged against this.
  static constexpr size_t kMemoryBudget = size_t(64) << 20;
  // The longest array the reader makes.
  static constexpr int32_t kMaxArray = 65536;

  explicit PSInterpreter(OutlineSink& sink);
  ~PSInterpreter();
  PSInterpreter(const PSInterpreter&) = delete;
  PSInterpreter& operator=(const PSInterpreter&) = delete;

  // Runs the font program until its end or its first error, which goes to the sink's
  // ReportFontError with the line reached; the error line is then that line.
  void Load(const uint8_t* data, size_t size);
  int32_t ErrorLine() const { return mErrorLine; }
  int32_t Line() const { return mLine; }

  // The glyph interpreter (Type1Glyphs.cpp): the characters of text (up to its zero) through the
  // font's charstrings into the path; with width, the run ends at the first hsbw or sbw and
  // writes its width scaled by the matrix, otherwise each character's outline goes to the sink.
  // Failures go to the sink's ReportFontError and end the run.
  void RenderGlyphs(const char* text, float* width);
  void SetSink(OutlineSink& sink) { mSink = &sink; }
  PSPath& Path() { return mPath; }
  // Whether the font can be drawn at all: FontDirectory holds a font as its last entry, with a
  // "CharStrings" dictionary holding a ".notdef" string, and no negative "lenIV".
  bool FontUsable() const;

  // ---- the machine, open for the loader, the glyph interpreter and tests ----
  int ReadByte();
  void NextToken(PSToken& token);
  void Execute(const std::string& name);
  void Push(PSObject* object);
  PSRef<PSObject> Pop();
  void PopAndRelease(int count);
  int32_t PopInteger();
  PSRef<PSDict> PopDict();
  void PushCopy(PSObject* object);
  PSDict* CurrentDict() const;
  void CloseArray();
  void PushInteger(int32_t value);
  void PushReal(float value);
  void PushString(const char* bytes, size_t length);
  void PushName(int32_t kind, const char* text, size_t length);
  void PushMarker(int32_t kind);
  void PushArray(PSArray* array);
  void PushDict(PSDict* dict);
  PSRef<PSObject> NewObject(int32_t kind);
  PSArray* NewArray(int32_t length);
  PSDict* NewDict(int32_t capacity);
  int Depth() const { return mTop + 1; }
  PSObject* At(int fromTop) const;  // 0 is the top; null past the bottom
  int DictDepth() const { return mDictTop + 1; }
  PSDict* FontDirectory() const { return mFontDirectory.get(); }
  int32_t SkipCounter() const { return mSkip; }
  bool HeaderSeen() const { return mHeader; }

  // The Type 1 encryption's one step and a whole buffer in place (the running key is left in key).
  static uint8_t DecryptByte(uint8_t cipher, uint16_t& key);
  static void DecryptBuffer(uint8_t* bytes, size_t length, uint16_t& key);
  static constexpr uint16_t kEexecKey = 55665;
  static constexpr uint16_t kCharStringKey = 4330;

 private:
  friend class PSObject;
  friend class PSContainer;
  friend class PSArray;
  friend class PSDict;

  bool AtEnd() const { return mPushBack < 0 && mPos >= mEnd; }
  void CountLine() {
    if (mLine < INT32_MAX) ++mLine;
  }
  void AddToken(PSToken& token, int c);
  void ReadString(PSToken& token);
  void ReadHexString(PSToken& token);
  void ReadNumber(PSToken& token, int first);
  void ReadName(PSToken& token, int first);
  void HandleToken(const PSToken& token);
  void HandleExecutableName(const std::string& name);
  void StartDecryption();
  void ReadCharString();
  void Fail(PSErr code);
  PSDict* Ensure(PSRef<PSDict>& dict, int32_t capacity);

  // Memory accounting; Charge raises VMerror past the budget.
  void Charge(size_t bytes);
  void Refund(size_t bytes);
  // Queues a container whose count reached 0 and, unless a drain is running, destroys the queue.
  void DestroyLater(PSRefCounted* thing);
  void Recycle(PSObject* object);
  void Link(PSContainer* c);
  void Unlink(PSContainer* c);

  OutlineSink* mSink;
  const uint8_t* mPos = nullptr;
  const uint8_t* mEnd = nullptr;
  int32_t mPushBack = -1;
  bool mDecrypt = false;
  uint16_t mKey = 0;

  PSRef<PSObject> mStack[kOperandSlots];
  int mTop = -1;
  PSRef<PSDict> mDicts[kDictSlots];
  int mDictTop = -1;

  int32_t mLine = 1;
  int32_t mErrorLine = 0;
  int32_t mSkip = 0;
  int32_t mDepth = 0;
  bool mHeader = false;
  PSToken mToken;

  PSPath mPath;
  PSObject* mFree = nullptr;
  PSRefCounted* mPending = nullptr;
  bool mDraining = false;
  PSContainer* mLive = nullptr;
  size_t mCharged = 0;

  PSRef<PSDict> mFontDirectory, mUserDict, mSystemDict;
};

}  // namespace text
