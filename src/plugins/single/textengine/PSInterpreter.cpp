#include "plugins/single/textengine/PSInterpreter.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace text {

namespace {

constexpr const char* kPSErrTexts[] = {
    "dictfull",      "dictstackoverflow", "dictstackunderflow",
    "ioerror",       "limitcheck",        "nocurrentpoint",
    "rangecheck",    "stackoverflow",     "stackunderflow",
    "syntaxerror",   "typecheck",         "undefined",
    "undefinedfile", "unmatchedmark",     "VMerror (out of memory)",
    "invalidfont",
};

// What a font program's objects cost beyond their bytes: a dictionary entry's key, index and value
// slot, an object itself.
constexpr size_t kEntryCost = 64;

bool IsDelimiter(int c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\f':
    case '\r':
    case '\n':
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '%':
    case '/':
      return true;
    default:
      return false;
  }
}

bool IsNumberChar(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
         c == '#';
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The C library's text-to-integer rule (a sign, then digits up to the first other character, 0
// when there are none), held to 32 bits where the library's result would depend on the build.
int32_t ParseInteger(const char* s, size_t n) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > int64_t(1) << 31) v = int64_t(1) << 31;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return int32_t(v);
}

// The C library's text-to-double rule (sign, digits, an optional fraction, an exponent only when
// digits follow it), computed the same way on every build: up to 19 significant digits as an exact
// integer, scaled by exact powers of ten (so 0.001 is 1 / 1000, rounded once), then rounded to
// float.
float ParseReal(const char* s, size_t n) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t mantissa = 0;
  int digits = 0;
  int64_t exponent = 0;
  bool any = false;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    any = true;
    if (digits < 19) {
      if (mantissa || s[i] != '0') ++digits;
      mantissa = mantissa * 10 + uint64_t(s[i] - '0');
    } else {
      ++exponent;
    }
  }
  if (i < n && s[i] == '.') {
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      any = true;
      if (digits < 19) {
        if (mantissa || s[i] != '0') ++digits;
        mantissa = mantissa * 10 + uint64_t(s[i] - '0');
        --exponent;
      }
    }
  }
  if (!any) return 0.0f;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    if (j < n && s[j] >= '0' && s[j] <= '9') {
      int64_t e = 0;
      for (; j < n && s[j] >= '0' && s[j] <= '9'; ++j)
        if (e < 100000) e = e * 10 + (s[j] - '0');
      exponent += expNegative ? -e : e;
    }
  }
  double v = double(mantissa);
  if (v != 0.0) {
    while (exponent > 0 && v < 1e300) {
      const int64_t step = exponent < 22 ? exponent : 22;
      v *= kPow10[step];
      exponent -= step;
    }
    while (exponent < 0 && v > 1e-300) {
      const int64_t step = -exponent < 22 ? -exponent : 22;
      v /= kPow10[step];
      exponent += step;
    }
    if (exponent > 0) v = std::numeric_limits<double>::infinity();
    if (exponent < 0) v = 0.0;
  }
  return float(negative ? -v : v);
}

enum class Op {
  kDef,
  kPut,
  kRD,
  kPop,
  kDup,
  kExch,
  kIndex,
  kMark,
  kClearToMark,
  kArray,
  kDict,
  kBegin,
  kEnd,
  kCurrentDict,
  kGet,
  kDefineFont,
  kFontDirectory,
  kUserDict,
  kSystemDict,
  kKnown,
  kFindFont,
  kWhere,
  kIf,
  kIfElse,
  kFor,
  kVersion,
  kFalse,
  kTrue,
  kNothing,
};

struct OpName {
  const char* name;
  Op op;
};

