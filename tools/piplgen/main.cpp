// piplgen: the PiPL resource of an effect plug-in from its readable table.
//
//   piplgen TABLE.pipl OUT.rc
#include "tools/piplgen/PiplTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: piplgen TABLE.pipl OUT.rc\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "piplgen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const piplgen::Pipl pipl = piplgen::ParsePiplTable(text.str(), argv[1]);
    const std::string script = piplgen::PiplResourceScript(pipl, argv[1]);
    // Write beside and rename, so that a failed run never leaves half a script for windres.
    const std::string temp = std::string(argv[2]) + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << script;
      if (!out.flush()) {
        std::fprintf(stderr, "piplgen: cannot write %s\n", temp.c_str());
        return 1;
      }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
      std::fprintf(stderr, "piplgen: cannot replace %s\n", argv[2]);
      return 1;
    }
  } catch (const piplgen::PiplError& e) {
    std::fprintf(stderr, "piplgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
