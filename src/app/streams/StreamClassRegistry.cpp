#include "StreamClassRegistry.h"

#include <map>

#include "BinItems.h"
#include "FilmRefStreamingTable.h"

namespace {

std::map<OSType, StreamCreator>& Registry() {
  static std::map<OSType, StreamCreator> registry;
  return registry;
}

}  // namespace

void RegisterStreamClass(OSType tag, StreamCreator creator) { Registry()[tag] = creator; }

StreamCreator FindStreamCreator(OSType tag) {
  auto it = Registry().find(tag);
  return it == Registry().end() ? nullptr : it->second;
}

size_t CountStreamClasses() { return Registry().size(); }

void ClearStreamClassRegistry() { Registry().clear(); }

// The stream tags of the program's saved classes, in registration order. Each subsystem's classes
// join the list as they are written: keyframes ('Skey' 'Hkey' 'Lkey'), parameters and their values
// ('kyPR' 'fixP' 'bolP' 'lonP' 'layP' 'rgbP' 'pt2P' 'enuP'), UI attributes ('fsUI' 'fpUI' 'asUI'
// 'puUI' 'lyUI' 'isUI' 'cbUI' twice, 'ptUI' 'clUI' 'csUI' 'arbP' 'aaUI'), then 'frSt', the clip
// and its caches ('clip' 'chff' 'cach'), the bin ('prBN' 'clBI' 'cmBI' 'rsBI' 'mtBI') and the
// composition ('CxCG' 'xLay' 'aeND' 'cmND' 'roND' 'coND' 'fmND' 'geND' 'giND' 'rnND').
void RegisterAppClasses() {
  RegisterStreamClass(FilmRefStreamingTable::kStreamTag, CreateStreamable<FilmRefStreamingTable>);
  RegisterProjectClasses();
}