constexpr OpName kOperators[] = {
    {"def", Op::kDef},
    {"ND", Op::kDef},
    {"|-", Op::kDef},
    {"put", Op::kPut},
    {"NP", Op::kPut},
    {"|", Op::kPut},
    {"RD", Op::kRD},
    {"-|", Op::kRD},
    {"pop", Op::kPop},
    {"dup", Op::kDup},
    {"exch", Op::kExch},
    {"index", Op::kIndex},
    {"mark", Op::kMark},
    {"cleartomark", Op::kClearToMark},
    {"array", Op::kArray},
    {"dict", Op::kDict},
    {"begin", Op::kBegin},
    {"end", Op::kEnd},
    {"currentdict", Op::kCurrentDict},
    {"get", Op::kGet},
    {"definefont", Op::kDefineFont},
    {"FontDirectory", Op::kFontDirectory},
    {"userdict", Op::kUserDict},
    {"systemdict", Op::kSystemDict},
    {"known", Op::kKnown},
    {"findfont", Op::kFindFont},
    {"where", Op::kWhere},
    {"if", Op::kIf},
    {"ifelse", Op::kIfElse},
    {"for", Op::kFor},
    {"version", Op::kVersion},
    {"false", Op::kFalse},
    {"StandardEncoding", Op::kFalse},
    {"true", Op::kTrue},
    {"bind", Op::kNothing},
    {"readonly", Op::kNothing},
    {"executeonly", Op::kNothing},
    {"noaccess", Op::kNothing},
    {"currentfile", Op::kNothing},
};

}  // namespace

const char* PSErrText(PSErr code) {
  const int32_t i = int32_t(code);
  return i >= 0 && i < int32_t(sizeof kPSErrTexts / sizeof kPSErrTexts[0]) ? kPSErrTexts[i]
                                                                           : "undefined";
}

// ---- counted things -----------------------------------------------------------------------------

void PSObject::Release() {
  if (--mRefCount == 0) mOwner->Recycle(this);
}

void PSObject::Destroy() {
  Clear();
  delete this;
}

void PSObject::Clear() {
  mOwner->Refund(text.size());
  std::string().swap(text);
  array.reset();
  dict.reset();
  kind = kPSNone;
  integer = 0;
  real = 0;
}

void PSContainer::Release() {
  if (--mRefCount == 0) mOwner->DestroyLater(this);
}

PSArray::PSArray(PSInterpreter* owner, int32_t length) : PSContainer(owner), mLength(length) {}

void PSArray::Destroy() {
  mOwner->Unlink(this);
  if (mLength > 0) mOwner->Refund(size_t(mLength) * sizeof(PSRef<PSObject>));
  delete this;  // the elements are released, which only queues the containers they hold
}

void PSArray::Empty() {
  for (PSRef<PSObject>& e : mElements) e.reset();
}

void PSArray::Put(int32_t index, PSObject* object) {
  if (index < 0 || index >= mLength) throw PSErr::kRangeCheck;
  mElements[size_t(index)] = PSRef<PSObject>(object);
}

PSObject* PSArray::Get(int32_t index) const {
  if (index < 0 || index >= mLength) throw PSErr::kRangeCheck;
  return mElements[size_t(index)].get();
}

PSDict::PSDict(PSInterpreter* owner, int32_t capacity) : PSContainer(owner), mCapacity(capacity) {}

void PSDict::Destroy() {
  mOwner->Unlink(this);
  size_t charged = 0;
  for (const std::string& k : mKeys) charged += k.size() + kEntryCost;
  mOwner->Refund(charged);
  delete this;
}

void PSDict::Empty() {
  for (PSRef<PSObject>& v : mValues) v.reset();
}

PSObject* PSDict::Find(const std::string& key) const {
  const auto it = mIndex.find(key);
  return it == mIndex.end() ? nullptr : mValues[it->second].get();
}

void PSDict::Put(const std::string& key, PSObject* object) {
  if (Count() >= mCapacity) throw PSErr::kDictFull;
  const auto it = mIndex.find(key);
  if (it != mIndex.end()) {
    mValues[it->second] = PSRef<PSObject>(object);
    return;
  }
  mOwner->Charge(key.size() + kEntryCost);
  try {
    std::string copy(key);
    mKeys.reserve(mKeys.size() + 1);
    mValues.reserve(mValues.size() + 1);
    mIndex.emplace(key, mKeys.size());
    // Neither can fail now: the room is there and both only move.
    mKeys.push_back(std::move(copy));
    mValues.emplace_back(object);
  } catch (const std::bad_alloc&) {
    mOwner->Refund(key.size() + kEntryCost);
    throw PSErr::kVMError;
  }
}

