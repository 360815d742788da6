// The framework's entry, dispatch, errors, global record, parameter builder and progress counter,
// through its own probe plug-in on the test host (which runs the program's own callbacks).
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/Matrix3x3.h"
#include "tests/plugins/fx/FxTestSupport.h"
#include "tests/plugins/fx/ProbeEffect.h"

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

using namespace pftest;

namespace {

// ---- Dispatch
// ------------------------------------------------------------------------------------

TEST_F(ProbeTest, EverySelectorUpToTwentyThreeAnswersZero) {
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = &context;
  PF_EventExtra idle{};
  idle.contextH = &contextPtr;
  idle.e_type = 7;
  // The set-downs are left out because they would dispose of handles that later selectors still
  // need; the global one follows after the loop.
  for (PF_Cmd cmd = 0; cmd <= 23; ++cmd) {
    if (cmd == PF_Cmd_GLOBAL_SETDOWN || cmd == PF_Cmd_SEQUENCE_SETDOWN) continue;  // below
    host.BuildParams(input);
    EXPECT_EQ(Command(cmd, output.World(), cmd == PF_Cmd_EVENT ? &idle : nullptr), PF_Err_NONE)
        << "selector " << cmd;
    EXPECT_EQ(Message(), cmd == PF_Cmd_ABOUT ? Message() : "") << "selector " << cmd;
  }
  // The list holds the probe methods that ran, in selector order. SequenceSetup stands in it
  // twice, and a selector with no entry was answered without running a recorded method.
  EXPECT_EQ(Script().calls,
            (std::vector<std::string>{"ParamsSetup", "SequenceSetup", "SequenceSetup",
                                      "SequenceFlatten", "Render"}));
  EXPECT_TRUE(Script().buffersBoundAtRender);
  // The set-downs dispose of what the host handed in and clear the out-data's handle.
  PF_Handle global = host.InData().global_data;
  ASSERT_TRUE(host.HoldsHandle(global));
  EXPECT_EQ(Command(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  EXPECT_FALSE(host.HoldsHandle(global));
  EXPECT_EQ(host.OutData().global_data, nullptr);
}

TEST_F(ProbeTest, AboutShowsTheVersionOfThePiPL) {
  EXPECT_EQ(Command(PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_EQ(Message().substr(0, 7), "v1.0.2\r");
}

TEST_F(ProbeTest, AClickThatAsksForDragsReachesOnDrag) {
  PF_ContextRecord context{};
  // A made-up address: the context just has to carry a non-null port, and nothing on these paths
  // may follow the pointer.
  context.cgrafptr = reinterpret_cast<void*>(0x1234);
  PF_ContextRecord* contextPtr = &context;
  struct Case {
    int32_t type;
    bool sendDrag;
    const char* reached;
    int32_t typeAfter;
  };
  // A click with send_drag set becomes a drag within the same command: the record's type is
  // rewritten to PF_Event_DRAG, and OnDrag is the one method recorded. With send_drag clear the
  // click stays a click and reaches OnClick. Types 0, 9 and 40 reach no method, keep their type
  // and still answer zero.
  const Case cases[] = {{PF_Event_DO_CLICK, true, "OnDrag", PF_Event_DRAG},
                        {PF_Event_DO_CLICK, false, "OnClick", PF_Event_DO_CLICK},
                        {PF_Event_DRAG, false, "OnDrag", PF_Event_DRAG},
                        {PF_Event_DRAW, false, "OnDraw", PF_Event_DRAW},
                        {0, false, nullptr, 0},
                        {9, false, nullptr, 9},
                        {40, false, nullptr, 40}};
  for (const Case& c : cases) {
    Script().calls.clear();
    PF_EventExtra event{};
    event.contextH = &contextPtr;
    event.e_type = c.type;
    event.u.do_click.send_drag = c.sendDrag;
    EXPECT_EQ(Command(PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
    EXPECT_EQ(event.e_type, c.typeAfter);
    EXPECT_EQ(Script().calls.size(), c.reached ? 1u : 0u) << c.type;
    if (c.reached && !Script().calls.empty()) {
      EXPECT_EQ(Script().calls[0], c.reached);
    }
  }
  // Without the event record the handler's assertion fails.
  EXPECT_EQ(Command(PF_Cmd_EVENT), 512);
  EXPECT_NE(Message().find("File: AELib/AEPlugin"), std::string::npos) << Message();
}

// While RENDER runs, a second command returns at once with zero. ParamsSetup missing from the
// calls shows that the inner command was not carried out, so a zero from the entry does not prove
// that a nested command ran.
TEST_F(ProbeTest, ACallFromInsideACallbackIsIgnored) {
  PF_Err nested = -1;
  ASSERT_EQ(RenderWith([&](Probe&) {
              nested = EffectMain(PF_Cmd_PARAMS_SETUP, &host.InData(), &host.OutData(),
                                  host.Params(), nullptr, nullptr);
            }),
            PF_Err_NONE);
  EXPECT_EQ(nested, PF_Err_NONE);
  EXPECT_EQ(Script().calls, (std::vector<std::string>{"Render"}));
}

// ---- Errors and their texts ---------------------------------------------------------------------

TEST_F(ProbeTest, ThrownCodesBecomeResultsAndTexts) {
  struct Case {
    std::function<void()> fail;
    PF_Err result;
    const char* text;
  };
  // C++ matches a thrown integer to a handler by its exact type, so an int16_t is not caught by a
  // handler for the wider PF_Err and has to be dealt with separately. Codes 4 and 512 bring a
  // text, while 517, 515 and 1000 pass through with an empty message. The runtime_error becomes
  // 512 with its what() after a carriage return; the double has no what() and gets a fixed phrase.
  const Case cases[] = {
      {[] { throw PF_Err(4); }, 4, "Out of memory"},
      {[] { aelib::FrameworkAssert(false, 42, "AELib/Probe"); }, 512,
       "Assert Failed in Wide Soften\rFile: AELib/Probe, Line 42"},
      {[] { throw PF_Err(512); }, 512, "Fatal Internal Error in Wide Soften"},
      {[] { throw PF_Err(517); }, 517, ""},
      {[] { throw int16_t(515); }, 515, ""},
      // A singular matrix's code passes through as it is.
      {[] { aelib::Matrix3x3::Affine(0, 0, 0, 1, 0, 0).Inverse(); }, 1000, ""},
      // Exceptions become the interface's codes, never leaving through the entry.
      {[] { throw std::bad_alloc(); }, 4, "Out of memory"},
      {[] { throw std::runtime_error("no rows"); }, 512,
       "Fatal Internal Error in Wide Soften\rno rows"},
      {[] { throw 2.5; }, 512,
       "Fatal Internal Error in Wide Soften\ran exception of no known type"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderWith([&](Probe&) { c.fail(); }), c.result) << c.text;
    EXPECT_EQ(Message(), c.text);
    EXPECT_EQ(host.LiveWorlds(), 0);
  }  // A long text is cut to the message's room.
  // The prefix takes 36 characters, 35 of text and the carriage return, so 219 of the 400 x's fit
  // into a message of 255.
  EXPECT_EQ(RenderWith([](Probe&) { throw std::length_error(std::string(400, 'x')); }), 512);
  EXPECT_EQ(Message(), "Fatal Internal Error in Wide Soften\r" + std::string(255 - 36, 'x'));
}

// A total of 10 is short enough for each Advance to report to the host. The first report passes;
// the second is answered with a cancel, which leaves Advance as an exception. The loop's last
// clause is then skipped, so advanced stays at 1.
TEST_F(ProbeTest, ACancelDuringProgressEndsTheRender) {
  host.CancelAtProgressCall(2);
  int advanced = 0;
  EXPECT_EQ(RenderWith([&](Probe& p) {
              p.Progress().Init(10);
              for (int k = 0; k < 10; ++k, ++advanced) p.Progress().Advance(1);
            }),
            PF_Interrupt_CANCEL);
  EXPECT_EQ(advanced, 1);
  EXPECT_EQ(Message(), "");
}

// ---- Version words ------------------------------------------------------------------------------

TEST_F(ProbeTest, VersionWordsFormat) {
  struct Case {
    int32_t word;
    const char* text;
  };
  // The word holds the major number from bit 19 up, the minor in bits 15 to 18, the third number
  // in 11 to 14, the stage in 9 and 10 and the build in the low 9. Stages 0, 1 and 2 print as d, a
  // and b with the build after them. 0x81600 is 1 << 19 | 2 << 11 | 3 << 9, and stage 3 prints
  // neither letter nor build. A third number of 0 is left out, as in v1.0a1.
  const Case cases[] = {
      {PF_VersionWord(1, 2), "v1.2"},
      {(1 << 19) | (3 << 11) | (2 << 9) | 7, "v1.0.3b7"},
      {(2 << 19) | (5 << 15) | (0 << 9) | 300, "v2.5d300"},
      {(1 << 19) | (1 << 9) | 1, "v1.0a1"},
      {0x00081600, "v1.0.2"},
      {0x00082600, "v1.0.4"},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_EQ(RenderWith([&](Probe&) {
                char buffer[32];
                aelib::FormatVersion(c.word, buffer);
                text = buffer;
              }),
              PF_Err_NONE);
    EXPECT_EQ(text, c.text) << std::hex << c.word;
  }
}

// ---- The global record and the own PiPL ---------------------------------------------------------

TEST_F(ProbeTest, GlobalSetupAnswersThePiPLsWords) {
  EXPECT_EQ(host.OutData().my_version, 0x81600);
  EXPECT_EQ(host.OutData().out_flags, 0x1);
  // The record is checked as raw bytes, so its layout is part of what must not change: the name's
  // length is at 256 with the text from 257, and the category's text starts at 513. Moving or
  // resizing a field breaks these offsets.
  const std::vector<uint8_t> record = host.HandleBytes(host.InData().global_data);
  ASSERT_EQ(record.size(), 1060u);
  EXPECT_EQ(record[256], 11);  // "Wide Soften", length-prefixed
  EXPECT_EQ(std::string(record.begin() + 257, record.begin() + 268), "Wide Soften");
  EXPECT_EQ(std::string(record.begin() + 513, record.begin() + 527), "Blur & Sharpen");
  EXPECT_EQ(record[776], 1);
}

TEST(GlobalMgr, PropertiesAreReadWhereTheirLengthsSay) {
  // The resource starts with a 16-bit 1, a 32-bit 0 and the number of properties. That number, 6,
  // includes the one that gets skipped, so the parser has to step over it by its length and still
  // count it.
  PiplBuilder b;
  b.U16(1);
  b.U32(0);
  b.U32(6);
  // Another vendor's name is skipped.
  b.mBytes.insert(b.mBytes.end(), {'E', 'N', 'O', 'N', 'e', 'm', 'a', 'n', 0,   0,
                                   0,   0,   4,   0,   0,   0,   3,   'B', 'a', 'd'});
  b.Header("name", 20);
  // The prefix byte, 17 letters and two bytes of padding make up the 20 stated in the header. The
  // parser copies by the header's length, not by this prefix, which is why both 0xEE bytes are
  // expected in the record.
  b.mBytes.push_back(17);
  for (char ch : std::string("Seventeen letters")) b.mBytes.push_back(uint8_t(ch));
  b.mBytes.insert(b.mBytes.end(), {0xEE, 0xEE});  // padding, kept as stored
  b.Header("catg", 12);
  // The literal is split after the escape because a hex escape takes in as many hex digits as
  // follow, and the C and a of the word are hex digits.
  for (char ch : std::string("\x0B"
                             "Categories"))
    b.mBytes.push_back(uint8_t(ch));
  b.mBytes.push_back(0x77);
  b.Header("eVER", 4);
  b.U32(0x00082600);
  b.Header("eGLO", 4);
  b.U32(0x8007);
  b.Header("eMNA", 4);
  b.mBytes.insert(b.mBytes.end(), {3, 'M', 'N', 'A'});
  // Zeroed at the start, so category[12] being 0 shows that the copy stopped after the 12 stated
  // bytes.
  aelib::GlobalRecord r{};
  aelib::ParsePiPL(b.mBytes.data(), b.mBytes.size(), r);
  EXPECT_EQ(r.name[0], 17);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.name) + 1, 17), "Seventeen letters");
  EXPECT_EQ(r.name[18], 0xEE);
  EXPECT_EQ(r.name[19], 0xEE);
  EXPECT_EQ(r.category[10], 's');
  EXPECT_EQ(r.category[11], 0x77);  // data as stored, to its stated length
  EXPECT_EQ(r.category[12], 0);
  EXPECT_EQ(r.version[0] | r.version[1] << 8 | r.version[2] << 16, 0x082600);
  EXPECT_EQ(r.flags[0] | r.flags[1] << 8, 0x8007);
  EXPECT_EQ(r.match_name[0], 3);

  // A property whose length runs past the resource is refused before it is copied.
  std::vector<uint8_t> cut(b.mBytes.begin(), b.mBytes.begin() + 40);
  aelib::GlobalRecord s{};
  EXPECT_THROW(aelib::ParsePiPL(cut.data(), cut.size(), s), PF_Err);
  std::vector<uint8_t> bad = b.mBytes;
  bad[3] = 1;  // bytes 2-5 must be 0
  EXPECT_THROW(aelib::ParsePiPL(bad.data(), bad.size(), s), PF_Err);
}

TEST_F(ProbeTest, NoPiPLFailsGlobalSetup) {
  aelib::UsePiPLBytes(nullptr, 0);
  EXPECT_EQ(Command(PF_Cmd_GLOBAL_SETUP), 512);
  EXPECT_EQ(Message().substr(0, 24), "Fatal Internal Error in ");
  // The resource set here outlives the test, so it is put back for code that runs later. EXPECT
  // above, unlike ASSERT, lets a failing test still get to this line.
  UseDeliverablePiPL("Widesoften");
}

// ---- Parameter definitions ----------------------------------------------------------------------

TEST_F(ProbeTest, DefinitionsStoreTheirFieldsAsTheBuilderSays) {
  TestHost fresh;
  Script().params = [](Probe&) {
    // The count takes in the input layer, parameter 0: eight definitions and the input make 9. The
    // first argument of the Add calls is an id and need not follow the order of the parameters.
    aelib::ParamDefBuilder b(9);
    b.AddPercentSlider(7, "Half", 0.5, 1);
    b.Commit();
    // The limits come as slider minimum, valid minimum, slider maximum and valid maximum, then the
    // default and the precision. In 16.16 the -1 is stored as -65536 and the -2 as -131072.
    b.AddFixedSlider(8, "Below", -1, -2, 1, 2, -0.1, 2, 0);
    b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
    b.AddColor(3, "Red", PF_Pixel{255, 255, 0, 0});
    b.Commit();
    b.AddLayer(4, "Layer", 0);
    b.Commit();
    b.AddCheckbox(5, "Box", "Label", true);
    b.Commit();
    b.AddAngle(6, "Turn", 90.5);
    b.Commit();
    b.AddPoint(9, "Centre", 50, 25, true);
    b.Commit();
    b.AddTopic(10, "Topic");
    b.Commit();
    b.Finish();
  };
  ASSERT_EQ(fresh.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  ASSERT_EQ(fresh.Definitions().size(), 8u);
  const auto& d = fresh.Definitions();
  EXPECT_EQ(d[0].u.fd.value, 0x8000);
  EXPECT_EQ(d[0].u.fd.dephault, 0x8000);
  EXPECT_EQ(d[0].u.fd.valid_max, 0x10000);
  EXPECT_EQ(d[0].u.fd.display_flags, PF_ValueDisplayFlag_PERCENT);
  EXPECT_EQ(d[1].u.fd.dephault, -6553);  // truncated toward zero
  EXPECT_EQ(d[1].u.fd.slider_min, -65536);
  EXPECT_EQ(d[1].u.fd.valid_min, -131072);
  EXPECT_EQ(d[1].flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(d[2].param_type, PF_Param_COLOR);
  EXPECT_EQ(d[2].u.cd.dephault, (PF_Pixel{255, 255, 0, 0}));
  // Colour and checkbox store the default alone and leave value at zero, while the percent slider
  // d[0] has 0x8000 in both.
  EXPECT_EQ(d[2].u.cd.value, (PF_Pixel{0, 0, 0, 0}));
  EXPECT_EQ(d[3].param_type, PF_Param_LAYER);
  EXPECT_EQ(d[3].u.ld.dephault, 0);
  EXPECT_EQ(d[4].u.bd.dephault, 1);
  EXPECT_EQ(d[4].u.bd.value, 0);
  EXPECT_EQ(d[5].u.ad.dephault, 90 * 65536 + 32768);
  EXPECT_EQ(d[6].u.td.y_dephault, 25 * 65536);
  EXPECT_EQ(d[6].u.td.restrict_bounds, 1);
  EXPECT_EQ(d[7].param_type, PF_Param_NO_DATA);
  EXPECT_EQ(d[7].ui_width, 64);
  EXPECT_EQ(fresh.OutData().num_params, 9);
  EXPECT_EQ(fresh.RegisteredEvents(), PF_CustomEFlag_EFFECT);
}

// A row gives the host the same definition, byte for byte, as the builder's call it stands for.
TEST_F(ProbeTest, RowsDeclareWhatTheBuilderCallsDo) {
  using namespace aelib;
  // Runs a declaration on a new host and returns the raw bytes of each definition. Comparing whole
  // structs takes in padding and unused union members, so these must hold the same bytes whichever
  // way a parameter is declared.
  auto definitions = [](std::function<void(ParamDefBuilder&)> declare) {
    TestHost fresh;
    Script().params = [&](Probe&) {
      ParamDefBuilder b(14);
      declare(b);
      b.Finish();
    };
    EXPECT_EQ(fresh.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    std::vector<std::vector<uint8_t>> bytes;
    for (const PF_ParamDef& d : fresh.Definitions()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&d);
      bytes.emplace_back(p, p + sizeof d);
    }
    return bytes;
  };
  const auto calls = definitions([](ParamDefBuilder& b) {
    b.AddSlider(2, "Count", 1, 0, 50, 500, 10);
    b.Commit();
    b.AddFixedSlider(3, "Below", -1, -2, 1, 2, -0.1, 2, PF_ValueDisplayFlag_PERCENT);
    b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
    b.AddPercentSlider(4, "Half", 0.5, 1);
    b.Commit();
    b.AddAngle(5, "Turn", 90.5);
    b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
    b.AddCheckbox(6, "Box", "Label", true);
    b.Commit();
    b.AddPoint(7, "Centre", 50, 25, true);
    b.Commit();
    b.AddPopup(8, "Mode", 3, 2, "One|Two|Three");
    b.Commit();
    b.AddTopic(9, "Topic");
    b.Commit();
    b.AddGradientRow(10, "Grade");
    b.Commit();
    b.AddColor(11, "Red", PF_Pixel{255, 255, 0, 0});
    b.Commit();
    b.AddLayer(12, "Layer", 0);
    b.Commit();
    b.AddCustom(13, "Drawn", PF_Param_NO_DATA, 2, 30, 40);
    b.Commit(PF_ParamFlag_CANNOT_TIME_VARY);
    b.AddPercentSlider(14, "Blend With Original", 0, 0);
    b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
  });
  const auto rows = definitions([](ParamDefBuilder& b) {
    // The order of the setters is free: the first slider gives Range before Valid, the second
    // Valid before Range. The builder's calls above interleave the same limits in a fixed order,
    // so 1, 0, 50, 500 there is Range(1, 50) and Valid(0, 500) here.
    b.Add({
        Slider(2, "Count").Range(1, 50).Valid(0, 500).Default(10),
        FixedSlider(3, "Below")
            .Valid(-2, 2)
            .Range(-1, 1)
            .Default(-0.1)
            .Precision(2)
            .Display(PF_ValueDisplayFlag_PERCENT)
            .Collapsed(),
        Percent(4, "Half").Default(0.5).Precision(1),
        Angle(5, "Turn").Default(90.5).Collapsed(),
        Checkbox(6, "Box", "Label").On(),
        Point(7, "Centre").At(50, 25).Restricted(),
        Popup(8, "Mode", 3, "One|Two|Three").Default(2),
        Topic(9, "Topic"),
        GradientRow(10, "Grade"),
        Color(11, "Red", PF_Pixel{255, 255, 0, 0}),
        Layer(12, "Layer", 0),
        Custom(13, "Drawn", PF_Param_NO_DATA, 2, 30, 40).Flags(PF_ParamFlag_CANNOT_TIME_VARY),
        BlendWithOriginal(14),
    });
  });
  ASSERT_EQ(calls.size(), 13u);
  ASSERT_EQ(rows.size(), calls.size());
  for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(rows[k], calls[k]) << "definition " << k;
}

// The "Blend With Original" step every effect shares: not rendered at 100 %, the host's mix of the
// result and the input below it, nothing mixed where the effect skips the blend.
TEST_F(ProbeTest, TheBlendWithOriginalStepMixesTheInputBackOnce) {
  Script().params = [](Probe&) {
    aelib::ParamDefBuilder b(2);
    b.Add(aelib::BlendWithOriginal(1));
    b.Finish();
  };
  TestHost fresh(8, 6);
  ASSERT_EQ(fresh.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  ASSERT_EQ(fresh.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  Script().blendParam = 1;
  input.Fill(Px(255, 200, 100, 0));
  const PF_Pixel result = Px(255, 0, 100, 200);
  struct Case {
    double blend;
    bool skip;
    bool rendered;
    PF_Pixel expected;
  };
  // The blend is the input's share. At 0.75 red is 0 * 0.25 + 200 * 0.75 = 150 and blue is 200 *
  // 0.25 + 0 = 50; at 0.5 red is (0 + 200 + 1) >> 1 = 100. At 1 the output must equal the input
  // although the probe's render never runs.
  const Case cases[] = {
      {0, false, true, result},
      {1, false, false, Px(255, 200, 100, 0)},
      // Each channel (c1 + c2 + 1) >> 1 at equal opacities.
      {0.5, false, true, Px(255, 100, 100, 100)},
      {0.5, true, true, result},
      {0.75, false, true, Px(255, 150, 100, 50)},
  };
  for (const Case& c : cases) {
    Script().calls.clear();
    Script().render = [&](Probe& p) {
      p.Output().Fill(result);
      // The skip is asked for from inside the render, before the framework's mixing step, and
      // holds for the 0.5 case that would otherwise give 100 in each colour.
      if (c.skip) p.SkipBlend();
    };
    fresh.BuildParams(input);
    fresh.SetFixed(1, c.blend);
    output.Fill(Px(9, 9, 9, 9));
    ASSERT_EQ(fresh.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    EXPECT_EQ(Script().calls.size(), c.rendered ? 1u : 0u) << c.blend;
    EXPECT_EQ(output.At(3, 2), c.expected) << c.blend << " skip " << c.skip;
  }
}

// The throw comes before Finish, with one of the parameters committed. The out-data must still
// carry the builder's count of 3, so that value cannot depend on Finish or on how many definitions
// reached the host.
TEST_F(ProbeTest, ASetUpAbandonedByAHostErrorStillGivesItsCount) {
  TestHost fresh;
  Script().params = [](Probe&) {
    aelib::ParamDefBuilder b(3);
    b.AddSlider(1, "One", 0, 0, 10, 10, 1);
    b.Commit();
    throw PF_Err(4);
  };
  EXPECT_EQ(fresh.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(fresh.OutData().num_params, 3);
  EXPECT_EQ(fresh.Definitions().size(), 1u);
}

// ---- Progress -----------------------------------------------------------------------------------

TEST_F(ProbeTest, ProgressReportsLongJobsEveryThirtyTwoSteps) {
  struct Case {
    int32_t total, steps, times;
    int calls;
  };
  // With a total of 1000, a hundred single steps report at 32, 64 and 96, which makes 3 calls;
  // with 240, 64 steps make 2. A total of 200 still counts as short, and each of its 10 steps
  // reports. An Advance of 40 passes 32 by itself, so three of them give 3 calls.
  const Case cases[] = {{1000, 1, 100, 3}, {200, 1, 10, 10}, {1000, 40, 3, 3}, {240, 1, 64, 2}};
  for (const Case& c : cases) {
    const int before = host.ProgressCalls();
    ASSERT_EQ(RenderWith([&](Probe& p) {
                p.Progress().Init(c.total);
                for (int k = 0; k < c.times; ++k) p.Progress().Advance(c.steps);
              }),
              PF_Err_NONE);
    EXPECT_EQ(host.ProgressCalls() - before, c.calls) << c.total << " by " << c.steps;
  }
}

// No command is running here, so there is no host to report to: v advances while suppressed, and p
// and q do not advance at all. Rebase leaves the total of a suppressed counter at 100. On a total
// of 0, where there is no fraction to work from, it sets the new total and leaves the current
// value at 0.
TEST(ProportionalValue, RebaseAndSetTotalKeepTheFractionDone) {
  aelib::ProportionalValue v;
  v.Suppress(true);
  v.Init(100);
  v.Advance(50);
  EXPECT_EQ(v.Current(), 0);  // suppressed: nothing counts
  aelib::ProportionalValue p;
  p.Init(100);
  p.Suppress(true);
  p.Rebase(100);
  EXPECT_EQ(p.Total(), 100);
  aelib::ProportionalValue q;
  q.Init(0);
  q.Rebase(100);
  EXPECT_EQ(q.Current(), 0);
  EXPECT_EQ(q.Total(), 100);
}

// Rebase leaves the 50 steps done and takes the total to 150, so 100 steps are still to come.
// SetTotal keeps the fraction instead: 50 of 100 becomes 100 of 200.
TEST_F(ProbeTest, RebaseAndSetTotalOnAHalfDoneCounter) {
  int32_t rebased[2] = {}, set[2] = {};
  ASSERT_EQ(RenderWith([&](Probe& p) {
              aelib::ProportionalValue& v = p.Progress();
              v.Init(100);
              v.Advance(50);
              v.Rebase(100);
              rebased[0] = v.Current(), rebased[1] = v.Total();
              v.Init(100);
              v.Advance(50);
              v.SetTotal(200);
              set[0] = v.Current(), set[1] = v.Total();
            }),
            PF_Err_NONE);
  EXPECT_EQ(rebased[0], 50);
  EXPECT_EQ(rebased[1], 150);
  EXPECT_EQ(set[0], 100);
  EXPECT_EQ(set[1], 200);
}

// 3 / 2 = 1.5 goes to 2 and -1.5 to -2, while 35 / 3 = 11.67 goes to 12. A divisor of 0 gives -1
// instead of a trap, and a caller cannot tell that from a true quotient of -1.
TEST(FixedMath, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(aelib::MulDiv(3, 1, 2), 2);
  EXPECT_EQ(aelib::MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(aelib::MulDiv(5, 7, 3), 12);
  EXPECT_EQ(aelib::MulDiv(1, 1, 0), -1);
  EXPECT_EQ(aelib::MulDiv(65536, 180, 1), 180 * 65536);
}

}  // namespace

namespace {

TEST_F(ProbeTest, CheckedOutLayersGoBackOnlyWhenTheyHoldPixels) {
  int afterCheckout = -1, afterRelease = -1, afterEmpty = -1;
  ASSERT_EQ(RenderWith([&](Probe&) {
              PF_InData* in = aelib::InData();
              PF_ParamDef def{};
              // Parameter 0 is the input layer. ThrowIf turns an error code from the host into an
              // exception, so a refused checkout ends the render and fails the ASSERT around it.
              aelib::ThrowIf(in->inter.checkout_param(in->effect_ref, 0, in->current_time,
                                                      in->time_step, in->time_scale, &def));
              afterCheckout = host.OutstandingCheckouts();
              PF_ParamDef copy;
              aelib::CopyParamDef(&copy, &def);
              // The checkout is given back through the copy, so def must not be released as well:
              // the two definitions stand for a single checkout.
              aelib::CheckedOutParam::Release(&copy);
              afterRelease = host.OutstandingCheckouts();
              PF_ParamDef empty{};
              // A zeroed layer definition stands for a checkout that brought no pixels. Release
              // has to leave the host alone here, as a check-in with no checkout to match would
              // upset the balance.
              empty.param_type = PF_Param_LAYER;
              aelib::CheckedOutParam::Release(&empty);
              afterEmpty = host.OutstandingCheckouts();
            }),
            PF_Err_NONE);
  EXPECT_EQ(afterCheckout, 1);
  EXPECT_EQ(afterRelease, 0);
  EXPECT_EQ(afterEmpty, 0);
}

}  // namespace
