// The render case of each single-file plug-in: the one render that both the host build (through
// the linked EffectMain) and the Windows builds (through the DLL's main) must turn into the same
// bytes, with the plug-in's About text and parameter count for the frame tests. The expected bytes
// live in tests/data/plugins/single/<deliverable>.argb.
//
// Each deliverable registers its case in cases/<deliverable>.cpp:
//
//   SINGLE_CASE(invert, 3, "Invert, v1.0\rThis effect ... Vistrel effect plug-in.") {
//     host.SetPopup(1, 8);  // settings on the parameters built from the plug-in's definitions
//   }
//
// Its own test program compiles that one file; the Windows loader test compiles them all.
#pragma once

#include "tests/plugins/host/TestHost.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace pftest {

constexpr int kCaseWidth = 13, kCaseHeight = 9;

struct SingleCase {
  const char* deliverable;
  int32_t numParams;  // num_params after PARAMS_SETUP, the input layer counted
  const char* about;  // the whole return_msg of ABOUT
  void (*apply)(TestHost& host);
  // Optional: a frame of the case's own instead of FillCaseFrame.
  void (*fill)(TestWorld& frame) = nullptr;
};

std::vector<const SingleCase*>& SingleCases();
const SingleCase* FindSingleCase(const std::string& deliverable);

struct SingleCaseRegistrar {
  explicit SingleCaseRegistrar(const SingleCase* c) { SingleCases().push_back(c); }
};

#define SINGLE_CASE(deliverable, numParams, about)                                               \
  static void ApplyCase_##deliverable(::pftest::TestHost& host);                                 \
  static const ::pftest::SingleCase kCase_##deliverable{#deliverable, numParams, about,          \
                                                        ApplyCase_##deliverable};                \
  static const ::pftest::SingleCaseRegistrar kCaseRegistrar_##deliverable(&kCase_##deliverable); \
  static void ApplyCase_##deliverable(::pftest::TestHost& host)

// The same with a frame of its own: fill is a function void(TestWorld&).
#define SINGLE_CASE_WITH_FRAME(deliverable, numParams, about, fill)                              \
  static void ApplyCase_##deliverable(::pftest::TestHost& host);                                 \
  static const ::pftest::SingleCase kCase_##deliverable{#deliverable, numParams, about,          \
                                                        ApplyCase_##deliverable, fill};          \
  static const ::pftest::SingleCaseRegistrar kCaseRegistrar_##deliverable(&kCase_##deliverable); \
  static void ApplyCase_##deliverable(::pftest::TestHost& host)

// Every byte from a fixed xorshift sequence; alpha includes 0, 127 and 255, and a few pixels are
// black, white and mid grey.
void FillCaseFrame(TestWorld& frame);

// The host's sequence for one instance and one frame: GLOBAL_SETUP, PARAMS_SETUP,
// SEQUENCE_SETUP, FRAME_SETUP (the output made at out_data's size, the returned origin passed on
// as output_origin), RENDER, FRAME_SETDOWN, SEQUENCE_SETDOWN. Returns the output's bytes, empty
// on any failure or when the plug-in kept a handle or world.
std::vector<uint8_t> RenderCase(const SingleCase& c, PF_EffectEntry entry);
std::vector<uint8_t> RenderCase(const std::string& deliverable, PF_EffectEntry entry);

std::vector<uint8_t> ReadFixture(const std::string& path);
// With VISTREL_UPDATE_FIXTURES=1 the fixture at path is written afresh from bytes; false when that
// write failed. Without it, nothing is written and the answer is true.
bool UpdateFixtureIfAsked(const std::string& path, const std::vector<uint8_t>& bytes);

// Every selector from 0 to 40 that is not in answered returns 0 and leaves the out-data as it was
// (checked with a 0x5A-filled block).
void ExpectUnansweredSelectorsLeaveOutData(PF_EffectEntry entry, const std::set<PF_Cmd>& answered);

}  // namespace pftest