// ---- the interpreter's memory -------------------------------------------------------------------

PSInterpreter::PSInterpreter(OutlineSink& sink) : mSink(&sink) {}

PSInterpreter::~PSInterpreter() {
  for (int i = mTop; i >= 0; --i) mStack[i].reset();
  mTop = -1;
  for (int i = mDictTop; i >= 0; --i) mDicts[i].reset();
  mDictTop = -1;
  mFontDirectory.reset();
  mUserDict.reset();
  mSystemDict.reset();
  // What is still alive holds itself through a cycle: hold every such container once more, empty
  // them all, then let go; nothing then holds anything.
  for (PSContainer* c = mLive; c; c = c->mNextLive) c->Retain();
  for (PSContainer* c = mLive; c; c = c->mNextLive) c->Empty();
  for (PSContainer *c = mLive, *next; c; c = next) {
    next = c->mNextLive;
    c->Release();
  }
  while (mFree) {
    PSObject* o = mFree;
    mFree = o->mNextFree;
    delete o;
  }
}

void PSInterpreter::Charge(size_t bytes) {
  if (bytes > kMemoryBudget - mCharged) throw PSErr::kVMError;
  mCharged += bytes;
}

void PSInterpreter::Refund(size_t bytes) { mCharged = bytes > mCharged ? 0 : mCharged - bytes; }

void PSInterpreter::DestroyLater(PSRefCounted* thing) {
  thing->mNextPending = mPending;
  mPending = thing;
  if (mDraining) return;
  mDraining = true;
  while (mPending) {
    PSRefCounted* t = mPending;
    mPending = t->mNextPending;
    t->Destroy();
  }
  mDraining = false;
}

void PSInterpreter::Recycle(PSObject* object) {
  object->Clear();
  object->mNextFree = mFree;
  mFree = object;
}

void PSInterpreter::Link(PSContainer* c) {
  c->mNextLive = mLive;
  if (mLive) mLive->mPrevLive = c;
  mLive = c;
}

void PSInterpreter::Unlink(PSContainer* c) {
  if (c->mPrevLive)
    c->mPrevLive->mNextLive = c->mNextLive;
  else if (mLive == c)
    mLive = c->mNextLive;
  if (c->mNextLive) c->mNextLive->mPrevLive = c->mPrevLive;
  c->mPrevLive = c->mNextLive = nullptr;
}

PSRef<PSObject> PSInterpreter::NewObject(int32_t kind) {
  PSObject* o = mFree;
  if (o) {
    mFree = o->mNextFree;
    o->mNextFree = nullptr;
  } else {
    Charge(sizeof(PSObject));
    o = new (std::nothrow) PSObject(this);
    if (!o) throw PSErr::kVMError;
  }
  o->kind = kind;
  return PSRef<PSObject>(o);
}

PSArray* PSInterpreter::NewArray(int32_t length) {
  if (length > kMaxArray) throw PSErr::kVMError;
  const size_t cost = length > 0 ? size_t(length) * sizeof(PSRef<PSObject>) : 0;
  Charge(cost);
  PSArray* a = new (std::nothrow) PSArray(this, length);
  if (a && length > 0) {
    try {
      a->mElements.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      delete a;
      a = nullptr;
    }
  }
  if (!a) {
    Refund(cost);
    throw PSErr::kVMError;
  }
  Link(a);
  return a;
}

PSDict* PSInterpreter::NewDict(int32_t capacity) {
  PSDict* d = new (std::nothrow) PSDict(this, capacity);
  if (!d) throw PSErr::kVMError;
  Link(d);
  return d;
}

// ---- stacks -------------------------------------------------------------------------------------

void PSInterpreter::Push(PSObject* object) {
  if (mTop + 1 >= kOperandSlots) throw PSErr::kStackOverflow;
  mStack[++mTop] = PSRef<PSObject>(object);
}

