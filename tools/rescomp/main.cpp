// rescomp: the resource compiler of the build.
//
//   rescomp compile -o OUT.rsrc FILE.rtext...   text form to one resource file
//   rescomp decompile [-o OUT.rtext] IN          a resource file (or a program with one appended)
//                                               back to the text form
//   rescomp append PROGRAM RSRC                  appends the resource file, replacing any earlier
//   rescomp ico -o OUT.ico FILE.icontext         a Windows icon file from its text description
#include "tools/rescomp/FileIo.h"
#include "tools/rescomp/IconFile.h"
#include "tools/rescomp/Resource.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace rescomp;

namespace {

const char kUsage[] =
    "usage: rescomp compile -o OUT.rsrc FILE.rtext...\n"
    "       rescomp decompile [-o OUT.rtext] IN\n"
    "       rescomp append PROGRAM RSRC\n"
    "       rescomp ico -o OUT.ico FILE.icontext\n";

struct Arguments {
  std::string output;
  std::vector<std::string> inputs;
};

bool SplitArguments(int argc, char** argv, Arguments& arguments) {
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-o") {
      if (i + 1 >= argc || !arguments.output.empty()) return false;
      arguments.output = argv[++i];
    } else {
      arguments.inputs.push_back(argument);
    }
  }
  return true;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

int Run(const std::string& command, const Arguments& arguments) {
  if (command == "compile" && !arguments.output.empty()) {
    std::vector<Resource> resources;
    for (const std::string& input : arguments.inputs)
      MergeResources(resources, ParseResourceText(AsText(ReadWholeFile(input)), input));
    ReplaceFile(arguments.output, WriteResourceFork(std::move(resources)));
    return 0;
  }
  if (command == "decompile" && arguments.inputs.size() == 1) {
    const std::string& input = arguments.inputs[0];
    const std::string text =
        PrintResourceText(ReadResourceFork(ForkOfFile(ReadWholeFile(input), input), input));
    if (arguments.output.empty()) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    ReplaceFile(arguments.output, std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
  }
  if (command == "append" && arguments.output.empty() && arguments.inputs.size() == 2) {
    AppendForkToFile(arguments.inputs[0], arguments.inputs[1]);
    return 0;
  }
  if (command == "ico" && !arguments.output.empty() && arguments.inputs.size() == 1) {
    const std::string& input = arguments.inputs[0];
    const std::vector<IconImage> images = ParseIconText(AsText(ReadWholeFile(input)), input);
    ReplaceFile(arguments.output, WriteIconFile(images));
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (argc < 2 || !SplitArguments(argc, argv, arguments)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run(argv[1], arguments);
  } catch (const Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rescomp: %s\n", error.what());
  }
  return 1;
}