PSRef<PSObject> PSInterpreter::Pop() {
  if (mTop < 0) throw PSErr::kStackUnderflow;
  return std::move(mStack[mTop--]);
}

void PSInterpreter::PopAndRelease(int count) {
  for (int i = 0; i < count; ++i) Pop();
}

int32_t PSInterpreter::PopInteger() {
  const PSRef<PSObject> o = Pop();
  if (o->kind != kPSInteger) throw PSErr::kTypeCheck;
  return o->integer;
}

PSRef<PSDict> PSInterpreter::PopDict() {
  const PSRef<PSObject> o = Pop();
  if (o->kind != kPSDict) throw PSErr::kTypeCheck;
  return o->dict;
}

PSObject* PSInterpreter::At(int fromTop) const {
  return fromTop >= 0 && fromTop <= mTop ? mStack[mTop - fromTop].get() : nullptr;
}

void PSInterpreter::PushCopy(PSObject* object) {
  switch (object->kind) {
    case kPSString:
      PushString(object->text.data(), object->text.size());
      return;
    case kPSInteger:
      PushInteger(object->integer);
      return;
    case kPSReal:
      PushReal(object->real);
      return;
    case kPSArray:
      PushArray(object->array.get());
      return;
    case kPSDict:
      PushDict(object->dict.get());
      return;
    default:
      throw PSErr::kTypeCheck;
  }
}

PSDict* PSInterpreter::CurrentDict() const {
  if (mDictTop < 0) throw PSErr::kDictStackUnderflow;
  return mDicts[mDictTop].get();
}

void PSInterpreter::CloseArray() {
  int mark = mTop;
  while (mark >= 0 && mStack[mark]->kind != kPSMark) --mark;
  if (mark < 0) throw PSErr::kUnmatchedMark;
  const int32_t n = mTop - mark;
  const PSRef<PSArray> array(NewArray(n));
  for (int32_t i = 0; i < n; ++i) array->Put(i, mStack[mark + 1 + i].get());
  PopAndRelease(n + 1);
  PushArray(array.get());
}

void PSInterpreter::PushInteger(int32_t value) {
  const PSRef<PSObject> o = NewObject(kPSInteger);
  o->integer = value;
  Push(o.get());
}

void PSInterpreter::PushReal(float value) {
  const PSRef<PSObject> o = NewObject(kPSReal);
  o->real = value;
  Push(o.get());
}

void PSInterpreter::PushString(const char* bytes, size_t length) {
  PushName(kPSString, bytes, length);
}

void PSInterpreter::PushName(int32_t kind, const char* text, size_t length) {
  const PSRef<PSObject> o = NewObject(kind);
  Charge(length);
  try {
    o->text.assign(text, length);
  } catch (const std::bad_alloc&) {
    Refund(length);
    throw PSErr::kVMError;
  }
  Push(o.get());
}

void PSInterpreter::PushMarker(int32_t kind) { Push(NewObject(kind).get()); }

void PSInterpreter::PushArray(PSArray* array) {
  const PSRef<PSObject> o = NewObject(kPSArray);
  o->array = PSRef<PSArray>(array);
  Push(o.get());
}

void PSInterpreter::PushDict(PSDict* dict) {
  const PSRef<PSObject> o = NewObject(kPSDict);
  o->dict = PSRef<PSDict>(dict);
  Push(o.get());
}

PSDict* PSInterpreter::Ensure(PSRef<PSDict>& dict, int32_t capacity) {
  if (!dict) dict = PSRef<PSDict>(NewDict(capacity));
  return dict.get();
}

// ---- input --------------------------------------------------------------------------------------

uint8_t PSInterpreter::DecryptByte(uint8_t cipher, uint16_t& key) {
  const uint8_t plain = uint8_t(cipher ^ (key >> 8));
  key = uint16_t((uint32_t(cipher) + key) * 52845u + 22719u);
  return plain;
}

void PSInterpreter::DecryptBuffer(uint8_t* bytes, size_t length, uint16_t& key) {
  for (size_t i = 0; i < length; ++i) bytes[i] = DecryptByte(bytes[i], key);
}

int PSInterpreter::ReadByte() {
  if (mPushBack >= 0) {
    const int c = mPushBack;
    mPushBack = -1;
    if (!mDecrypt || (c != '\r' && c != '\n')) return c;
    CountLine();  // the line end before the encrypted part (or after a decrypted token)
  }
  if (mPos >= mEnd) throw PSErr::kIOError;
  if (!mDecrypt) return *mPos++;
  // Line ends between the hexadecimal lines count; blanks and tabs there are passed over too.
  while (mPos < mEnd && (*mPos == '\r' || *mPos == '\n' || *mPos == ' ' || *mPos == '\t')) {
    if (*mPos != ' ' && *mPos != '\t') CountLine();
    ++mPos;
  }
  if (mEnd - mPos < 2) throw PSErr::kIOError;
  const int hi = HexValue(mPos[0]), lo = HexValue(mPos[1]);
  if (hi < 0 || lo < 0) throw PSErr::kSyntaxError;
  mPos += 2;
  return DecryptByte(uint8_t(hi << 4 | lo), mKey);
}

void PSInterpreter::StartDecryption() {
  // "eexec" ended by a blank or tab instead of a line end: that character is not one of the four
  // leading bytes, which then all come from the encrypted part.
  if (mPushBack == ' ' || mPushBack == '\t') mPushBack = -1;
  mDecrypt = true;
  mKey = kEexecKey;
  for (int i = 0; i < 4; ++i) ReadByte();
}

// ---- tokens -------------------------------------------------------------------------------------

void PSInterpreter::AddToken(PSToken& token, int c) {
  if (token.length >= PSToken::kMaxText) {
    if (mSkip == 0) throw PSErr::kLimitCheck;
    return;  // passed-over text is cut short silently
  }
  token.text[token.length++] = char(c);
}

void PSInterpreter::ReadString(PSToken& token) {
  int nesting = 1;
  while (!AtEnd()) {
    int c = ReadByte();
    if (c == '(') {
      ++nesting;
    } else if (c == ')') {
      if (--nesting == 0) return;
    } else if (c == '\\') {
      if (AtEnd()) return;
      c = ReadByte();
      switch (c) {
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        default:
          break;  // \( \) \\ and any other character stand for themselves; line ends uncounted
      }
      AddToken(token, c);
      continue;
    } else if (c == '\r' || c == '\n') {
      CountLine();
    }
    AddToken(token, c);
  }
}

void PSInterpreter::ReadHexString(PSToken& token) {
  while (!AtEnd()) {
    int c = ReadByte();
    if (c == '\r' || c == '\n') {
      CountLine();
      continue;
    }
    if (c == '>') return;
    const int hi = HexValue(c);
    if (hi < 0 || AtEnd()) {
      if (hi < 0) throw PSErr::kSyntaxError;
      return;
    }
    const int lo = HexValue(ReadByte());
    if (lo < 0) throw PSErr::kSyntaxError;
    AddToken(token, hi << 4 | lo);
  }
}

void PSInterpreter::ReadNumber(PSToken& token, int first) {
  AddToken(token, first);
  while (!AtEnd()) {
    const int c = ReadByte();
    if (IsNumberChar(c)) {
      AddToken(token, c);
      continue;
    }
    if (c == '|' && token.length == 1 && token.text[0] == '-') {
      token.kind = kPSExecName;
      AddToken(token, c);
      return;
    }
    mPushBack = c;
    break;
  }
  bool real = false;
  for (size_t i = 0; i < token.length; ++i)
    real = real || token.text[i] == 'e' || token.text[i] == 'E' || token.text[i] == '.';
  if (real) {
    token.kind = kPSReal;
    token.real = ParseReal(token.text, token.length);
  } else {
    token.kind = kPSInteger;  // a radix number gives the integer before its "#"
    token.integer = ParseInteger(token.text, token.length);
  }
}

void PSInterpreter::ReadName(PSToken& token, int first) {
  if (first >= 0) AddToken(token, first);
  while (!AtEnd()) {
    const int c = ReadByte();
    if (IsDelimiter(c)) {
      mPushBack = c;
      return;
    }
    AddToken(token, c);
  }
}

void PSInterpreter::NextToken(PSToken& token) {
  token.kind = kPSEnd;
  token.length = 0;
  token.integer = 0;
  token.real = 0;
  int c;
  for (;;) {
    // The last byte of the file, or a delimiter pushed back at the end, still makes a token.
    if (AtEnd()) {
      token.text[0] = 0;
      return;
    }
    c = ReadByte();
    if (c == '\r' || c == '\n') {
      CountLine();
      continue;
    }
    if (c != ' ' && c != '\t') break;
  }
  switch (c) {
    case '%':
      token.kind = kPSComment;
      while (!AtEnd()) {
        const int d = ReadByte();
        if (d == '\r' || d == '\n') {
          mPushBack = d;
          break;
        }
        AddToken(token, d);
      }
      break;
    case '/':
      token.kind = kPSLiteralName;
      ReadName(token, -1);
      break;
    case '{':
      token.kind = kPSBraceOpen;
      break;
    case '}':
      token.kind = kPSBraceClose;
      break;
    case '[':
      token.kind = kPSArrayOpen;
      break;
    case ']':
      token.kind = kPSArrayClose;
      break;
    case '(':
      token.kind = kPSString;
      ReadString(token);
      break;
    case '<':
      token.kind = kPSString;
      ReadHexString(token);
      break;
    default:
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
        ReadNumber(token, c);
      } else {
        token.kind = kPSExecName;
        ReadName(token, c);
      }
      break;
  }
  token.text[token.length] = 0;
}

// ---- operators ----------------------------------------------------------------------------------

void PSInterpreter::Execute(const std::string& name) {
  Op op = Op::kNothing;
  bool found = false;
  for (const OpName& o : kOperators) {
    if (name == o.name) {
      op = o.op;
      found = true;
      break;
    }
  }
  if (!found) throw PSErr::kUndefined;
  switch (op) {
    case Op::kDef: {
      PSDict* d = CurrentDict();
      const PSRef<PSObject> value = Pop(), key = Pop();
      if (key->kind != kPSLiteralName && key->kind != kPSString) throw PSErr::kTypeCheck;
      d->Put(key->text, value.get());
      break;
    }
    case Op::kPut: {
      const PSRef<PSObject> value = Pop(), key = Pop(), container = Pop();
      if (container->kind == kPSArray) {
        if (key->kind != kPSInteger) throw PSErr::kTypeCheck;
        container->array->Put(key->integer, value.get());
      } else if (container->kind == kPSDict) {
        if (key->kind != kPSLiteralName) throw PSErr::kTypeCheck;
        container->dict->Put(key->text, value.get());
      } else {
        throw PSErr::kTypeCheck;
      }
      break;
    }
    case Op::kRD:
      ReadCharString();
      break;
    case Op::kPop:
      Pop();
      break;
    case Op::kDup:
      if (mTop < 0) throw PSErr::kStackUnderflow;
      PushCopy(mStack[mTop].get());
      break;
    case Op::kExch:
      if (mTop < 1) throw PSErr::kStackUnderflow;
      std::swap(mStack[mTop], mStack[mTop - 1]);
      break;
    case Op::kIndex: {
      const int32_t n = PopInteger();
      if (n < 0 || n > mTop) throw PSErr::kStackUnderflow;
      PushCopy(mStack[mTop - n].get());
      break;
    }
    case Op::kMark:
      PushMarker(kPSMark);
      break;
    case Op::kClearToMark:
      for (;;) {
        if (Pop()->kind == kPSMark) break;
      }
      if (mHeader && mSkip > INT32_MIN) --mSkip;
      break;
    case Op::kArray: {
      const PSRef<PSArray> a(NewArray(PopInteger()));
      PushArray(a.get());
      break;
    }
    case Op::kDict: {
      const PSRef<PSDict> d(NewDict(PopInteger()));
      PushDict(d.get());
      break;
    }
    case Op::kBegin: {
      if (mDictTop + 1 >= kDictSlots) throw PSErr::kDictStackOverflow;
      PSRef<PSDict> d = PopDict();
      mDicts[++mDictTop] = std::move(d);
      break;
    }
    case Op::kEnd:
      if (mDictTop < 0) throw PSErr::kDictStackUnderflow;
      mDicts[mDictTop--].reset();
      break;
    case Op::kCurrentDict:
      PushDict(CurrentDict());
      break;
    case Op::kGet: {
      const PSRef<PSObject> key = Pop(), container = Pop();
      if (container->kind == kPSDict) {
        if (key->kind != kPSLiteralName) throw PSErr::kTypeCheck;
        PSObject* v = container->dict->Find(key->text);
        if (!v) throw PSErr::kUndefined;
        Push(v);
      } else if (container->kind == kPSArray) {
        if (key->kind != kPSInteger) throw PSErr::kTypeCheck;
        PSObject* v = container->array->Get(key->integer);
        if (!v) throw PSErr::kUndefined;  // an element never stored
        Push(v);
      } else if (container->kind == kPSString) {
        if (key->kind != kPSInteger) throw PSErr::kTypeCheck;
        if (key->integer < 0 || size_t(key->integer) >= container->text.size())
          throw PSErr::kRangeCheck;
        PushInteger(uint8_t(container->text[size_t(key->integer)]));
      } else {
        throw PSErr::kTypeCheck;
      }
      break;
    }
    case Op::kDefineFont: {
      const PSRef<PSObject> font = Pop(), key = Pop();
      if (font->kind != kPSDict || key->kind != kPSLiteralName) throw PSErr::kTypeCheck;
      Ensure(mFontDirectory, 10)->Put(key->text, font.get());
      Push(font.get());
      break;
    }
    case Op::kFontDirectory:
      PushDict(Ensure(mFontDirectory, 10));
      break;
    case Op::kUserDict:
      PushDict(Ensure(mUserDict, 100));
      break;
    case Op::kSystemDict:
      PushDict(Ensure(mSystemDict, 100));
      break;
    case Op::kKnown: {
      const PSRef<PSObject> key = Pop();
      if (key->kind != kPSLiteralName) throw PSErr::kTypeCheck;
      const PSRef<PSDict> d = PopDict();
      PushInteger(d->Find(key->text) ? 1 : 0);
      break;
    }
    case Op::kFindFont: {
      const PSRef<PSObject> key = Pop();
      if (key->kind != kPSLiteralName) throw PSErr::kTypeCheck;
      PSObject* font = mFontDirectory ? mFontDirectory->Find(key->text) : nullptr;
      if (!font) throw PSErr::kUndefined;
      Push(font);
      break;
    }
    case Op::kWhere:
      Pop();
      PushInteger(0);
      break;
    case Op::kIf:
      Pop();
      if (mTop >= 0 && mStack[mTop]->kind == kPSInteger) Pop();
      break;
    case Op::kIfElse:
      PopAndRelease(3);
      break;
    case Op::kFor:
      PopAndRelease(4);
      break;
    case Op::kVersion:
      PushString("1", 1);
      break;
    case Op::kFalse:
      PushInteger(0);
      break;
    case Op::kTrue:
      PushInteger(1);
      break;
    case Op::kNothing:
      break;
  }
}

void PSInterpreter::ReadCharString() {
  const int32_t n = PopInteger();
  if (n < 0) throw PSErr::kRangeCheck;
  Charge(size_t(n));
  // Each byte needs at least one byte of input (two while decrypting), the separator one more.
  if (size_t(n) > size_t(mEnd - mPos) + 1) {
    Refund(size_t(n));
    throw PSErr::kIOError;
  }
  const PSRef<PSObject> s = NewObject(kPSString);
  try {
    s->text.assign(size_t(n), '\0');
  } catch (const std::bad_alloc&) {
    Refund(size_t(n));
    throw PSErr::kVMError;
  }
  ReadByte();  // the blank after the name
  for (int32_t i = 0; i < n; ++i) s->text[size_t(i)] = char(ReadByte());
  uint16_t key = kCharStringKey;
  DecryptBuffer(reinterpret_cast<uint8_t*>(&s->text[0]), s->text.size(), key);
  Push(s.get());
}

// ---- loading ------------------------------------------------------------------------------------

void PSInterpreter::HandleExecutableName(const std::string& name) {
  // Inside a procedure every name is data, whatever else holds.
  if (mDepth != 0) {
    PushName(kPSExecName, name.data(), name.size());
    return;
  }
  if (name == "eexec") {
    StartDecryption();
    return;
  }
  if (mHeader && name == "closefile") {
    mDecrypt = false;
    if (mSkip < INT32_MAX) ++mSkip;
    return;
  }
  if (mHeader && name == "where" && mSkip == 0) {
    const PSRef<PSObject> key = Pop();
    if (key->kind == kPSLiteralName && key->text == "shareddict") {
      ++mSkip;
    } else {
      PushInteger(0);
    }
    return;
  }
  if (mHeader && name == "currentfile" && mSkip != 0) {
    if (mSkip > INT32_MIN) --mSkip;
    if (mSkip == 0) {
      // The passed-over set-up ended with these two.
      Execute("currentdict");
      Execute("end");
    }
    return;
  }
  if (mSkip == 0) Execute(name);
}

void PSInterpreter::HandleToken(const PSToken& t) {
  // Object texts end at their first zero byte, as the format's texts do.
  const void* zero = std::memchr(t.text, 0, t.length);
  const size_t length = zero ? size_t(static_cast<const char*>(zero) - t.text) : t.length;
  switch (t.kind) {
    case kPSComment:
      if ((t.length >= 14 && std::memcmp(t.text, "!PS-AdobeFont-", 14) == 0) ||
          (t.length >= 11 && std::memcmp(t.text, "!FontType1-", 11) == 0))
        mHeader = true;
      break;
    case kPSString:
      if (mSkip == 0) PushString(t.text, length);
      break;
    case kPSLiteralName:
      if (mHeader) {
        if (length == 10 && std::memcmp(t.text, "OtherSubrs", 10) == 0) {
          if (mSkip < INT32_MAX) ++mSkip;
        } else if (length == 5 && std::memcmp(t.text, "Subrs", 5) == 0 && mSkip != 0) {
          if (mSkip > INT32_MIN) --mSkip;
        }
      }
      if (mSkip == 0) PushName(kPSLiteralName, t.text, length);
      break;
    case kPSExecName:
      HandleExecutableName(std::string(t.text, length));
      break;
    case kPSBraceOpen:
      if (mSkip == 0) {
        PushMarker(mDepth == 0 ? kPSMark : kPSBraceOpen);
        ++mDepth;
      }
      break;
    case kPSBraceClose:
      if (mSkip == 0) {
        if (--mDepth == 0) {
          CloseArray();
        } else {
          PushMarker(kPSBraceClose);
        }
      }
      break;
    case kPSArrayOpen:
      if (mSkip == 0) PushMarker(kPSMark);
      break;
    case kPSArrayClose:
      if (mSkip == 0) CloseArray();
      break;
    case kPSInteger:
      if (mSkip == 0) PushInteger(t.integer);
      break;
    case kPSReal:
      if (mSkip == 0) PushReal(t.real);
      break;
    default:
      break;
  }
}

void PSInterpreter::Fail(PSErr code) {
  mErrorLine = mLine;
  char message[PSToken::kMaxText + 64];
  if (code == PSErr::kUndefined) {
    std::snprintf(message, sizeof message, "undefined PostScript operator: %s", mToken.text);
  } else {
    std::snprintf(message, sizeof message, "%s", PSErrText(code));
  }
  mSink->ReportFontError(mLine, message);
}

void PSInterpreter::Load(const uint8_t* data, size_t size) {
  mPos = data;
  mEnd = data ? data + size : data;
  mPushBack = -1;
  try {
    for (;;) {
      NextToken(mToken);
      if (mToken.kind == kPSEnd) break;
      HandleToken(mToken);
    }
  } catch (PSErr code) {
    Fail(code);
  } catch (const std::bad_alloc&) {
    Fail(PSErr::kVMError);
  }
}

}  // namespace text
